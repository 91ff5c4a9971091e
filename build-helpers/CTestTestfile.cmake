# CMake generated Testfile for 
# Source directory: /tmp/helpers-wrap
# Build directory: /work/main/build-helpers
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
