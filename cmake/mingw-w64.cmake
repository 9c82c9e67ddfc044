# Cross-builds the Windows program (64-bit) on Linux with Debian's mingw-w64, posix thread
# model (std::thread, std::mutex and friends need it). Linked statically, so the executable
# imports only Windows' own DLLs and needs no mingw runtime beside it. Tests run through Wine.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VELQUINE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELQUINE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELQUINE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELQUINE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VELQUINE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELQUINE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Headers and libraries come from the mingw sysroot only; programs (makensis, python) from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELQUINE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static pulls libstdc++, libgcc and winpthread into the executable.
# No link time in the header, so that a build of the same sources gives the same program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# ctest and test discovery run the cross-built programs with wine (Debian's wine64 package puts
# no wine64 in PATH; "wine" runs 64-bit programs), in the build tree's own prefix: see wine-run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
