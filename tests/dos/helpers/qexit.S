# QEXIT.COM: ends the QEMU guest through its isa-debug-exit device at F4h.
.code16
.text
.globl _start
_start:
    movw $0xF4, %dx
    movb $0, %al
    outb %al, %dx
    movw $0x4C00, %ax
    int $0x21
