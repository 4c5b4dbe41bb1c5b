# The resource tests run as their own binary (resources_tests.cmake); they need no plug-in code but JUCE.
include(${CMAKE_CURRENT_LIST_DIR}/resources_tests.cmake)
