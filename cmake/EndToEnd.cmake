# End-to-end tests: whole runs of the built programs, as processes.
file(GLOB_RECURSE e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/*.cpp)
if(e2e_sources AND TARGET tolvex AND TARGET tolvex-pc)
  add_executable(test_e2e ${e2e_sources})
  target_link_libraries(test_e2e PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_e2e PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(test_e2e PRIVATE TOLVEX_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                              TOLVEX_PROGRAM="$<TARGET_FILE:tolvex>"
                                              TOLVEX_PC_PROGRAM="$<TARGET_FILE:tolvex-pc>")
  add_dependencies(test_e2e tolvex tolvex-pc)
  gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()
