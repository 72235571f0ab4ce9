if(EXISTS "/work/wt/fuzz/build-fuzz/tests/textui/test_textui")
  if(NOT EXISTS "/work/wt/fuzz/build-fuzz/tests/textui/test_textui[1]_tests.cmake" OR
     NOT "/work/wt/fuzz/build-fuzz/tests/textui/test_textui[1]_tests.cmake" IS_NEWER_THAN "/work/wt/fuzz/build-fuzz/tests/textui/test_textui" OR
     NOT "/work/wt/fuzz/build-fuzz/tests/textui/test_textui[1]_tests.cmake" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    include("/usr/share/cmake-3.25/Modules/GoogleTestAddTests.cmake")
    gtest_discover_tests_impl(
      TEST_EXECUTABLE [==[/work/wt/fuzz/build-fuzz/tests/textui/test_textui]==]
      TEST_EXECUTOR [==[]==]
      TEST_WORKING_DIR [==[/work/wt/fuzz/build-fuzz]==]
      TEST_EXTRA_ARGS [==[]==]
      TEST_PROPERTIES [==[LABELS;textui]==]
      TEST_PREFIX [==[]==]
      TEST_SUFFIX [==[]==]
      TEST_FILTER [==[]==]
      NO_PRETTY_TYPES [==[FALSE]==]
      NO_PRETTY_VALUES [==[FALSE]==]
      TEST_LIST [==[test_textui_TESTS]==]
      CTEST_FILE [==[/work/wt/fuzz/build-fuzz/tests/textui/test_textui[1]_tests.cmake]==]
      TEST_DISCOVERY_TIMEOUT [==[5]==]
      TEST_XML_OUTPUT_DIR [==[]==]
    )
  endif()
  include("/work/wt/fuzz/build-fuzz/tests/textui/test_textui[1]_tests.cmake")
else()
  add_test(test_textui_NOT_BUILT test_textui_NOT_BUILT)
endif()
