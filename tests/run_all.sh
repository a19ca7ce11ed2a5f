#!/usr/bin/env bash
# Builds and runs every test: the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzer for a bounded time (FUZZ_SECONDS,
# 60 by default), and last the suite as it is built for use, with the
# Gramps import test. Warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== the test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DDEZURUVI_WERROR=ON -DDEZURUVI_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== the fuzzer, ${fuzz_seconds} s"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDEZURUVI_FUZZ=ON -DDEZURUVI_TESTS=OFF \
  -DDEZURUVI_WERROR=ON -DDEZURUVI_FUZZ_SECONDS="$fuzz_seconds"
cmake --build build-fuzz -j "$jobs" --target fuzz_conversion make_seeds
ctest --test-dir build-fuzz --output-on-failure

echo "== the test suite"
cmake -S . -B build -DDEZURUVI_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
