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
voz_set_warnings(vozarezoza-render)
if(WIN32)
    # The wide command line (CommandLineToArgvW), for file names beyond the ANSI code page.
    target_link_libraries(vozarezoza-render PRIVATE shell32)
endif()
