# kelvo_add_test(NAME name SOURCES ... LIBS ... LABELS ...)
# One QtTest executable per test class, run with a private HOME and XDG folders so
# that no test ever touches the real user's data. The leak checker of a sanitizer build
# skips what OpenSSL keeps for the life of the process, also when ctest is run by hand.
function(kelvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test kelvo_test_support ${T_LIBS} kelvo_options)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;KELVO_DATA_DIR=${home}/data;KELVO_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}/tests;KELVO_CLI=$<TARGET_FILE:kelvo-cli>;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    TIMEOUT 300)
endfunction()
