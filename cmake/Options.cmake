# Build options shared by every target of the project.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(VOZ_SANITIZER "" CACHE STRING "Sanitizer build: empty, 'address' (address+undefined) or 'thread'")
set_property(CACHE VOZ_SANITIZER PROPERTY STRINGS "" address thread)
option(VOZ_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)
option(VOZ_BUILD_PLUGIN "Build the standalone app and the VST3 and LV2 plugins" ON)
option(VOZ_BUILD_BENCHMARKS "Build the benchmarks" ON)

# Compiling the framework dominates the build time; reuse earlier results when ccache is there.
find_program(VOZ_CCACHE ccache)
if(VOZ_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${VOZ_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${VOZ_CCACHE}")
endif()

# Tests that open windows run inside a virtual X server when xvfb-run is there, on a screen
# large enough for the editor at 200 % (on a smaller one it opens at a size that fits).
find_program(VOZ_XVFB_RUN xvfb-run)
set(VOZ_XVFB_SCREEN "-screen 0 2560x1600x24")

option(VOZ_BUILD_FUZZER "Build the libFuzzer targets (needs clang and VOZ_SANITIZER=address)" OFF)

# Sanitizers must cover the framework too, so they are applied globally. Their reports need
# the file and line of every frame, not the variables: line tables alone cost much less to
# compile than full debug information (the framework twice over, in each sanitizer's build),
# and coming last they take the place of the build type's -g.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(voz_sanitizer_debug_info -gline-tables-only)
else()
    set(voz_sanitizer_debug_info -g1)
endif()

if(VOZ_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer ${voz_sanitizer_debug_info})
    add_link_options(-fsanitize=address,undefined)
    if(VOZ_BUILD_FUZZER)
        # Coverage for the fuzzer everywhere; only the fuzzer itself links libFuzzer's main.
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
elseif(VOZ_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer ${voz_sanitizer_debug_info})
    add_link_options(-fsanitize=thread)
elseif(NOT VOZ_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown VOZ_SANITIZER '${VOZ_SANITIZER}'")
endif()

# Warning flags for the project's own targets (not for the framework's sources).
function(voz_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    if(VOZ_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
