# SPDX-License-Identifier: MIT
# Installation and the Debian package: the program, its place among xscreensaver's hacks, the
# description xscreensaver-settings shows, the user unit that starts it on idle, the man page,
# the icon, the copyright file and the change log.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(VELQUINE_GZIP gzip REQUIRED)

set(VELQUINE_MAINTAINER "velquine developers <velquine@brivantel.example>")

# The Debian package, built for the Debian release it is built on: its version says which
# (1.1.0+deb12, 1.1.0+deb13), so that the two can be told apart and an upgrade of the system
# brings the newer release's build. Elsewhere the version is the project's.
set(VELQUINE_PACKAGE_VERSION ${PROJECT_VERSION})
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release VELQUINE_OS_ID REGEX "^ID=")
  file(STRINGS /etc/os-release VELQUINE_OS_VERSION REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+)\"?$" "\\1" VELQUINE_OS_VERSION "${VELQUINE_OS_VERSION}")
  if(VELQUINE_OS_ID STREQUAL "ID=debian" AND VELQUINE_OS_VERSION MATCHES "^[0-9]+$")
    set(VELQUINE_PACKAGE_VERSION "${PROJECT_VERSION}+deb${VELQUINE_OS_VERSION}")
  endif()
endif()

# Directories made by the installation get the same modes whatever the umask of whoever builds,
# so the package's are always 755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# bin/velquine is the launcher that holds the end signals back while the saver's libraries are
# bound; the saver itself lies in libexec/velquine/, where the launcher finds it.
set(VELQUINE_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/velquine)
install(TARGETS velquine RUNTIME DESTINATION ${VELQUINE_PROGRAM_DIR})
install(TARGETS velquine_launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped installation (the package's) also drops the .comment section, the compilers'
# names and versions, which nothing reads at run time; Debian's own packages drop it too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${VELQUINE_PROGRAM_DIR}/velquine ${CMAKE_INSTALL_BINDIR}/velquine)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# xscreensaver runs its hacks from libexec/xscreensaver: a relative link there keeps the one
# program in bin/, wherever the tree is installed or unpacked.
set(VELQUINE_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH VELQUINE_HACK_TARGET /${VELQUINE_HACK_DIR} /${CMAKE_INSTALL_BINDIR}/velquine)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hack)
file(CREATE_LINK ${VELQUINE_HACK_TARGET} ${CMAKE_BINARY_DIR}/hack/velquine SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/hack/velquine DESTINATION ${VELQUINE_HACK_DIR})

install(FILES data/velquine.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# mate-screensaver's theme, in the form of its own: it lists the savers it finds in
# share/applications/screensavers, and runs only those that lie in its folders of hacks, of which
# libexec/xscreensaver is one. The path is the installation's own, so it is written when the
# tree is installed (the package's prefix is not the build's).
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(CODE "
  set(VELQUINE_HACK \"\${CMAKE_INSTALL_PREFIX}/${VELQUINE_HACK_DIR}/velquine\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/velquine.desktop.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/screensavers/velquine.desktop\"
    @ONLY NO_SOURCE_PERMISSIONS)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/screensavers/velquine.desktop\")")

# KWin's authorisation of the saver's snapshot on Plasma's Wayland sessions: an entry that names
# the program where it is installed (the saver itself, whose executable KWin sees, not the
# launcher it replaced), written when the tree is installed, as above.
install(CODE "
  set(VELQUINE_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${VELQUINE_PROGRAM_DIR}/velquine\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/velquine-kwin.desktop.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/velquine-kwin.desktop\"
    @ONLY NO_SOURCE_PERMISSIONS)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/velquine-kwin.desktop\")")

# The systemd user unit that starts the saver on idle (velquine --idle), off until a user enables
# it: it names the program where it is installed, written when the tree is installed, as above.
# The package's user units go to /usr/lib/systemd/user whatever the prefix's lib folder.
set(VELQUINE_USER_UNIT_DIR lib/systemd/user)
install(DIRECTORY DESTINATION ${VELQUINE_USER_UNIT_DIR})
install(CODE "
  set(VELQUINE_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velquine\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/velquine-idle.service.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELQUINE_USER_UNIT_DIR}/velquine-idle.service\"
    @ONLY NO_SOURCE_PERMISSIONS)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELQUINE_USER_UNIT_DIR}/velquine-idle.service\")")

# Man pages and change logs are installed compressed; -n leaves the name and the time out of
# the gzip header, so the same text always gives the same bytes.
configure_file(data/velquine.6.in ${CMAKE_BINARY_DIR}/man/velquine.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/velquine.6.gz
  COMMAND ${VELQUINE_GZIP} -9nkf ${CMAKE_BINARY_DIR}/man/velquine.6
  DEPENDS ${CMAKE_BINARY_DIR}/man/velquine.6
  COMMENT "Compressing the man page" VERBATIM)
install(FILES ${CMAKE_BINARY_DIR}/man/velquine.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The package's change log, made from CHANGELOG.md; the build fails when its latest release is
# not PROJECT_VERSION. velquine is its own Debian package (no Debian revision), so this is the
# package's one change log, changelog.gz, and there is no changelog.Debian.gz.
set(VELQUINE_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog)
# Ninja makes an output's folder itself; Make does not.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${VELQUINE_CHANGELOG}.gz
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/debian-changelog
    ${CMAKE_SOURCE_DIR}/CHANGELOG.md --version ${PROJECT_VERSION} --package-version ${VELQUINE_PACKAGE_VERSION}
    --maintainer ${VELQUINE_MAINTAINER} --output ${VELQUINE_CHANGELOG}
  COMMAND ${VELQUINE_GZIP} -9nf ${VELQUINE_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/scripts/debian-changelog
  COMMENT "Writing the package's change log from CHANGELOG.md" VERBATIM)
add_custom_target(velquine_docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/man/velquine.6.gz ${VELQUINE_CHANGELOG}.gz)

# The copyright file covers everything the package ships, the program and the pictures in it.
install(FILES data/copyright ${VELQUINE_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The icon goes where the icon theme looks for its size, read from the PNG header (the width,
# big-endian, at byte 16).
set(VELQUINE_ICON ${CMAKE_SOURCE_DIR}/assets/velquine.png)
if(EXISTS ${VELQUINE_ICON})
  file(READ ${VELQUINE_ICON} VELQUINE_ICON_WIDTH OFFSET 16 LIMIT 4 HEX)
  math(EXPR VELQUINE_ICON_WIDTH "0x${VELQUINE_ICON_WIDTH}")
  install(FILES ${VELQUINE_ICON}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${VELQUINE_ICON_WIDTH}x${VELQUINE_ICON_WIDTH}/apps)
endif()
install(FILES assets/velquine.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  OPTIONAL)

# Depends lists what the program needs at run time: the libraries it links, as dpkg-shlibdeps
# names them on this release; Qt's X11 and Wayland platform plugins, the font it draws its
# texts in and xdg-open for the web-site button. It uses only Qt's public interfaces, so any
# Qt 6 of the release will do.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velquine)
set(CPACK_PACKAGE_VERSION ${VELQUINE_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELQUINE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELQUINE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: a picture bouncing over the tinted desktop")
set(CPACK_PACKAGE_DESCRIPTION "velquine shows the desktop as it was under a pale blue tint, with one of
nine pictures bouncing across it and leaving a trail of its edges behind.

It runs on a screen of its own (velquine /S) or as a hack of xscreensaver:
velquine --add-to-xscreensaver adds it to the user's list of programs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-wayland, fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
# The maintainer scripts only take out the line that the 1.0.0 package added to xscreensaver's
# system-wide list, a conffile of xscreensaver-data.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/data/deb/postinst ${CMAKE_SOURCE_DIR}/data/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The program ships stripped (lintian's unstripped-binary-or-object); the build tree keeps the
# unstripped one, with its debugging information, for whoever needs to debug.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)

# The package tests: the .deb built from this build tree and read back, the change-log writer,
# and the release script's refusal of a tree with changes.
add_test(NAME package.deb
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/package/test_package.py)
add_test(NAME package.changelog
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/package/test_changelog.py)
add_test(NAME package.release
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/package/test_release.py)
set_tests_properties(package.deb package.changelog package.release PROPERTIES
  ENVIRONMENT "VELQUINE_BUILD=${CMAKE_BINARY_DIR};VELQUINE_SOURCE=${CMAKE_SOURCE_DIR}"
  LABELS package TIMEOUT 600)
