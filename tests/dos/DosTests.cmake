# The DOS program in DOSBox, and under FreeDOS in QEMU and in Bochs
# (tests/dos/run): one test per emulator. Without the program each reports itself skipped.
set(TOLVEX_DOS_EXE "${CMAKE_BINARY_DIR}/dos/TOLVEX.EXE" CACHE FILEPATH "the DOS program the DOS tests run")
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET tolvex-pc)
  foreach(group dosbox freedos bochs)
    add_test(NAME dos_${group}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run --group ${group} --exe ${TOLVEX_DOS_EXE}
                     --tolvex-pc $<TARGET_FILE:tolvex-pc> --work ${CMAKE_BINARY_DIR}/dos-tests/${group})
    set_tests_properties(dos_${group} PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
  endforeach()
endif()
