#!/usr/bin/env bash
# Builds Marvisto with its tests and runs the whole suite; non-zero on any failure.
# ./test.sh --sanitize does the same in build-asan/ with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer: any finding fails its test.
# Further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = --sanitize ]; then
  shift
  MARVISTO_TESTS=1 MARVISTO_INSTALL_ONLY=1 ./build.sh
  # Leaks of the media stack and Qt's plugins are listed, each with its
  # reason, in tests/sanitizer.supp; ours are never suppressed. Whole stacks
  # (fast_unwind_on_malloc=0: the system libraries keep no frame pointers)
  # let those entries name the library call, not a whole library. No
  # strict_string_checks: it flags libxkbcommon's lawful strndup of an
  # unterminated buffer (the X11 keyboard set-up under Xvfb). Set before the
  # build too: listing the tests runs each test program once.
  export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVISTO_TESTS=ON \
    -DMARVISTO_SANITIZE=address,undefined >/dev/null
  cmake --build build-asan -j"$(nproc)"
  cd build-asan
  ctest --output-on-failure -j"$(nproc)" "$@"
  exit
fi
# The benchmarks are built too, so a change that breaks one shows here
# rather than when somebody next measures.
MARVISTO_TESTS=1 MARVISTO_BENCH=1 ./build.sh
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
