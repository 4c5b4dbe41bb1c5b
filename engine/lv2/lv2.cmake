# JUCE's helper writes the LV2 description after each link of the LV2 binary; our own step then puts right what
# it gets wrong for this plug-in (see RewriteDescription.cmake). Post-build steps run in the order they were
# added, and JUCE added its helper in juce_add_plugin.
if(TARGET HushSwayMachine_LV2)
    get_target_property(hush_lv2_bundle HushSwayMachine_LV2 LIBRARY_OUTPUT_DIRECTORY)
    add_custom_command(TARGET HushSwayMachine_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DBUNDLE=${hush_lv2_bundle}" -P "${CMAKE_CURRENT_LIST_DIR}/RewriteDescription.cmake"
        VERBATIM)
endif()
