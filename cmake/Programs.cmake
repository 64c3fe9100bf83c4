# The tool's program image and the host program.

# tolvex: the tool itself, run directly on the built-in demo board. Its first
# "$OFFSET$" must be the tool's own Place_Offset record, so nothing that holds
# another copy of those bytes is linked in.
file(GLOB tolvex_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex/*.cpp)
if(tolvex_sources)
  add_executable(tolvex ${tolvex_sources})
  target_link_libraries(tolvex PRIVATE tolvex_app tolvex_sim)
endif()

# tolvex-pc: runs the tool on a board, makes test images, packs the tool.
file(GLOB tolvex_pc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-pc/*.cpp)
add_executable(tolvex-pc ${tolvex_pc_sources})
target_link_libraries(tolvex-pc PRIVATE tolvex_app tolvex_sim CLI11::CLI11 nlohmann_json::nlohmann_json)
