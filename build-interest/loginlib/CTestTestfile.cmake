# CMake generated Testfile for 
# Source directory: /work/main/loginlib
# Build directory: /work/main/build-interest/loginlib
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
