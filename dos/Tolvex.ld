/* TOLVEX.EXE: the MZ header, then the load module. Addresses count from
   the file's start: the header's CS and SS are FFFEh, two paragraphs below
   the load segment, so that the module's first byte, loaded at the load
   segment, has address 20h (CS = DS = ES = SS). Code, constants and data
   are in the file; zeroed data and the stack follow, below 64 KiB; the heap
   lies above them. */
ENTRY(_start)
SECTIONS {
    .mzheader 0 : { KEEP(*(.mzheader)) }
    .text 0x20 : { KEEP(*(.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
        __init_array_end = .;
    }
    __load_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*) *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    . = . + 0x4000;
    . = ALIGN(16);
    __stack_top = .;
    __heap_start = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) }
}
__mz_file_size = __load_end;
__mz_last_page = __mz_file_size % 512;
__mz_pages = (__mz_file_size + 511) / 512;
__mz_extra_paragraphs = (__stack_top - __load_end + 15) / 16;
ASSERT(__stack_top <= 0xFFF0, "code, data and stack must fit one 64 KiB segment")
