# CMake generated Testfile for 
# Source directory: /work/wt/fuzz
# Build directory: /work/wt/fuzz/build-fuzz
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("platform")
subdirs("engine")
subdirs("boot")
subdirs("textui")
subdirs("gui/toolkit")
subdirs("gui/controls")
subdirs("frontend")
subdirs("update")
subdirs("resources")
subdirs("refboard")
subdirs("driver")
subdirs("tools")
subdirs("tests")
