#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the project as the release preset does (benchmarks asked for)
# on a machine where Google Benchmark cannot be found: configuring must
# succeed, say that the benchmarks are left out and name the package.
#
#   configure_without_benchmark_test.sh SOURCE_DIR CXX
set -u

source_dir=$1
cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cmake -S "$source_dir" -B "$work/build" -DCMAKE_CXX_COMPILER="$cxx" \
     -DCMAKE_BUILD_TYPE=Release -DTREELOOM_BUILD_TESTS=OFF \
     -DTREELOOM_BUILD_BENCH=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
     >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAIL: configuring without Google Benchmark failed"
  exit 1
fi
if ! grep -q "Google Benchmark not found (Debian package libbenchmark-dev)" \
     "$work/configure.log"; then
  cat "$work/configure.log"
  echo "FAIL: configuring did not say that the benchmarks are left out"
  exit 1
fi
if grep -q "treeloom_bench" "$work/build/build.ninja" "$work/build/Makefile" \
     2>/dev/null; then
  echo "FAIL: the benchmark program is still part of the build"
  exit 1
fi
echo "configured without the benchmarks"
