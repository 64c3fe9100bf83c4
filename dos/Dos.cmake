# TOLVEX.EXE from the tool's sources and the DOS backend (configured with
# cmake/DosToolchain.cmake: `cmake --preset dos`).
enable_language(ASM)
file(GLOB_RECURSE tolvex_dos_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/dos/*.cpp)
file(GLOB tolvex_dos_runtime CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dos/runtime/*.cpp)
# The runtime's own memory and string functions must stay loops.
set_source_files_properties(${tolvex_dos_runtime} PROPERTIES COMPILE_OPTIONS -fno-builtin)
add_executable(tolvex_dos ${CMAKE_CURRENT_SOURCE_DIR}/dos/runtime/Start.S ${tolvex_dos_sources})
set_target_properties(tolvex_dos PROPERTIES OUTPUT_NAME TOLVEX.EXE SUFFIX ""
                      LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dos/Tolvex.ld)
target_include_directories(tolvex_dos PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
# Size first: the code, its data and the stack share one 64 KiB segment.
target_compile_options(tolvex_dos PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Os>)

# DOSCHECK.EXE: the DOS backend with the tests' own entry instead of the
# tool's (tests/dos-guest), for the DOS guests of the tests.
file(GLOB tolvex_dos_backend CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dos/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/dos/runtime/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/hw/FlatMemory.cpp)
file(GLOB tolvex_dos_check_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/dos-guest/*.cpp)
add_executable(tolvex_dos_check ${CMAKE_CURRENT_SOURCE_DIR}/dos/runtime/Start.S ${tolvex_dos_backend}
               ${tolvex_dos_check_sources})
set_target_properties(tolvex_dos_check PROPERTIES OUTPUT_NAME DOSCHECK.EXE SUFFIX ""
                      LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dos/Tolvex.ld)
target_include_directories(tolvex_dos_check PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tolvex_dos_check PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Os>)
