# Notification client benchmark (Google Benchmark): opening the client (manager, bubble, panel and its rows) over
# a cache of many notifications nobody has seen yet, against the same with one. Built only when the library is
# installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(notification_bench ${CMAKE_CURRENT_LIST_DIR}/notification_bench.cpp)
    target_link_libraries(notification_bench PRIVATE hush_core benchmark::benchmark)
endif()
