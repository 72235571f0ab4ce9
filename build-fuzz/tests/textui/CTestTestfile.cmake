# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/textui
# Build directory: /work/wt/fuzz/build-fuzz/tests/textui
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/textui/test_textui[1]_include.cmake")
