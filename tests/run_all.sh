#!/usr/bin/env bash
# Builds and runs every test: the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the suite built with Clang, the export's
# threads under ThreadSanitizer,
# the fuzzer for a bounded time (FUZZ_SECONDS,
# 60 by default), then the suite as it is built for use, with the real
# genealogy programs and the page in Chromium and Firefox (and the check
# that dist/dezuruvi.html is the page the sources build), the page's
# benchmark once with its figures printed, and last the ready-made files
# (the .deb is installed and removed again, where the script runs as
# root). Warnings are errors. Each build has a folder of its own under
# build-tests/, so a build/ of the user's is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
out=build-tests

echo "== the test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$out/sanitize" -DDEZURUVI_WERROR=ON -DDEZURUVI_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$out/sanitize" -j "$jobs"
ctest --test-dir "$out/sanitize" --output-on-failure -j "$jobs"

echo "== the test suite built with Clang, on the portable path of the word tests"
cmake -S . -B "$out/clang" -DCMAKE_CXX_COMPILER=clang++ -DDEZURUVI_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-DDEZURUVI_PORTABLE
cmake --build "$out/clang" -j "$jobs" --target unit_tests program_tests
ctest --test-dir "$out/clang" --output-on-failure -j "$jobs" -LE 'importer|web'

echo "== the export's threads under ThreadSanitizer"
cmake -S . -B "$out/thread" -DDEZURUVI_WERROR=ON -DDEZURUVI_THREAD_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$out/thread" -j "$jobs" --target unit_tests program_tests
timeout 600 "$out/thread/tests/unit_tests" --gtest_filter='export_batches.*'
# A race reported in the program shows on its standard error and in its
# exit status, which these compare with the expected ones.
timeout 600 "$out/thread/tests/program_tests" --gtest_filter='export_program.*:export_records.*'

echo "== the fuzzer, ${fuzz_seconds} s"
cmake -S . -B "$out/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DDEZURUVI_FUZZ=ON -DDEZURUVI_TESTS=OFF \
  -DDEZURUVI_WERROR=ON -DDEZURUVI_FUZZ_SECONDS="$fuzz_seconds"
cmake --build "$out/fuzz" -j "$jobs" --target fuzz_conversion make_seeds
ctest --test-dir "$out/fuzz" --output-on-failure

echo "== the test suite"
cmake -S . -B "$out/release" -DDEZURUVI_WERROR=ON
# The page is built with the programs where Emscripten is installed; its
# test says so when it is not.
cmake --build "$out/release" -j "$jobs"
ctest --test-dir "$out/release" --output-on-failure -j "$jobs"

echo "== the page's times beside the programs' on the largest database (printed, not checked)"
cmake --build "$out/release" --target bench-page

echo "== the ready-made files: the .tar.gz, and the .deb installed, run on the sample and removed"
rm -f "$out/release"/dezuruvi_*.deb "$out/release"/dezuruvi-*.tar.gz
cmake --build "$out/release" --target package
tests/package_check.sh "$out/release" || [ $? = 77 ]
