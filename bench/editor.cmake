# Editor benchmark (Google Benchmark): opening the product editor to its first paint, against the generic panel
# and a floor (the background picture alone), and the heap an open editor adds. Built only when the library is
# installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
    target_link_libraries(editor_bench PRIVATE hush_core benchmark::benchmark)
endif()
