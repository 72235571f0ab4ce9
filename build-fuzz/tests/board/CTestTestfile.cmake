# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/board
# Build directory: /work/wt/fuzz/build-fuzz/tests/board
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/board/test_board[1]_include.cmake")
add_test([=[board.forms_compiler]=] "/usr/bin/python3" "/work/wt/fuzz/tests/board/forms_test.py")
set_tests_properties([=[board.forms_compiler]=] PROPERTIES  LABELS "board" _BACKTRACE_TRIPLES "/work/wt/fuzz/tests/board/CMakeLists.txt;13;add_test;/work/wt/fuzz/tests/board/CMakeLists.txt;0;")
