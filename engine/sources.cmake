# The processor's own sources beyond those the top-level file lists.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StateStream.cpp)
