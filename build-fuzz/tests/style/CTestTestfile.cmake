# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests/style
# Build directory: /work/wt/fuzz/build-fuzz/tests/style
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[style.clang_format]=] "/work/wt/fuzz/tools/check-format.sh" "/usr/bin/clang-format")
set_tests_properties([=[style.clang_format]=] PROPERTIES  LABELS "platform" WORKING_DIRECTORY "/work/wt/fuzz" _BACKTRACE_TRIPLES "/work/wt/fuzz/tests/style/CMakeLists.txt;4;add_test;/work/wt/fuzz/tests/style/CMakeLists.txt;0;")
