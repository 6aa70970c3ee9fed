# The Windows build's tests run as Windows programs under wine, through
# tools/windows/wine-run.sh, ctest's emulator: a throwaway wine profile in
# the build folder, the DLLs of the Windows SDK (CORVANE_WINDOWS_SDK, set by
# tools/windows/build.sh) and of the MinGW-w64 runtime.
set(CORVANE_WINDOWS_SDK "" CACHE PATH "The Windows SDK folder that tools/windows/sdk.sh built")
if(NOT CORVANE_WINDOWS_SDK)
    get_filename_component(CORVANE_WINDOWS_SDK "${Qt6_DIR}/../../../.." ABSOLUTE)
endif()
set(CORVANE_SDK_BIN "${CORVANE_WINDOWS_SDK}/prefix/bin")
set(CORVANE_SDK_PLUGINS "${CORVANE_WINDOWS_SDK}/prefix/plugins")

# Where the MinGW-w64 runtime DLLs are (libstdc++, libgcc_s, winpthread, zlib).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_gcc_dlls "${_libstdcxx}" DIRECTORY)
set(CORVANE_MINGW_DLL_DIRS "${_gcc_dlls}" "/usr/${CORVANE_MINGW_TRIPLE}/lib")
set(CORVANE_DLL_DIRS "${CORVANE_SDK_BIN}" ${CORVANE_MINGW_DLL_DIRS})

find_program(CORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT CORVANE_WINE)
    message(WARNING "wine not found (apt-get install wine64): the Windows tests cannot run")
    return()
endif()

# Wine's DLL search path, in Windows form (wine maps / to drive Z:).
set(_wine_dirs)
foreach(dir IN LISTS CORVANE_DLL_DIRS)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(APPEND _wine_dirs "${dir}")
endforeach()
list(JOIN _wine_dirs ";" CORVANE_WINE_DLL_PATH)
set(CORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")

# The tests draw offscreen, where Qt reads its fonts from one folder: the
# interface's fallback font (Inter) and DejaVu, as the Linux tests have them.
set(CORVANE_TEST_FONTS "${CMAKE_BINARY_DIR}/fonts")
# DejaVu Sans alone, the fallback of every family missing (Segoe UI).
file(GLOB _fonts /usr/share/fonts/opentype/inter/*.otf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf)
list(FILTER _fonts EXCLUDE REGEX "DejaVuSansMono")
if(NOT _fonts)
    message(FATAL_ERROR "no fonts for the tests: apt-get install fonts-inter fonts-dejavu-core")
endif()
file(MAKE_DIRECTORY "${CORVANE_TEST_FONTS}")
foreach(font IN LISTS _fonts)
    get_filename_component(name "${font}" NAME)
    file(CREATE_LINK "${font}" "${CORVANE_TEST_FONTS}/${name}" SYMBOLIC)
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
