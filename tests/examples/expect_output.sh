#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs an example program and compares what it prints with the expected
# text; the program must also exit 0.
#
#   expect_output.sh PROGRAM EXPECTED_FILE
set -u
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$1" >"$actual" 2>&1
status=$?
diff -u "$2" "$actual" || { echo "FAIL: output differs"; exit 1; }
[[ $status == 0 ]] || { echo "FAIL: exit status $status"; exit 1; }
echo "output as expected"
