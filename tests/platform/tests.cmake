# Tests of the seams to the operating system.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OutsideTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XdgOpenerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11WindowFramesTest.cpp)
