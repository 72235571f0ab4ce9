/* The board's pictures, rendered at build time from resources/pictures into PICTURES_DIR. */
#define STR2(x) #x
#define STR(x) STR2(x)
.section .rodata.board_pictures,"a"
.globl cursor_arrow_png, cursor_arrow_png_end, cursor_hand_png, cursor_hand_png_end
.hidden cursor_arrow_png, cursor_arrow_png_end, cursor_hand_png, cursor_hand_png_end
.balign 16
cursor_arrow_png: .incbin STR(PICTURES_DIR/2560-arrow-cursor.png)
cursor_arrow_png_end:
.balign 16
cursor_hand_png: .incbin STR(PICTURES_DIR/2561-hand-cursor.png)
cursor_hand_png_end:
.section .note.GNU-stack,"",@progbits
