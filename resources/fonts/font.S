/* The program's TrueType face, generated at build time (tools/mkfont.py) into FONT_FILE. */
.section .rodata.embedded_font,"a"
.globl embedded_font, embedded_font_end
.hidden embedded_font, embedded_font_end
.balign 16
embedded_font: .incbin FONT_FILE
embedded_font_end:
.section .note.GNU-stack,"",@progbits
