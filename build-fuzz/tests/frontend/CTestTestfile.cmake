# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/frontend
# Build directory: /work/wt/fuzz/build-fuzz/tests/frontend
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/frontend/test_frontend[1]_include.cmake")
