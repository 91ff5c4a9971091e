#!/usr/bin/env bash
# The public header compiles for every kind of host it serves: C and C++,
# on Linux (x86-64 and i386) and, through mingw-w64 when it is there, as a
# Windows host (__stdcall, __declspec(dllimport)), without a warning. A C++
# host on Windows sees no C++ exception class.
set -euo pipefail
include="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include "plexanoui.h"\nint main(void) { return PLEXANOUI_INTERFACE_VERSION == 1 ? 0 : 1; }\n' >"$work/host.c"
cp "$work/host.c" "$work/host.cpp"
cat >>"$work/host.cpp" <<'CPP'
#if defined(_WIN32) && defined(PLEXA_CPP_EXCEPTIONS)
#error "a Windows host must see no C++ exception class"
#endif
CPP
flags=(-Wall -Wextra -Werror -pedantic -fsyntax-only -I"$include")
compiled=0
run() { "$@" && compiled=$((compiled + 1)); }
run gcc -std=c99 "${flags[@]}" "$work/host.c"
run g++ -std=c++17 "${flags[@]}" "$work/host.cpp"
run gcc -m32 -std=c99 "${flags[@]}" "$work/host.c"
run g++ -m32 -std=c++17 "${flags[@]}" "$work/host.cpp"
if command -v clang >/dev/null; then run clang -std=c99 "${flags[@]}" "$work/host.c"; fi
if command -v i686-w64-mingw32-gcc >/dev/null; then
  run i686-w64-mingw32-gcc -std=c99 "${flags[@]}" "$work/host.c"
  run i686-w64-mingw32-g++ -std=c++17 "${flags[@]}" "$work/host.cpp"
fi
echo "the header compiles in $compiled host configurations"
