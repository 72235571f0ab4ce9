/* The drawing check's PNG picture, generated at build time into PICTURE_FILE. */
.section .rodata.drawcheck_picture,"a"
.globl drawcheck_picture, drawcheck_picture_end
.hidden drawcheck_picture, drawcheck_picture_end
.balign 16
drawcheck_picture: .incbin PICTURE_FILE
drawcheck_picture_end:
.section .note.GNU-stack,"",@progbits
