# SPDX-License-Identifier: MIT
# Wayland clients of the tree: libwayland-client, and the C code of the protocols each one
# speaks, made by wayland-scanner at build time from the protocol's XML.
#
#   velquine_wayland_protocol(target xml)
#       adds the protocol's code to `target` and its header, <name>-client-protocol.h, to the
#       target's private include path. `xml` is a path, or a path under wayland-protocols'
#       folder when it starts with "wayland-protocols/" (stable/xdg-shell/xdg-shell.xml).
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
# Cached, so that every directory sees it: the guard reads this file once.
pkg_get_variable(protocols_dir wayland-protocols pkgdatadir)
if(NOT protocols_dir)
  message(FATAL_ERROR "wayland-protocols is not installed (scripts/setup installs it)")
endif()
set(VELQUINE_WAYLAND_PROTOCOLS_DIR ${protocols_dir} CACHE INTERNAL "wayland-protocols' XML files")
find_program(VELQUINE_WAYLAND_SCANNER wayland-scanner REQUIRED)

function(velquine_wayland_protocol target xml)
  if(xml MATCHES "^wayland-protocols/(.*)$")
    set(xml ${VELQUINE_WAYLAND_PROTOCOLS_DIR}/${CMAKE_MATCH_1})
  elseif(NOT IS_ABSOLUTE ${xml})
    set(xml ${CMAKE_CURRENT_SOURCE_DIR}/${xml})
  endif()
  get_filename_component(name ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols/${target})
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${VELQUINE_WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${VELQUINE_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "wayland-scanner ${name}"
    VERBATIM)
  # The project builds C++ only. The code is compiled as C++ after its header, whose extern
  # "C" declarations give the interface objects C linkage (a bare `const` would make them
  # local to the file). Those declarations also fix their visibility, so the code's own
  # "hidden" is ignored, and said so by GCC.
  set(wrapper ${dir}/${name}-protocol.cpp)
  # A protocol may name an argument as C++ names a keyword (layer-shell's "namespace"): in C++
  # it is spelt otherwise, in the header's users too (see wayland/LayerShell.h).
  file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include <cstdint>
#include <cstdlib>
#include <wayland-client.h>
#define namespace namespace_
#include \"${header}\"
#pragma GCC diagnostic ignored \"-Wattributes\"
#include \"${code}\"
#undef namespace
")
  set_source_files_properties(${wrapper} PROPERTIES OBJECT_DEPENDS "${header};${code}")
  target_sources(${target} PRIVATE ${wrapper} ${header})
  target_include_directories(${target} PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
