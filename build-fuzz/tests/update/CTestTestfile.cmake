# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/update
# Build directory: /work/wt/fuzz/build-fuzz/tests/update
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/update/test_update[1]_include.cmake")
