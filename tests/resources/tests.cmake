# The resource tests run as their own binary (resources_tests.cmake); they need no plug-in code but JUCE.
include(${CMAKE_CURRENT_LIST_DIR}/resources_tests.cmake)
# The artwork scripts read the editor's layout table, all of it, and keep no copies of its rectangles.
add_test(NAME Resources.ArtScriptsReadThePanelLayoutTable
         COMMAND python3 -I -S "${CMAKE_CURRENT_LIST_DIR}/panel_layout_test.py")
# The contact sheet is made: editor-snapshot still draws every state the sheet asks of it.
add_dependencies(hush_tests contact-sheet)
add_test(NAME Resources.ContactSheetIsMade COMMAND contact-sheet "${CMAKE_CURRENT_BINARY_DIR}/contact-sheet.png")
set_tests_properties(Resources.ContactSheetIsMade PROPERTIES TIMEOUT 300)
