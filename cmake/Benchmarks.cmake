# Google Benchmark of the audio path.

if(NOT VOZ_BUILD_BENCHMARKS)
    return()
endif()

find_package(benchmark REQUIRED)

add_executable(vozarezoza_bench bench/ProcessBlockBench.cpp bench/AppSourceBench.cpp)
target_link_libraries(vozarezoza_bench PRIVATE vozarezoza_core benchmark::benchmark)
voz_set_warnings(vozarezoza_bench)
