# TOLVEX.EXE: the tool built freestanding for DOS with clang and ld.lld. The
# code is 32-bit code with operand- and address-size prefixes for a 16-bit
# code segment (-m16), for a 486 or later (no CMOV, which older processors
# and some emulators lack).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i486)
set(TOLVEX_DOS ON CACHE BOOL "Build TOLVEX.EXE for DOS" FORCE)

find_program(TOLVEX_DOS_CLANGXX NAMES clang++-14 clang++ REQUIRED)
find_program(TOLVEX_DOS_CLANG NAMES clang-14 clang REQUIRED)
find_program(TOLVEX_DOS_LLD NAMES ld.lld-14 ld.lld REQUIRED)
set(CMAKE_CXX_COMPILER ${TOLVEX_DOS_CLANGXX})
set(CMAKE_ASM_COMPILER ${TOLVEX_DOS_CLANG})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(tolvex_dos_flags "-m16 -march=i486 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie \
-fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-stack-protector -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${tolvex_dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i486")
set(CMAKE_CXX_LINK_EXECUTABLE
    "${TOLVEX_DOS_LLD} -m elf_i386 -T ${CMAKE_CURRENT_LIST_DIR}/../dos/Tolvex.ld --gc-sections --oformat=binary <OBJECTS> -o <TARGET>")
