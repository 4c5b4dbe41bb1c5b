# The preset manager: store, files, bar and browser.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ZelkPresets.cpp)
