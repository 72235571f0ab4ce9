# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/host
# Build directory: /work/wt/fuzz/build-fuzz/tests/host
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
