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

# The DOS backend's services under FreeDOS in QEMU and Bochs (DOSCHECK.EXE,
# built beside TOLVEX.EXE); skipped without the FreeDOS boot floppy.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME dos_guest_checks
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/dos-guest/run
                   --program ${CMAKE_BINARY_DIR}/dos/DOSCHECK.EXE --work ${CMAKE_BINARY_DIR}/dos-guest)
  set_tests_properties(dos_guest_checks PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
endif()
