# The Windows program's resources and its installer.
#
#   velquine_windows_resources(<target>)
#     Compiles data/windows/velquine.rc.in into <target>: the icon, the pictures and the tile
#     (RCDATA), the name the screen-saver list shows, the version and the manifest.
#   velquine_windows_installer(<scr target>)
#     Builds velquine-<version>-setup.exe in the build tree with makensis, from the built
#     <scr target> and data/windows/installer.nsi.in. Target velquine_installer; the file's
#     path is in the global property VELQUINE_INSTALLER.
include_guard(GLOBAL)
enable_language(RC)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH VELQUINE_WINDOWS_ROOT)
set(VELQUINE_WINDOWS_DATA ${VELQUINE_WINDOWS_ROOT}/data/windows)

function(velquine_windows_resources target)
  set(VELQUINE_RC_ASSETS ${VELQUINE_WINDOWS_ROOT}/assets)
  set(VELQUINE_RC_MANIFEST ${VELQUINE_WINDOWS_DATA}/velquine.manifest)
  # The file name is only known at generation (OUTPUT_NAME and SUFFIX may be set later).
  set(VELQUINE_RC_INTERNAL_NAME "$<TARGET_FILE_BASE_NAME:${target}>")
  set(VELQUINE_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.resources)
  configure_file(${VELQUINE_WINDOWS_DATA}/velquine.rc.in ${dir}/velquine.rc.in @ONLY)
  file(GENERATE OUTPUT ${dir}/velquine.rc INPUT ${dir}/velquine.rc.in TARGET ${target})
  target_sources(${target} PRIVATE ${dir}/velquine.rc)

  # windres reports no dependencies: the files the .rc pulls in are listed here.
  file(STRINGS ${VELQUINE_WINDOWS_DATA}/velquine.rc.in lines REGEX "@VELQUINE_RC_ASSETS@/")
  set(depends ${VELQUINE_RC_MANIFEST})
  foreach(line ${lines})
    string(REGEX REPLACE ".*@VELQUINE_RC_ASSETS@/([^\"]+)\".*" "\\1" file "${line}")
    list(APPEND depends ${VELQUINE_RC_ASSETS}/${file})
  endforeach()
  set_source_files_properties(${dir}/velquine.rc PROPERTIES
    GENERATED TRUE OBJECT_DEPENDS "${depends}")
endfunction()

function(velquine_windows_installer scr_target)
  find_program(VELQUINE_MAKENSIS makensis REQUIRED)
  set(VELQUINE_NSIS_ICON ${VELQUINE_WINDOWS_ROOT}/assets/velquine.ico)
  # The licence page shows LICENSE when the sources have one; the glob is checked again at
  # every build, so a licence added later is picked up.
  file(GLOB VELQUINE_NSIS_LICENSE CONFIGURE_DEPENDS ${VELQUINE_WINDOWS_ROOT}/LICENSE)

  set(nsi ${CMAKE_CURRENT_BINARY_DIR}/installer.nsi)
  set(out ${CMAKE_BINARY_DIR}/velquine-${PROJECT_VERSION}-setup.exe)
  configure_file(${VELQUINE_WINDOWS_DATA}/installer.nsi.in ${nsi} @ONLY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${VELQUINE_MAKENSIS} -V2 -NOCD
      "-DVELQUINE_SCR=$<TARGET_FILE:${scr_target}>" "-DVELQUINE_OUTFILE=${out}" ${nsi}
    DEPENDS ${scr_target} ${nsi} ${VELQUINE_NSIS_ICON} ${VELQUINE_NSIS_LICENSE}
    COMMENT "Building the installer velquine-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  add_custom_target(velquine_installer ALL DEPENDS ${out})
  set_property(GLOBAL PROPERTY VELQUINE_INSTALLER ${out})
endfunction()
