/* PE resource tree: type "HII" -> id 1 -> language 0x409 -> the package list in RESOURCE_FILE.
   The firmware installs it as the image's HII Package List protocol. */
.section .rsrc,"a"
root:  .long 0,0,0; .short 1,0; .long 0x80000000+(name-root), 0x80000000+(ids-root)
ids:   .long 0,0,0; .short 0,1; .long 1, 0x80000000+(langs-root)
langs: .long 0,0,0; .short 0,1; .long 0x409, leaf-root
/* The leaf holds an RVA; a PIE link refuses absolute 32-bit relocations, so image.lds pins .rsrc at 0x1000. */
leaf:  .long 0x1000+(list-root), end-list, 0, 0
name:  .short 3, 'H', 'I', 'I'
.balign 16
list:  .incbin RESOURCE_FILE
end:
.section .note.GNU-stack,"",@progbits
