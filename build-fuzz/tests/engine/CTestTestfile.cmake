# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/engine
# Build directory: /work/wt/fuzz/build-fuzz/tests/engine
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/engine/test_engine[1]_include.cmake")
