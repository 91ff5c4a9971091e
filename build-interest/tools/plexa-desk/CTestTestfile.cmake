# CMake generated Testfile for 
# Source directory: /work/main/tools/plexa-desk
# Build directory: /work/main/build-interest/tools/plexa-desk
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
