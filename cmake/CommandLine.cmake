# vozarezoza-render: the processor on audio files.

# Its file rendering is in the product library, which the application's export shares.
add_executable(vozarezoza-render
    cli/Main.cpp
    cli/ProgressDisplay.cpp)

target_link_libraries(vozarezoza-render PRIVATE vozarezoza_core)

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
