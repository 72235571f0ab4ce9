# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/controls
# Build directory: /work/wt/fuzz/build-fuzz/tests/controls
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/controls/test_controls[1]_include.cmake")
