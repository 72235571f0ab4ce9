# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/update/fuzz
# Build directory: /work/wt/fuzz/build-fuzz/tests/update/fuzz
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
