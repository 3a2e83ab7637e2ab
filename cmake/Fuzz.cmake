# The libFuzzer target, in a clang build with address and undefined-behaviour sanitizers.
#   cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DVOZ_SANITIZER=address -DVOZ_BUILD_FUZZER=ON

if(NOT VOZ_BUILD_FUZZER)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT VOZ_SANITIZER STREQUAL "address")
    message(FATAL_ERROR "VOZ_BUILD_FUZZER needs clang and VOZ_SANITIZER=address")
endif()

add_executable(state_fuzzer tests/fuzz/StateAndAudioFuzzer.cpp)
target_link_libraries(state_fuzzer PRIVATE vozarezoza_core)
target_link_options(state_fuzzer PRIVATE -fsanitize=fuzzer)
voz_set_warnings(state_fuzzer)

# A bounded run in the test suite: new inputs go to a scratch folder, the committed seeds
# are read only.
set(VOZ_FUZZ_SECONDS 60 CACHE STRING "How long the fuzzer runs in the test suite")
add_test(NAME state_fuzzer
         COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                 $<TARGET_FILE:state_fuzzer> -max_total_time=${VOZ_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=4096
                 -print_final_stats=1 ${CMAKE_BINARY_DIR}/fuzz-corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus)
set_tests_properties(state_fuzzer PROPERTIES LABELS fuzz TIMEOUT 600)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-corpus)
