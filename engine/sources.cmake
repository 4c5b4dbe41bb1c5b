# The processor's own sources beyond those the top-level file lists.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StateStream.cpp)

# The LV2 description as hosts should read it.
include(${CMAKE_CURRENT_LIST_DIR}/lv2/lv2.cmake)
