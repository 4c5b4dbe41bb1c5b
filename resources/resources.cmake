# Embedded resources: artwork, maker-logo frames, fonts, factory presets archive and the user manual.
#
# Include after find_package(JUCE). Defines
#   hush_binary_data   product store, namespace BinaryData, header "BinaryData.h"      (96 resources)
#   hush_logo_data     maker-logo frames, namespace ZelkLogoData, header "ZelkLogoData.h" (95 resources)
#   hush_font_data     embedded fonts, namespace ZelkFontData, header "ZelkFontData.h"
#   hush_resources     INTERFACE target linking all three
# and the lists HUSH_PRODUCT_RESOURCE_FILES, HUSH_LOGO_RESOURCE_FILES, HUSH_FONT_RESOURCE_FILES.
#
# The factory presets archive is built elsewhere. Set HUSH_FACTORY_PRESETS_ZIP to its path (a file named
# "Factory Presets.zip", either present at configure time or the OUTPUT of a custom command in the same
# directory) before including this file; otherwise the empty placeholder archive in resources/presets is used.
#
# Everything here is generated from the scripts in resources/art, resources/manual and resources/presets;
# the generated files are committed so a build needs nothing but JUCE.

set(HUSH_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}")

if(NOT HUSH_FACTORY_PRESETS_ZIP)
    set(HUSH_FACTORY_PRESETS_ZIP "${HUSH_RESOURCES_DIR}/presets/Factory Presets.zip")
elseif(NOT EXISTS "${HUSH_FACTORY_PRESETS_ZIP}")
    # juce_add_binary_data wants every file at configure time. Until the build makes the real archive the
    # placeholder stands in, dated long ago so that the command making the archive still runs first.
    get_filename_component(_hush_zip_dir "${HUSH_FACTORY_PRESETS_ZIP}" DIRECTORY)
    file(MAKE_DIRECTORY "${_hush_zip_dir}")
    file(COPY_FILE "${HUSH_RESOURCES_DIR}/presets/Factory Presets.zip" "${HUSH_FACTORY_PRESETS_ZIP}")
    execute_process(COMMAND touch -d @0 "${HUSH_FACTORY_PRESETS_ZIP}")
endif()

# ---------------------------------------------------------------------------------------------------------
# Product store, in store order: bitmaps, vector art by file name ignoring case, archive, manual.

set(hush_product_png
    ZelkIcon512.png
    ZelkIcon1024.png
    BG.png
    Display_BG.png
    Display_Shine.png
    Numberbox_dB.png
    NumberBox_LoHiCut.png
    NumberBox_small.png
    NumberBox_TimeSync.png
    ToneControl_BG.png)

set(hush_product_svg
    DisplayBG_SwayMachine_Fallback.svg
    Flutter_BG.svg
    Flutter_Knob.svg
    Flutter_Mask.svg
    Flutter_Sign_Off.svg
    Flutter_Sign_On.svg
    Hush_Series_Click.svg
    Hush_Series_Hover.svg
    Hush_Series_Normal.svg
    Instability_BG.svg
    Instability_Knob.svg
    Instability_Mask.svg
    Intensity_BG.svg
    Intensity_Knob.svg
    Intensity_Mask.svg
    JItter_Click.svg
    Jitter_Hover.svg
    Jitter_Normal.svg
    LowCut_BG.svg
    LowCut_Knob.svg
    LowCut_Mask.svg
    Noise_Icon.svg
    Note_Click.svg
    Note_Hover.svg
    Note_Normal.svg
    Notification_Bell.svg
    Notification_Bubble.svg
    Power_Off_Click.svg
    Power_Off_Hover.svg
    Power_Off_Normal.svg
    Power_On_Click.svg
    Power_On_Hover.svg
    Power_On_Normal.svg
    Preset_Off_Click.svg
    Preset_Off_Hover.svg
    Preset_Off_Normal.svg
    Preset_On_Click.svg
    Preset_On_Hover.svg
    Preset_On_Normal.svg
    PresetBar_Close_Hover.svg
    PresetBar_Close_Normal.svg
    PresetBar_Manage_Hover.svg
    PresetBar_Manage_Normal.svg
    PresetBar_Next_Hover.svg
    PresetBar_Next_Normal.svg
    PresetBar_Next_Pressed.svg
    PresetBar_Previous_Hover.svg
    PresetBar_Previous_Normal.svg
    PresetBar_Previous_Pressed.svg
    PresetBar_Redo_Hover.svg
    PresetBar_Redo_Normal.svg
    PresetBar_Redo_Pressed.svg
    PresetBar_Save_Hover.svg
    PresetBar_Save_Normal.svg
    PresetBar_Undo_Hover.svg
    PresetBar_Undo_Normal.svg
    PresetBar_Undo_Pressed.svg
    PresetBrowser_Folder_Closed.svg
    PresetBrowser_Folder_Closed_Hover.svg
    PresetBrowser_Folder_Open.svg
    PresetBrowser_Folder_Open_Hover.svg
    PresetBrowser_Preset.svg
    PresetBrowser_Preset_Highlight.svg
    Saturate_BG.svg
    Saturate_Icon.svg
    Saturate_Knob.svg
    Saturate_Mask.svg
    Saturate_Shine.svg
    Slow_Click.svg
    Slow_Click_1.svg
    Slow_Normal.svg
    Time_Click.svg
    Time_Hover.svg
    Time_Normal.svg
    TimeSync_BG.svg
    TimeSync_Knob.svg
    TimeSync_Mask.svg
    TimeSync_Shine.svg
    ToneControl_Cover.svg
    Warble_BG_Slider.svg
    Warble_Knob_Slider.svg
    Warble_Mask_Slider.svg
    Warble_Sign_Off.svg
    Warble_Sign_On.svg)

set(HUSH_PRODUCT_RESOURCE_FILES)
foreach(f IN LISTS hush_product_png)
    list(APPEND HUSH_PRODUCT_RESOURCE_FILES "${HUSH_RESOURCES_DIR}/png/${f}")
endforeach()
foreach(f IN LISTS hush_product_svg)
    list(APPEND HUSH_PRODUCT_RESOURCE_FILES "${HUSH_RESOURCES_DIR}/svg/${f}")
endforeach()
list(APPEND HUSH_PRODUCT_RESOURCE_FILES
    "${HUSH_FACTORY_PRESETS_ZIP}"
    "${HUSH_RESOURCES_DIR}/manual/Manual.pdf")

# ---------------------------------------------------------------------------------------------------------
# Maker-logo frames: zelklogo000.png .. zelklogo094.png.

set(HUSH_LOGO_RESOURCE_FILES)
foreach(i RANGE 0 94)
    string(LENGTH "${i}" len)
    set(frame "${i}")
    if(len EQUAL 1)
        set(frame "00${i}")
    elseif(len EQUAL 2)
        set(frame "0${i}")
    endif()
    list(APPEND HUSH_LOGO_RESOURCE_FILES "${HUSH_RESOURCES_DIR}/logo/zelklogo${frame}.png")
endforeach()

# ---------------------------------------------------------------------------------------------------------
# Fonts: Roboto (window-size panel, notifications), Roboto Medium (notifications), Manrope Medium (preset bar),
# Hush Label, a respaced Bebas Neue (control names), IBM 3270 (values). Licences lie beside them in resources/fonts.

set(HUSH_FONT_RESOURCE_FILES
    "${HUSH_RESOURCES_DIR}/fonts/Roboto_Regular.ttf"
    "${HUSH_RESOURCES_DIR}/fonts/Roboto_Medium.ttf"
    "${HUSH_RESOURCES_DIR}/fonts/Manrope_Medium.ttf"
    "${HUSH_RESOURCES_DIR}/fonts/HushLabel_Regular.ttf"
    "${HUSH_RESOURCES_DIR}/fonts/IBM3270_Regular.ttf")

# ---------------------------------------------------------------------------------------------------------

function(_hush_add_store target namespace header)
    juce_add_binary_data(${target} NAMESPACE ${namespace} HEADER_NAME ${header} SOURCES ${ARGN})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

    # juce_add_binary_data regenerates only when its file list changes; make it follow the files' contents too.
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/${header}"
        APPEND DEPENDS ${ARGN})
endfunction()

_hush_add_store(hush_binary_data BinaryData BinaryData.h ${HUSH_PRODUCT_RESOURCE_FILES})
_hush_add_store(hush_logo_data ZelkLogoData ZelkLogoData.h ${HUSH_LOGO_RESOURCE_FILES})
_hush_add_store(hush_font_data ZelkFontData ZelkFontData.h ${HUSH_FONT_RESOURCE_FILES})

add_library(hush_resources INTERFACE)
target_link_libraries(hush_resources INTERFACE hush_binary_data hush_logo_data hush_font_data)
