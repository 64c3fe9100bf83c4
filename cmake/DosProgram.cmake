# TOLVEX.EXE, built beside the host programs in <build>/dos with the DOS
# toolchain, so that the tests find it there.
include(ExternalProject)
ExternalProject_Add(tolvex_dos_program
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/dos
  CMAKE_ARGS --toolchain ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DosToolchain.cmake -DCMAKE_BUILD_TYPE=Release
             -DTOLVEX_WERROR=${TOLVEX_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
set(TOLVEX_DOS_PROGRAM ${CMAKE_BINARY_DIR}/dos/TOLVEX.EXE)
