# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/boot
# Build directory: /work/wt/fuzz/build-fuzz/tests/boot
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/fuzz/build-fuzz/tests/boot/test_boot[1]_include.cmake")
