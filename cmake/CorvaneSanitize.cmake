# Sanitizer and fuzzing builds. Each uses its own build folder, for example
#   CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -G Ninja \
#       -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON -DCORVANE_WINDOWS_CHECK=OFF
# The flags reach every target of ours; Qt and the other system libraries
# stay uninstrumented (see tools/sanitizers/ for the suppression files).
set(CORVANE_SANITIZE "" CACHE STRING "Sanitizers for every target of the project (address,undefined or thread)")
option(CORVANE_FUZZ "Build the libFuzzer programs of fuzz/ (clang only)" OFF)

if(CORVANE_SANITIZE)
    add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${CORVANE_SANITIZE})
endif()

if(CORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "CORVANE_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
    endif()
    # Coverage feedback for libFuzzer in all of our code; only the fuzz
    # programs link libFuzzer itself.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
