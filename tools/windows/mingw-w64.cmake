# Cross compiling for 64-bit Windows with Debian's MinGW-w64 compilers, the
# ones with POSIX threads (std::thread, std::mutex). tools/windows/sdk.sh
# copies this file into the SDK it builds, whose Qt keeps a reference to it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANE_MINGW_TRIPLE}-windres)

# Libraries and headers only from the SDK and the MinGW-w64 tree; programs
# (code generators, the host's tools) from the build machine.
get_filename_component(CORVANE_SDK_PREFIX "${CMAKE_CURRENT_LIST_DIR}/prefix" ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH "${CORVANE_SDK_PREFIX}" /usr/${CORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for Windows libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${CORVANE_SDK_PREFIX}/lib/pkgconfig:/usr/${CORVANE_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
