# Small seams to the operating system, each an interface with one real implementation.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/XdgOpener.cpp)
