# The layers as the build enforces them: a library that includes a header of
# a layer above it, or of a backend beside it, does not compile. Each case
# compiles tests/layers/Reach.cpp with one library's include folders (its
# own and those of what it links), including one header: a header the
# library may not use must not be found; one it may use must compile, which
# shows the case's folders are the library's.
function(tolvex_layer_case library expect header)
  # A header that exists nowhere would be refused by any library.
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${header} AND NOT EXISTS ${CMAKE_SOURCE_DIR}/${header}
     AND NOT EXISTS ${CMAKE_SOURCE_DIR}/tools/${header})
    message(FATAL_ERROR "layer case ${library}: ${header} is no header of the tree")
  endif()
  string(MAKE_C_IDENTIFIER "layers_${library}_${header}" name)
  add_test(NAME ${name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>,;-I>"
                   "-DREACH=\"${header}\"" ${CMAKE_CURRENT_LIST_DIR}/Reach.cpp
           COMMAND_EXPAND_LISTS)
  if(expect STREQUAL "refused")
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}: No such file")
  endif()
endfunction()

tolvex_layer_case(tolvex_platform refused text/String.h)
tolvex_layer_case(tolvex_hw refused firmware/AcpiTables.h)
tolvex_layer_case(tolvex_firmware refused app/Entry.h)
tolvex_layer_case(tolvex_app refused host/ShownText.h)
tolvex_layer_case(tolvex_app reached hw/HardwareAccess.h)
tolvex_layer_case(tolvex_host refused sim/Board.h)
tolvex_layer_case(tolvex_sim refused linux/LinuxPc.h)
tolvex_layer_case(tolvex_sim reached host/ShownText.h)
tolvex_layer_case(tolvex_linux refused sim/SimPc.h)
tolvex_layer_case(tolvex_request refused sim/SimPc.h)
tolvex_layer_case(tolvex_programs refused request/Status.h)
tolvex_layer_case(tolvex_programs refused toolrun/ToolRun.h)
tolvex_layer_case(tolvex_toolrun reached sim/SimPc.h)
