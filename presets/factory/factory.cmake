# The factory presets: presets/factory/FactoryPresets.csv is their source. The build turns each row into a preset
# file and packs them as "Factory Presets.zip", the archive the preset manager unpacks into a new presets folder.
#
# Defines HUSH_FACTORY_PRESETS_ZIP (the archive's absolute path, the OUTPUT of a custom command in the including
# directory) and the target hush_factory_presets that builds it. Safe to include more than once.

include_guard(GLOBAL)

set(HUSH_FACTORY_PRESETS_TABLE "${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.csv")
set(_hush_factory_output "${CMAKE_BINARY_DIR}/presets/factory")
set(HUSH_FACTORY_PRESETS_ZIP "${_hush_factory_output}/Factory Presets.zip")

add_custom_command(
    OUTPUT "${HUSH_FACTORY_PRESETS_ZIP}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_hush_factory_output}/staging"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${_hush_factory_output}/staging"
        "${CMAKE_COMMAND}" "-DTABLE=${HUSH_FACTORY_PRESETS_TABLE}" "-DARCHIVE=${HUSH_FACTORY_PRESETS_ZIP}"
        -P "${CMAKE_CURRENT_LIST_DIR}/GenerateFactoryPresets.cmake"
    DEPENDS "${HUSH_FACTORY_PRESETS_TABLE}" "${CMAKE_CURRENT_LIST_DIR}/GenerateFactoryPresets.cmake"
    COMMENT "Generating the factory presets archive"
    VERBATIM)

add_custom_target(hush_factory_presets DEPENDS "${HUSH_FACTORY_PRESETS_ZIP}")
