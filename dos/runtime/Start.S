// The program's first code under DOS: the MZ header, the start-up, the
// processor steps that give DS and ES a 4 GiB limit (flat real mode, so that
// data beyond 64 KiB is reached with 32-bit offsets), the software interrupt
// call, and the handler of vector 0Dh that tells a general-protection fault
// from IRQ 5.
    .code16

// --- MZ header (32 bytes; the load module follows it in the file) ----------
    .section .mzheader, "a"
    .ascii "MZ"
    .short __mz_last_page          // bytes in the last 512-byte page
    .short __mz_pages              // pages of header and load module
    .short 0                       // relocations
    .short 2                       // header paragraphs
    .short __mz_extra_paragraphs   // minimum paragraphs after the module
    .short __mz_extra_paragraphs   // maximum: DOS keeps the rest free
    .short 0xFFFE                  // SS, relative to the load segment
    .short __stack_top             // SP
    .short 0                       // checksum
    .short _start                  // IP
    .short 0xFFFE                  // CS, relative to the load segment
    .short 0x1C                    // relocation table offset
    .short 0                       // overlay
    .short 0, 0                    // up to 32 bytes

// --- start-up -----------------------------------------------------------------
    .section .start, "ax"
    .globl _start
_start:
    cli
    movw %cs, %ax
    movw %ax, %ss
    movl $__stack_top, %esp
    sti
    movw %ds, %bx                  // DOS gives the PSP in DS
    movw %ax, %ds
    movw %ax, %es
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw %bx, PspSegment
    // Virtual-8086 mode (a memory manager) cannot take the flat set-up.
    smsw %ax
    testb $1, %al
    jnz 1f
    calll FlatSegments
    xorl %ebp, %ebp
    calll DosStart                 // never returns
1:  movw $NotRealMode, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C03, %ax
    int $0x21

NotRealMode:
    .ascii "TOLVEX needs real mode: start DOS without EMM386 or another memory manager.\r\n$"

// --- flat DS and ES -----------------------------------------------------------
// Loads DS, ES and SS once in protected mode from a descriptor with the
// load address as base and a 4 GiB limit, then returns to real mode and
// reloads them with the values they had: the bases are as before, the limit
// stays. (SS too: an address the compiler builds on EBP goes through SS,
// and EBP may hold a pointer into the heap.) The stack is not used while SS
// holds the descriptor.
// With FlatAll set (the fault handler) FS and GS get the same treatment, as
// a BIOS that reset the limits of DS and ES reset theirs too; otherwise FS
// is left to the tool's own flat set-up. Preserves every register and the
// interrupt flag; callable from C++ and from the fault handler, whatever DS
// holds.
    .text
    .globl FlatSegments
FlatSegments:
    pushfl
    pushl %eax
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    cli
    movw %ss, %cs:CallerSs
    xorl %eax, %eax
    movw %cs, %ax
    shll $4, %eax
    movw %ax, %cs:FlatTable + 8 + 2
    rorl $16, %eax
    movb %al, %cs:FlatTable + 8 + 4
    movb %ah, %cs:FlatTable + 8 + 7
    roll $16, %eax
    addl $FlatTable, %eax
    movl %eax, %cs:FlatTablePointer + 2
    sgdtl %cs:SavedTablePointer
    lgdtl %cs:FlatTablePointer
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f
1:  movw $8, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    cmpb $0, %cs:FlatAll
    je 3f
    movw %ax, %fs
    movw %ax, %gs
3:  movl %cr0, %eax
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  movw %cs:CallerSs, %ss
    lgdtl %cs:SavedTablePointer
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popl %eax
    popfl
    retl

// --- software interrupts --------------------------------------------------------
// extern "C" void CallInterrupt(uint8_t vector, InterruptRegisters* r)
// r: eax ebx ecx edx esi edi (u32), ds es (u16), flags (u16) out.
    .globl CallInterrupt
CallInterrupt:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    movb 8(%ebp), %al
    movb %al, %cs:3f + 1
    jmp 1f                         // the patched byte is fetched anew
1:  movl 12(%ebp), %esi
    movw %ss, %cs:SavedSs
    movl %esp, %cs:SavedEsp
    movl 0(%esi), %eax
    movl 4(%esi), %ebx
    movl 8(%esi), %ecx
    movl 12(%esi), %edx
    movl 20(%esi), %edi
    movw 26(%esi), %es
    pushw 24(%esi)
    movl 16(%esi), %esi
    popw %ds
3:  int $0
    cli                            // some DOS calls (EXEC) keep no stack
    movw %cs:SavedSs, %ss
    movl %cs:SavedEsp, %esp
    sti
    pushfw
    pushl %esi
    pushw %cs
    popw %ds
    movl 12(%ebp), %esi
    movl %eax, 0(%esi)
    movl %ebx, 4(%esi)
    movl %ecx, 8(%esi)
    movl %edx, 12(%esi)
    popl %eax
    movl %eax, 16(%esi)
    movl %edi, 20(%esi)
    movw %es, 26(%esi)
    popw %ax
    movw %ax, 28(%esi)
    popw %es
    popw %ds
    calll FlatSegments             // a BIOS may have left protected mode with 64 KiB limits
    popal
    popl %ebp
    retl

// --- vector 0Dh ------------------------------------------------------------------
// In real mode a general-protection fault and IRQ 5 share vector 0Dh; the
// interrupt controller's in-service register tells them apart. A fault
// during RDMSR or WRMSR (MsrPending 1) is recorded (MsrPending 2) and the
// two-byte instruction skipped; any other fault is a segment limit that a
// BIOS routine reset: the limits are set again and the access retried.
    .globl FaultVector
FaultVector:
    pushw %ax
    movb $0x0B, %al
    outb %al, $0x20
    inb $0x20, %al
    testb $0x20, %al
    popw %ax
    jnz 2f
    cmpb $1, %cs:MsrPending
    je 1f
    incl %cs:LimitFaults
    movb $1, %cs:FlatAll
    calll FlatSegments
    movb $0, %cs:FlatAll
    iretw
1:  movb $2, %cs:MsrPending
    pushw %bp
    movw %sp, %bp
    addw $2, 2(%bp)
    popw %bp
    iretw
2:  ljmpw *%cs:FormerFaultVector

// Vector 0Ch: a stack fault (an address on EBP or ESP beyond SS's limit, a
// limit a BIOS routine reset) shares it with IRQ 4; the limits are set again
// and the access retried.
    .globl StackFaultVector
StackFaultVector:
    pushw %ax
    movb $0x0B, %al
    outb %al, $0x20
    inb $0x20, %al
    testb $0x10, %al
    popw %ax
    jnz 1f
    incl %cs:LimitFaults
    movb $1, %cs:FlatAll
    calll FlatSegments
    movb $0, %cs:FlatAll
    iretw
1:  ljmpw *%cs:FormerStackFaultVector

// Ctrl-C: the vectors go back to what they were, then DOS's own handler.
    .globl BreakVector
BreakVector:
    calll RestoreVectors
    ljmpw *%cs:FormerBreakVector

// extern "C" void InstallVectors(), RestoreVectors(): vectors 0Ch, 0Dh and 23h,
// written in the interrupt table with interrupts off. Preserve registers.
    .globl InstallVectors
InstallVectors:
    pushl %eax
    pushw %es
    xorw %ax, %ax
    movw %ax, %es
    cli
    movl %es:0x30, %eax
    movl %eax, %cs:FormerStackFaultVector
    movl %es:0x34, %eax
    movl %eax, %cs:FormerFaultVector
    movl %es:0x8C, %eax
    movl %eax, %cs:FormerBreakVector
    movw $StackFaultVector, %es:0x30
    movw %cs, %es:0x32
    movw $FaultVector, %es:0x34
    movw %cs, %es:0x36
    movw $BreakVector, %es:0x8C
    movw %cs, %es:0x8E
    movb $1, %cs:VectorsInstalled
    sti
    popw %es
    popl %eax
    retl

    .globl RestoreVectors
RestoreVectors:
    cmpb $0, %cs:VectorsInstalled
    je 1f
    pushl %eax
    pushw %es
    xorw %ax, %ax
    movw %ax, %es
    pushfw
    cli
    movl %cs:FormerStackFaultVector, %eax
    movl %eax, %es:0x30
    movl %cs:FormerFaultVector, %eax
    movl %eax, %es:0x34
    movl %cs:FormerBreakVector, %eax
    movl %eax, %es:0x8C
    movb $0, %cs:VectorsInstalled
    popfw
    popw %es
    popl %eax
1:  retl

// extern "C" [[noreturn]] void JumpToReset()
    .globl JumpToReset
JumpToReset:
    cli
    ljmpw $0xFFFF, $0x0000

    .data
    .globl PspSegment, MsrPending, FormerFaultVector, FormerBreakVector, LimitFaults
PspSegment:        .short 0
MsrPending:        .byte 0
VectorsInstalled:  .byte 0
FlatAll:           .byte 0
    .p2align 2
LimitFaults:       .long 0         // faults the limits were set again for
    .p2align 2
FormerFaultVector: .long 0
FormerStackFaultVector: .long 0
FormerBreakVector: .long 0
SavedSs:           .short 0
CallerSs:          .short 0
SavedEsp:          .long 0
    .p2align 3
FlatTable:
    .quad 0
    // data, base patched to the load address, limit FFFFFh pages, 16-bit
    .short 0xFFFF, 0
    .byte 0, 0x92, 0x8F, 0
FlatTablePointer:  .short 15
                   .long 0
SavedTablePointer: .short 0
                   .long 0
