# CMake generated Testfile for 
# Source directory: /work/wt/fuzz/tests
# Build directory: /work/wt/fuzz/build-fuzz/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("host")
subdirs("bench")
subdirs("board")
subdirs("boot")
subdirs("controls")
subdirs("engine")
subdirs("frontend")
subdirs("fuzz")
subdirs("platform")
subdirs("style")
subdirs("textui")
subdirs("toolkit")
subdirs("update")
subdirs("vm")
