# tolvex-linux: runs the tool on this PC under Linux, probes and captures it.
# Linked statically by default: it must start in a minimal system (an
# initramfs with only busybox) as well as in a full one.
option(TOLVEX_LINUX_STATIC "Link tolvex-linux statically" ON)

# SHA-256 of the staging file in status and result --json; the archive
# when linking statically.
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
set(tolvex_linux_nettle PkgConfig::NETTLE)
if(TOLVEX_LINUX_STATIC AND NOT TOLVEX_SANITIZE)
  find_library(NETTLE_ARCHIVE NAMES libnettle.a HINTS ${NETTLE_LIBRARY_DIRS} REQUIRED)
  set(tolvex_linux_nettle ${NETTLE_ARCHIVE})
endif()

file(GLOB tolvex_linux_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-linux/*.cpp)
add_executable(tolvex-linux ${tolvex_linux_sources}
               ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-pc/HostFiles.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-pc/OutputFile.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/tools/tolvex-pc/SubcommandMain.cpp)
target_include_directories(tolvex-linux PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_link_libraries(tolvex-linux PRIVATE tolvex_linux tolvex_app tolvex_request CLI11::CLI11 nlohmann_json::nlohmann_json
                      ${tolvex_linux_nettle})
# The sanitizers cannot link statically; a sanitized tolvex-linux is for the
# tests on this machine, not for the guests.
if(TOLVEX_LINUX_STATIC AND NOT TOLVEX_SANITIZE)
  target_link_options(tolvex-linux PRIVATE -static)
endif()
