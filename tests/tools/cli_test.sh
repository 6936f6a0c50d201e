#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the treeloom program: output, standard error and exit status for
# small inline inputs.
#
#   cli_test.sh PROGRAM GROUP
#
# GROUP is one of: events dump tokens errors files usage one_byte_stdin
# directory.
# Prints every failed check and exits 1 if there was one.
set -u

program=$1
group=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run INPUT ARGS...: runs the program with INPUT piped to standard input;
# leaves stdout, stderr and the exit status in $work/out, $work/err, $status.
run() {
  local input=$1
  shift
  printf '%s' "$input" | "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# run_file INPUT ARGS...: as run, with standard input redirected from a file
# holding INPUT.
run_file() {
  local input=$1
  shift
  printf '%s' "$input" >"$work/stdin"
  "$program" "$@" <"$work/stdin" >"$work/out" 2>"$work/err"
  status=$?
}

fail() {
  echo "FAIL [$label]: $*"
  failures=$((failures + 1))
}

# expect STATUS STDOUT STDERR: exact comparison of the last run; STDOUT and
# STDERR are printf formats.
expect() {
  local want_out want_err
  want_out=$(printf "$2"; echo x)
  want_err=$(printf "$3"; echo x)
  [[ $status == "$1" ]] || fail "exit status $status, expected $1"
  [[ "$(cat "$work/out"; echo x)" == "$want_out" ]] ||
    fail "stdout:"$'\n'"$(cat "$work/out")"$'\n'"expected:"$'\n'"$(printf "$2")"
  [[ "$(cat "$work/err"; echo x)" == "$want_err" ]] ||
    fail "stderr:"$'\n'"$(cat "$work/err")"$'\n'"expected:"$'\n'"$(printf "$3")"
}

# expect_error STATUS WORD: nothing on stdout, a message holding WORD on
# stderr.
expect_error() {
  [[ $status == "$1" ]] || fail "exit status $status, expected $1"
  [[ ! -s "$work/out" ]] || fail "stdout not empty:"$'\n'"$(cat "$work/out")"
  grep -qF -- "$2" "$work/err" ||
    fail "stderr does not mention '$2':"$'\n'"$(cat "$work/err")"
}

case $group in
  events)
    label="no file argument reads standard input"
    run $'a: 1\nb: [x, &r y, *r]\n' events
    expect 0 '+STR\n+DOC\n+MAP\n=VAL :a\n=VAL :1\n=VAL :b\n+SEQ []\n=VAL :x\n=VAL &1 :y\n=ALI *1\n-SEQ\n-MAP\n-DOC\n-STR\n' ''

    label="- reads standard input"
    run $'--- "q"\n--- !t\n...\n' events -
    expect 0 '+STR\n+DOC\n=VAL "q\n-DOC\n+DOC\n=VAL <!t> "\n-DOC\n-STR\n' ''

    label="redirected standard input"
    run_file $'- a\n-\n' events
    expect 0 '+STR\n+DOC\n+SEQ\n=VAL :a\n=VAL :\n-SEQ\n-DOC\n-STR\n' ''

    label="empty input is an empty stream"
    run '' events
    expect 0 '+STR\n-STR\n' ''
    ;;

  dump)
    label="dump writes documents back, separated by ---"
    run $'a: 1\nb: [x, &r y, *r]\n--- z\n' dump
    expect 0 'a: 1\nb: [x, &1 y, *1]\n---\nz\n' ''

    label="dump in flow style"
    run $'a: 1\nb:\n  - x\n' dump --flow
    expect 0 '{a: 1, b: [x]}\n' ''

    label="dump in block style with a wider indentation"
    run $'{a: [x, y]}\n' dump --block --indent 4 -
    expect 0 'a:\n    -   x\n    -   y\n' ''

    label="dump of an empty input"
    run '' dump
    expect 0 '' ''

    label="dump of malformed input"
    run $'a: [1\n' dump
    expect_error 1 'end of sequence flow not found'

    label="dump with a bad indentation"
    run 'a' dump --indent 1
    [[ $status == 2 ]] || fail "exit status $status, expected 2"
    ;;

  tokens)
    label="tokens from standard input"
    run 'a: 1' tokens
    expect 0 'BLOCK_MAP_START: \nKEY: \nSCALAR: a\nVALUE: \nSCALAR: 1\nBLOCK_MAP_END: \n' ''

    label="tokens with directive parameters and a named tag"
    run $'%TAG !e! tag:x,2000:\n--- !e!s \'q\'\n' tokens -
    expect 0 'DIRECTIVE: TAG !e! tag:x,2000:\nDOC_START: \nTAG: e s\nQUOTED_OR_BLOCK_SCALAR: q\n' ''

    label="tokens are not parsed"
    run $'%YAML 2.0\n*nowhere\n' tokens
    expect 0 'DIRECTIVE: YAML 2.0\nALIAS: nowhere\n' ''

    label="no tokens"
    run $'# nothing\n' tokens
    expect 0 '' ''
    ;;

  errors)
    label="parser error after the events already printed"
    run '[a, *x]' events
    expect 1 '+STR\n+DOC\n+SEQ []\n=VAL :a\n' \
      'treeloom: error at line 1, column 5: the referenced anchor is not defined\n'

    label="error in a later document"
    run $'--- a\n--- {b: \'c\' d}\n' events
    expect 1 '+STR\n+DOC\n=VAL :a\n-DOC\n+DOC\n+MAP {}\n=VAL :b\n=VAL "c\n' \
      'treeloom: error at line 2, column 13: end of map flow not found\n'

    label="directive error"
    run $'%YAML 1.2\n%YAML 1.2\n--- a\n' events
    expect 1 '+STR\n' 'treeloom: error at line 2, column 1: repeated YAML directive\n'

    label="scanner error while printing tokens"
    run 'a: ]' tokens
    expect 1 'BLOCK_MAP_START: \nKEY: \nSCALAR: a\nVALUE: \n' \
      'treeloom: error at line 1, column 4: illegal flow end\n'
    ;;

  files)
    printf 'k: [v]\n' >"$work/in.yaml"

    label="events of a file"
    run 'ignored: stdin' events "$work/in.yaml"
    expect 0 '+STR\n+DOC\n+MAP\n=VAL :k\n+SEQ []\n=VAL :v\n-SEQ\n-MAP\n-DOC\n-STR\n' ''

    label="tokens of a file"
    run 'ignored: stdin' tokens "$work/in.yaml"
    expect 0 'BLOCK_MAP_START: \nKEY: \nSCALAR: k\nVALUE: \nFLOW_SEQ_START: \nSCALAR: v\nFLOW_SEQ_END: \nBLOCK_MAP_END: \n' ''

    label="one-byte file"
    printf 'a' >"$work/one.yaml"
    run '' events "$work/one.yaml"
    expect 0 '+STR\n+DOC\n=VAL :a\n-DOC\n-STR\n' ''

    label="malformed file"
    printf '[a\n' >"$work/bad.yaml"
    run '' events "$work/bad.yaml"
    [[ $status == 1 ]] || fail "exit status $status, expected 1"
    grep -qF 'end of sequence flow not found' "$work/err" ||
      fail "stderr: $(cat "$work/err")"

    label="missing file for events"
    run 'a' events "$work/missing.yaml"
    expect_error 1 "$work/missing.yaml"

    label="missing file for tokens"
    run 'a' tokens "$work/missing.yaml"
    expect_error 1 "$work/missing.yaml"
    ;;

  usage)
    label="no command"
    run 'a' ; expect_error 2 usage
    label="unknown command"
    run 'a' parse ; expect_error 2 parse
    label="too many arguments"
    run 'a' events a.yaml b.yaml ; expect_error 2 usage
    label="file argument without command"
    run 'a' "$work" ; expect_error 2 usage
    ;;

  one_byte_stdin)
    # A one-character document is still a document when it arrives through
    # a pipe.
    label="one byte through a pipe"
    run 'a' events
    expect 0 '+STR\n+DOC\n=VAL :a\n-DOC\n-STR\n' ''
    label="one byte through a pipe, tokens"
    run '!' tokens
    expect 0 'TAG: \n' ''
    ;;

  directory)
    # A directory cannot be read as a file: that is an error, not an empty
    # stream.
    mkdir "$work/dir"
    label="directory for events"
    run '' events "$work/dir"
    expect_error 1 "$work/dir"
    label="directory for tokens"
    run '' tokens "$work/dir"
    expect_error 1 "$work/dir"
    ;;

  *)
    echo "unknown group '$group'"
    exit 2
    ;;
esac

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
