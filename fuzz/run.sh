#!/usr/bin/env bash
# fuzz/run.sh [SECONDS] [TARGET...]
# Builds the fuzz targets with clang (libFuzzer, ASan+UBSan) in build-fuzz/
# and runs each TARGET (exif jpeg thumbnail import bands; default all, one after
# the other) for SECONDS (default 60), starting from the seeds in fuzz/seeds/.
# New inputs go to build-fuzz/corpus/TARGET/, anything found to
# build-fuzz/findings/. Non-zero when a target finds something.
# The seeds: small pictures written by libjpeg in each sampling layout, with
# restart markers (rows-*.jpg: one row of MCUs per interval, so the banded
# decode cuts them), progressive, grey and CMYK; two-sof.jpg and two-sos.jpg, a
# picture followed by a second frame or scan header; and three camera files
# from tests/data/camera/ (sources in its SOURCES.tsv) for the EXIF reader.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(exif jpeg thumbnail import bands)

MARVISTO_FUZZ=1 MARVISTO_INSTALL_ONLY=1 ./build.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DMARVISTO_FUZZ=ON -DMARVISTO_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzzer}"

mkdir -p build-fuzz/findings
# The import target's temporary catalogue: its fsyncs would set the pace on a disc.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  log="build-fuzz/findings/$t.log"
  echo "== $t: ${seconds} s"
  # The memory cap stays below the machine's; big pictures are refused by
  # the targets themselves before decoding.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "build-fuzz/fuzz/${t}_fuzzer" "build-fuzz/corpus/$t" fuzz/seeds \
       -dict=fuzz/jpeg.dict -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" >"$log" 2>&1; then
    echo "   $(grep -o 'number_of_executed_units: [0-9]*' "$log" | tail -1 | sed 's/.*: /executions: /'), nothing found"
  else
    status=1
    echo "   FOUND something; see $log and build-fuzz/findings/$t-*"
    grep -m3 -E 'ERROR|broken promise|runtime error' "$log" || true
  fi
done
exit $status
