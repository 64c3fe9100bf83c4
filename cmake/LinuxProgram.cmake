# tolvex-linux: runs the tool on this PC under Linux, probes and captures it.
# Linked statically by default: it must start in a minimal system (an
# initramfs with only busybox) as well as in a full one.
option(TOLVEX_LINUX_STATIC "Link tolvex-linux statically" ON)

file(GLOB tolvex_linux_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-linux/*.cpp)
add_executable(tolvex-linux ${tolvex_linux_sources})
target_link_libraries(tolvex-linux PRIVATE tolvex_linux tolvex_app tolvex_programs tolvex_request CLI11::CLI11 nlohmann_json::nlohmann_json)
# The sanitizers cannot link statically; a sanitized tolvex-linux is for the
# tests on this machine, not for the guests.
if(TOLVEX_LINUX_STATIC AND NOT TOLVEX_SANITIZE)
  target_link_options(tolvex-linux PRIVATE -static)
endif()
