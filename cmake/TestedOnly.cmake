# Initial cache (cmake -C) of the builds that are made only to run tests in
# (scripts/test-sanitized.sh, test-clang.sh, test-i386.sh, test-windows.sh,
# and CI's build/ through scripts/build.sh --tested-only).
# They are unity builds: a batch of files is compiled as one, so that the
# headers the files share (the standard library's, GoogleTest's, the
# library's own) are read, and their templates compiled, once per batch
# instead of once per file (eight files a batch took the least processor
# time; larger batches take longer). The developer's build/ and the packages
# compile each file on its own, with full debugging records (a build/ once
# configured with this cache keeps it: remove it to go back).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Compile the files of a target in batches" FORCE)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Files per batch of a unity build" FORCE)
# Line tables only: a backtrace still names files and lines, and the
# compiler writes a fraction of the debugging records of -g.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "Flags of RelWithDebInfo" FORCE)
# The tests' own code (tests/) at -Og: optimising the test cases, which
# GoogleTest's macros make long, took half of these builds' compile time,
# and the tests run in a fraction of a second either way. The library and
# plexa-desk keep the flags above: the code under test stays optimised.
set(PLEXA_TEST_CODE_FLAGS "-Og" CACHE STRING "Compile options of the tests' own code" FORCE)
