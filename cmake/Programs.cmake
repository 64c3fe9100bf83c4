# The tool's program image and the host program.

# What the host programs share: subcommands, their refusals, the files they
# write, where a run takes place and how its end becomes an exit status.
tolvex_library(tolvex_programs DIRS tools/programs DEPS tolvex_host CLI11::CLI11)

# One run of the tool on a simulated PC, shared by tolvex and tolvex-pc.
tolvex_library(tolvex_toolrun DIRS tools/toolrun DEPS tolvex_app tolvex_sim)

# After the restart: status, cancel and result over a board's view, shared
# by tolvex-pc and tolvex-linux.
# SHA-256 comes from nettle, linked by name so that a static program links
# its archive.
pkg_check_modules(NETTLE REQUIRED nettle)
tolvex_library(tolvex_request DIRS tools/request DEPS tolvex_programs nlohmann_json::nlohmann_json ${NETTLE_LIBRARIES})

# tolvex: the tool itself, run directly on the built-in demo board. Its first
# "$OFFSET$" must be the tool's own Place_Offset record, so nothing that holds
# another copy of those bytes is linked in.
add_executable(tolvex ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex/main.cpp)
target_link_libraries(tolvex PRIVATE tolvex_toolrun tolvex_programs)
# The program is what gets packed, scanned and copied at every staging: it
# carries neither debug information nor a symbol table. Both go to
# tolvex.debug beside it, which the program names for debuggers.
if(CMAKE_OBJCOPY)
  add_custom_command(TARGET tolvex POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:tolvex> $<TARGET_FILE:tolvex>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:tolvex>.debug $<TARGET_FILE:tolvex>
    VERBATIM)
endif()

# tolvex-pc: runs the tool on a board, makes test images, packs the tool,
# reads NVRAM folders and inspects packages.
file(GLOB tolvex_pc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-pc/*.cpp)
add_executable(tolvex-pc ${tolvex_pc_sources})
target_link_libraries(tolvex-pc PRIVATE tolvex_toolrun tolvex_programs tolvex_request CLI11::CLI11 nlohmann_json::nlohmann_json)
