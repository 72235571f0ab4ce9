# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/toolkit
# Build directory: /work/wt/fuzz/build-fuzz/tests/toolkit
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/toolkit/test_toolkit[1]_include.cmake")
