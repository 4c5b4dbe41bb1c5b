# Editor benchmark (Google Benchmark): opening the product editor to its first paint, against the generic panel
# and a floor (the background picture alone), and the heap an open editor adds. Built only when the library is
# installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
    target_link_libraries(editor_bench PRIVATE hush_core benchmark::benchmark)
endif()

# What an open editor costs while nobody plays through it, on a display and under a window manager of its own.
# Needs no benchmark library: it measures CPU time over seconds, not repetitions.
add_executable(editor_idle_bench ${CMAKE_CURRENT_LIST_DIR}/editor_idle_bench.cpp)
target_include_directories(editor_idle_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests)
target_link_libraries(editor_idle_bench PRIVATE hush_host)
