#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a built tree into a temporary prefix and builds a small program
# against the installed copy twice: through find_package(treeloom CONFIG)
# and through pkg-config. Both programs must run and print the expected
# text; the installed treeloom program must run too.
#
#   install_test.sh BUILD_DIR CXX VERSION [EXTRA_FLAGS]
#
# EXTRA_FLAGS go to both consumer builds (the sanitizer flags, when the
# library was built with them).
set -u

build=$1
cxx=$2
version=$3
flags=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

expected="name: consumer
sizes: [1, 2, 3]
sum: 6
treeloom: error at line 1, column 1: end of sequence flow not found"

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# The library directory is whatever GNUInstallDirs chose (lib, lib64,
# lib/<multiarch>): find it from the pkg-config file.
pc=$(find "$prefix" -name treeloom.pc -path '*/pkgconfig/*')
[[ -n $pc ]] || { echo "FAIL: no treeloom.pc installed"; exit 1; }
libdir=$(dirname "$(dirname "$pc")")

# The shared object with its SONAME link and the development link.
soname=$(readelf -d "$libdir/libtreeloom.so" 2>/dev/null |
  sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libtreeloom.so.${version%%.*} ]] ||
  fail "SONAME is '$soname', expected libtreeloom.so.${version%%.*}"
[[ -L $libdir/libtreeloom.so && -L $libdir/$soname ]] ||
  fail "missing links libtreeloom.so -> $soname"
[[ -f $libdir/libtreeloom.so.$version ]] || fail "missing libtreeloom.so.$version"
for f in cmake/treeloom/treeloomConfig.cmake \
         cmake/treeloom/treeloomConfigVersion.cmake \
         cmake/treeloom/treeloomTargets.cmake; do
  [[ -f $libdir/$f ]] || fail "missing $libdir/$f"
done

# Headers: the public ones only; nothing from src/ is installed.
[[ -f $prefix/include/treeloom/treeloom.h ]] || fail "missing treeloom/treeloom.h"
extra=$(cd "$prefix/include" && find . -type f ! -path './treeloom/*')
[[ -z $extra ]] || fail "files outside include/treeloom: $extra"
for internal in scanner.h stream.h single_doc_parser.h emitter_state.h; do
  [[ -z $(find "$prefix/include" -name "$internal") ]] ||
    fail "internal header $internal installed"
done

# The program, runnable from the prefix without LD_LIBRARY_PATH.
printf 'a: [1, 2]\n' >"$work/doc.yaml"
out=$(env -u LD_LIBRARY_PATH "$prefix/bin/treeloom" json "$work/doc.yaml" 2>&1)
[[ $out == '{"a":[1,2]}' ]] || fail "installed treeloom json printed: $out"
env -u LD_LIBRARY_PATH "$prefix/bin/treeloom" check "$work/doc.yaml" ||
  fail "installed treeloom check failed"

# find_package, asking for the installed version...
cmake_args=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx"
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags")
if cmake -S "$here/consumer" -B "$work/cmake-build" "${cmake_args[@]}" \
     -DTREELOOM_WANTED_VERSION="$version" >"$work/configure.log" 2>&1 &&
   cmake --build "$work/cmake-build" >"$work/build.log" 2>&1; then
  out=$("$work/cmake-build/consumer" 2>&1)
  [[ $out == "$expected" ]] ||
    fail "find_package consumer printed:"$'\n'"$out"$'\n'"expected:"$'\n'"$expected"
else
  cat "$work/configure.log" "$work/build.log" 2>/dev/null
  fail "find_package consumer did not build"
fi

# ... and one it is not compatible with: the version file must refuse it.
if cmake -S "$here/consumer" -B "$work/cmake-wrong" "${cmake_args[@]}" \
     -DTREELOOM_WANTED_VERSION="$((${version%%.*} + 1)).0" \
     >"$work/wrong.log" 2>&1; then
  fail "find_package accepted major version $((${version%%.*} + 1))"
fi

# pkg-config.
export PKG_CONFIG_PATH=$libdir/pkgconfig
pcversion=$(pkg-config --modversion treeloom 2>&1)
[[ $pcversion == "$version" ]] || fail "pkg-config --modversion: $pcversion"
if pcflags=$(pkg-config --cflags --libs treeloom); then
  # shellcheck disable=SC2086  # the flags are words
  # As the README says: outside the system's library folders, the program
  # finds the library at run time through the run path given at link time.
  pclibdir=$(pkg-config --variable=libdir treeloom)
  if "$cxx" -std=c++17 $flags "$here/consumer/main.cpp" $pcflags \
       -Wl,-rpath,"$pclibdir" -o "$work/pc-consumer" 2>"$work/pc-build.log"; then
    out=$(env -u LD_LIBRARY_PATH "$work/pc-consumer" 2>&1)
    [[ $out == "$expected" ]] ||
      fail "pkg-config consumer printed:"$'\n'"$out"$'\n'"expected:"$'\n'"$expected"
  else
    cat "$work/pc-build.log"
    fail "pkg-config consumer did not build"
  fi
else
  fail "pkg-config --cflags --libs treeloom"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
