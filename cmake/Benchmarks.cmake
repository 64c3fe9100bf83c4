# Micro-benchmarks (Google Benchmark). Built with everything else so that
# they keep compiling; they are run by hand and assert nothing.
find_package(benchmark REQUIRED)
file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
if(bench_sources)
  add_executable(bench_staging ${bench_sources})
  target_link_libraries(bench_staging PRIVATE tolvex_app tolvex_sim benchmark::benchmark)
endif()
