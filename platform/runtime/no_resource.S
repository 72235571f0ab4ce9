/* Images without an HII resource have no .rsrc section: an empty resource directory makes the loader refuse them. */
.section .note.GNU-stack,"",@progbits
