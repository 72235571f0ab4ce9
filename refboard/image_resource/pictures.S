/* The board's pictures, rendered at build time from resources/pictures into PICTURES_DIR. */
#define STR2(x) #x
#define STR(x) STR2(x)
.section .rodata.board_pictures,"a"
.globl cursor_arrow_png, cursor_arrow_png_end, cursor_hand_png, cursor_hand_png_end
.hidden cursor_arrow_png, cursor_arrow_png_end, cursor_hand_png, cursor_hand_png_end
.balign 16
cursor_arrow_png: .incbin STR(PICTURES_DIR/cursor_arrow.png)
cursor_arrow_png_end:
.balign 16
cursor_hand_png: .incbin STR(PICTURES_DIR/cursor_hand.png)
cursor_hand_png_end:
.section .note.GNU-stack,"",@progbits
