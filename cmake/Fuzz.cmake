# Fuzz targets: one program per reader of outside bytes (fuzz/targets/*.cpp,
# each defining LLVMFuzzerTestOneInput and linking what it reads with).
#
# Every build gets a plain replay driver per target that feeds the files of
# fuzz/regressions/<target>/ and fuzz/corpus/<target>/ to the same entry
# function, run as a test. With TOLVEX_FUZZ=ON (clang only) the libFuzzer
# programs fuzz_<target> are built as well, under AddressSanitizer and
# UndefinedBehaviorSanitizer; the whole tree is then instrumented.

set(TOLVEX_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

add_library(tolvex_fuzz_support STATIC ${TOLVEX_FUZZ_DIR}/support/FuzzSupport.cpp)
target_include_directories(tolvex_fuzz_support PUBLIC ${TOLVEX_FUZZ_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(tolvex_fuzz_support PUBLIC tolvex_app tolvex_sim)

add_library(tolvex_fuzz_replay STATIC ${TOLVEX_FUZZ_DIR}/support/ReplayMain.cpp)

# tolvex_fuzz_target(name source libraries...)
function(tolvex_fuzz_target name)
  set(source ${TOLVEX_FUZZ_DIR}/targets/${name}.cpp)
  add_executable(replay_${name} ${source})
  target_link_libraries(replay_${name} PRIVATE tolvex_fuzz_replay tolvex_fuzz_support ${ARGN})
  add_test(NAME fuzz_regressions_${name}
           COMMAND replay_${name} ${TOLVEX_FUZZ_DIR}/regressions/${name} ${TOLVEX_FUZZ_DIR}/corpus/${name})
  set_tests_properties(fuzz_regressions_${name} PROPERTIES TIMEOUT 300)
  if(TOLVEX_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_link_libraries(fuzz_${name} PRIVATE tolvex_fuzz_support ${ARGN})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

tolvex_fuzz_target(image_check)
tolvex_fuzz_target(staging_copy)
tolvex_fuzz_target(acpi_walk)
tolvex_fuzz_target(smi_variables)
tolvex_fuzz_target(profile_records)
tolvex_fuzz_target(stage_log)
tolvex_fuzz_target(text_description)
tolvex_fuzz_target(board_files)
if(TARGET tolvex_linux)
  tolvex_fuzz_target(kernel_files tolvex_linux)
endif()
tolvex_fuzz_target(strings)
tolvex_fuzz_target(staged_file)

# The seed corpora in fuzz/corpus/ are written by this program (built on
# request): fuzz_make_seeds fuzz/corpus boards
add_executable(fuzz_make_seeds EXCLUDE_FROM_ALL ${TOLVEX_FUZZ_DIR}/support/MakeSeeds.cpp)
target_link_libraries(fuzz_make_seeds PRIVATE tolvex_fuzz_support)
