# Cross toolchain: 32-bit Windows PE files with mingw-w64 (posix threads), run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLSET_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLSET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLSET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLSET_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLSET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests run through Wine with the build tree's own prefix (see cmake/Testing.cmake).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
