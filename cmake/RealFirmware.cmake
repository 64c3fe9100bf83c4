# tolvex-linux-static: the same program linked statically, for the QEMU
# guests of tests/real-firmware, whose initramfs holds no C library. Built
# on request only (the harness asks for it); not with the sanitizers, which
# do not link statically.
if(TARGET tolvex-linux AND NOT TOLVEX_SANITIZE)
  get_target_property(linux_sources tolvex-linux SOURCES)
  get_target_property(linux_libraries tolvex-linux LINK_LIBRARIES)
  add_executable(tolvex-linux-static EXCLUDE_FROM_ALL ${linux_sources})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(value tolvex-linux ${property})
    if(value)
      set_property(TARGET tolvex-linux-static PROPERTY ${property} ${value})
    endif()
  endforeach()
  if(linux_libraries)
    target_link_libraries(tolvex-linux-static PRIVATE ${linux_libraries})
  endif()
  target_link_options(tolvex-linux-static PRIVATE -static)
endif()
