# vozarezoza-render: the processor on audio files.

add_executable(vozarezoza-render
    cli/Main.cpp
    cli/FileRenderer.cpp
    cli/ParameterAssignment.cpp
    cli/ProgressDisplay.cpp
    cli/RenderOptions.cpp
    cli/RenderPlayHead.cpp
    cli/TruncationProbe.cpp)

target_link_libraries(vozarezoza-render PRIVATE vozarezoza_core)

# The options are declared with CLI11 (Debian's libcli11-dev), which is headers only. The
# Windows build reads the same headers, from a folder that holds nothing else, so that no
# other Linux header can stand in for a Windows one.
find_path(VOZ_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT VOZ_CLI11_HEADERS)
    message(FATAL_ERROR "CLI11 not found: install libcli11-dev (scripts/install-deps.sh)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK ${VOZ_CLI11_HEADERS}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
target_include_directories(vozarezoza-render SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/cli11)
voz_set_warnings(vozarezoza-render)
if(WIN32)
    # The wide command line (CommandLineToArgvW), for file names beyond the ANSI code page.
    target_link_libraries(vozarezoza-render PRIVATE shell32)
endif()

# The renderer as the tests start it: the program itself, or, when the build's programs run
# in an emulator (the arm64 build under qemu-aarch64, which does not follow a program into
# the programs it starts), a script that starts it there.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " voz_emulator)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/vozarezoza-render-emulated
         CONTENT "#!/bin/sh\nexec ${voz_emulator} \"$<TARGET_FILE:vozarezoza-render>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(VOZ_RENDER_COMMAND ${CMAKE_BINARY_DIR}/vozarezoza-render-emulated)
else()
    set(VOZ_RENDER_COMMAND $<TARGET_FILE:vozarezoza-render>)
endif()

# What the envelope follower makes of a file, for the manual's picture of it.
if(NOT CMAKE_CROSSCOMPILING)
    add_executable(vozarezoza-follower-levels tools/FollowerLevels.cpp)
    target_link_libraries(vozarezoza-follower-levels PRIVATE vozarezoza_core)
    voz_set_warnings(vozarezoza-follower-levels)
endif()
