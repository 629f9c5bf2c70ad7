# End-to-end tests of the global hot keys; included from tests/e2e/CMakeLists.txt.
add_executable(e2e_hotkeys ${CMAKE_CURRENT_LIST_DIR}/hotkeys_e2e.cpp)
target_link_libraries(e2e_hotkeys PRIVATE paneloom_test_support paneloom_platform)
gtest_discover_tests(e2e_hotkeys
  DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS e2e RESOURCE_LOCK xsession TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
