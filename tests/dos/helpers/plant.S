# PLANT.COM: copies the 64-byte information block that follows the code
# to BLOCK_SEGMENT:BLOCK_OFFSET and compares it back; status 0 when the
# memory kept it, 1 when it did not (ROM or nothing there).
.code16
.text
.globl _start
_start:
    cld
    movw $BLOCK_SEGMENT, %ax
    movw %ax, %es
    movw $BLOCK_OFFSET, %di
    movw $block, %si
    movw $64, %cx
    rep movsb
    movw $BLOCK_OFFSET, %di
    movw $block, %si
    movw $64, %cx
    repe cmpsb
    movw $0x4C00, %ax
    je 1f
    movb $1, %al
1:  int $0x21
block:
    .incbin "block.bin"
