# The set-up scripts (./hush, scripts/install-deps) as a newcomer meets them, with stand-ins for apt and cmake.
add_test(NAME SetupScripts.UsageLockWaitAndQuietBuilds COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/SetupScriptsTest.sh")
set_tests_properties(SetupScripts.UsageLockWaitAndQuietBuilds PROPERTIES TIMEOUT ${HUSH_TEST_TIMEOUT})
