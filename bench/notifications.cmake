# Notification client benchmarks (Google Benchmark), built only when the library is installed:
# - notification_bench: opening the client (manager, bubble, panel and its rows) over a cache of many notifications
#   nobody has seen yet, against the same with one;
# - notifications_bench: reading the largest answers and cache files the client takes, against a floor (JUCE's JSON
#   parser on a plain string of the same size).
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(notification_bench ${CMAKE_CURRENT_LIST_DIR}/notification_bench.cpp)
    target_link_libraries(notification_bench PRIVATE hush_core benchmark::benchmark)
    add_executable(notifications_bench ${CMAKE_CURRENT_LIST_DIR}/notifications_bench.cpp)
    target_link_libraries(notifications_bench PRIVATE hush_core benchmark::benchmark)
endif()
