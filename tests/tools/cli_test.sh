#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the treeloom program: output, standard error and exit status for
# small inline inputs.
#
#   cli_test.sh PROGRAM GROUP
#
# GROUP is one of: events dump tokens errors files usage one_byte_stdin
# directory check json json_errors help.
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

# expect_text STATUS STDOUT STDERR: as expect, with STDOUT and STDERR taken
# as they are (write them as $'...'), for outputs full of backslashes.
expect_text() {
  [[ $status == "$1" ]] || fail "exit status $status, expected $1"
  [[ "$(cat "$work/out"; echo x)" == "$2x" ]] ||
    fail "stdout:"$'\n'"$(cat "$work/out")"$'\n'"expected:"$'\n'"$2"
  [[ "$(cat "$work/err"; echo x)" == "$3x" ]] ||
    fail "stderr:"$'\n'"$(cat "$work/err")"$'\n'"expected:"$'\n'"$3"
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
    expect 0 '+STR\n+DOC\n=VAL "q\n-DOC\n+DOC\n=VAL <!t> :\n-DOC\n-STR\n' ''

    label="redirected standard input"
    run_file $'- a\n-\n' events
    expect 0 '+STR\n+DOC\n+SEQ\n=VAL :a\n=VAL :\n-SEQ\n-DOC\n-STR\n' ''

    label="empty input is an empty stream"
    run '' events
    expect 0 '+STR\n-STR\n' ''
    ;;

  dump)
    label="dump writes documents back with their markers"
    run $'a: 1\nb: [x, &r y, *r]\n--- z\n' dump
    expect 0 'a: 1\nb: [x, &r y, *r]\n--- z\n' ''

    label="dump adds the markers a stream needs"
    run $'%YAML 1.2\n---\na: 1\n...\nb: 2\n---\nc: 3\n' dump
    expect 0 '%%YAML 1.2\n---\na: 1\n...\nb: 2\n---\nc: 3\n' ''

    label="dump keeps comments, styles and indentation"
    run $'# head\na: \'q\'  # note\nb:\n- |\n  text\n' dump
    expect 0 "# head\na: 'q'  # note\nb:\n- |\n  text\n" ''

    label="dump --reformat writes the writer's own layout"
    run $'# head\na: 1\nb: [x, &r y, *r]\nc:\n- \'q\'\n--- z\n' dump --reformat
    expect 0 'a: 1\nb: [x, &1 y, *1]\nc:\n  - q\n---\nz\n' ''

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
      '<stdin>:1:5: the referenced anchor is not defined\n[a, *x]\n    ^\n'

    label="error in a later document"
    run $'--- a\n--- {b: \'c\' d}\n' events
    expect 1 '+STR\n+DOC\n=VAL :a\n-DOC\n+DOC\n+MAP {}\n=VAL :b\n=VAL \047c\n' \
      "<stdin>:2:13: end of map flow not found\n--- {b: 'c' d}\n            ^\n"

    label="directive error"
    run $'%YAML 1.2\n%YAML 1.2\n--- a\n' events
    expect 1 '+STR\n' '<stdin>:2:1: repeated YAML directive\n%%YAML 1.2\n^\n'

    label="scanner error while printing tokens"
    run 'a: ]' tokens
    expect 1 'BLOCK_MAP_START: \nKEY: \nSCALAR: a\nVALUE: \n' \
      '<stdin>:1:4: illegal flow end\na: ]\n   ^\n'

    label="a long line is quoted around the column, cut where it is cut"
    run "[$(printf 'a, %.0s' {1..30})b]]" check -
    expect 1 '' \
      "<stdin>:1:94: illegal flow end\n..., a, a, a, a, a, a, a, a, a, a, a, a, b]]\n$(printf '%43s')^\n"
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

    # Inputs and outputs many times the size of the program's buffers, from
    # a file and through a pipe, arrive whole and in order.
    label="large file and large output"
    seq 1 100000 | sed 's/^/- /' >"$work/big.yaml"
    "$program" events "$work/big.yaml" >"$work/out" 2>"$work/err"
    status=$?
    { echo '+STR'; echo '+DOC'; echo '+SEQ'; seq 1 100000 | sed 's/^/=VAL :/'
      echo '-SEQ'; echo '-DOC'; echo '-STR'; } >"$work/want"
    [[ $status == 0 ]] || fail "exit status $status"
    cmp -s "$work/out" "$work/want" || fail "the events differ"
    label="large input through a pipe"
    "$program" events <"$work/big.yaml" | cmp -s - "$work/want" ||
      fail "the events differ"

    label="output that cannot be written"
    if [[ -w /dev/full ]]; then
      "$program" events "$work/big.yaml" >/dev/full 2>"$work/err"
      status=$?
      [[ $status == 1 ]] || fail "exit status $status, expected 1"
      grep -qF 'cannot write' "$work/err" ||
        fail "stderr: $(cat "$work/err")"
    fi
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

  check)
    cd "$work" || exit 1
    printf 'a: 1\n--- [b, {c: d}]\n' >good.yaml
    printf -- '- x\n--- {a: ]\n' >bad.yaml
    printf '\xc3\xa9: [b, ]]\n' >wide.yaml

    label="valid files print nothing"
    run 'ignored' check good.yaml good.yaml
    expect 0 '' ''

    label="every file is checked; each error names its file"
    run '' check bad.yaml good.yaml missing.yaml wide.yaml
    expect 1 '' \
      "bad.yaml:2:9: illegal flow end\n--- {a: ]\n        ^\ntreeloom: cannot open 'missing.yaml': No such file or directory\nwide.yaml:1:10: illegal flow end\n\xc3\xa9: [b, ]]\n        ^\n"

    label="standard input is called <stdin>"
    run $'k: v\nl: [1, 2' check -
    expect 1 '' '<stdin>:2:1: end of sequence flow not found\nl: [1, 2\n^\n'

    label="a tab stays a tab under the caret; control characters print as ?"
    run $'- [a,\tb]]\n' check -
    expect 1 '' '<stdin>:1:9: illegal flow end\n- [a,\tb]]\n     \t  ^\n'
    run $'a: "x\x01" ]' check -
    expect 1 '' '<stdin>:1:6: a control character cannot stand in YAML text (U+0001)\na: "x?" ]\n     ^\n'

    label="a lone CR ends a line, as it does for the reader"
    run $'a: 1\rb: ]\r' check -
    expect 1 '' '<stdin>:2:4: illegal flow end\nb: ]\n   ^\n'
    run $'a: 1\r\r\nb: ]' check -
    expect 1 '' '<stdin>:3:4: illegal flow end\nb: ]\n   ^\n'

    label="a line ending in CR LF prints without the CR"
    run $'a: 1\r\nb: ]\r\n' check -
    expect 1 '' '<stdin>:2:4: illegal flow end\nb: ]\n   ^\n'

    label="UTF-16 input is quoted in UTF-8"
    printf '\xff\xfea\x00:\x00 \x00]\x00' >utf16.yaml
    run '' check utf16.yaml
    expect 1 '' 'utf16.yaml:1:4: illegal flow end\na: ]\n   ^\n'

    label="bytes that only look like UTF-16 or UTF-32 are quoted as UTF-8, as they were read"
    printf '\x00\xff\n: ]\n' >not16.yaml
    run '' check not16.yaml
    expect 1 '' 'not16.yaml:1:1: a control character cannot stand in YAML text (U+0000)\n?\xff\n^\n'
    printf '\xfe\x00\x00\x00\n: ]\n' >not32.yaml
    run '' check not32.yaml
    expect 1 '' 'not32.yaml:1:2: a control character cannot stand in YAML text (U+0000)\n\xfe???\n ^\n'

    label="the caret counts U+0004 of UTF-16 input as the reader does, as U+FFFD"
    printf '\xff\xfea\x00\x04\x00:\x00 \x00]\x00' >control16.yaml
    run '' check control16.yaml
    expect 1 '' 'control16.yaml:1:2: a control character cannot stand in YAML text (U+0004)\na\xef\xbf\xbd: ]\n ^\n'

    label="an error at the end of the input"
    run '[a, b' check -
    expect 1 '' '<stdin>:1:1: end of sequence flow not found\n[a, b\n^\n'

    label="--strict refuses the leniencies and duplicate keys"
    printf 'k: "a\nb"\n' >lenient.yaml
    printf 'a: 1\nb: 2\na: 3\n' >twice.yaml
    run '' check lenient.yaml twice.yaml
    expect 0 '' ''
    run '' check --strict lenient.yaml twice.yaml good.yaml
    expect 1 '' \
      'lenient.yaml:2:1: line indented less than the node it continues requires\nb"\n^\ntwice.yaml:3:1: duplicate key; the first is at line 1, column 1\na: 3\n^\n'

    label="check needs a file"
    run 'a' check
    expect_error 2 usage
    ;;

  json)
    label="one document per line"
    run $'a: 1\nb: [x, "y"]\n--- z\n---\n' json
    expect_text 0 $'{"a":1,"b":["x","y"]}\n"z"\nnull\n' ''

    label="--pretty"
    run $'a: 1\nb: [x, {}]\nc: {d: []}\n--- [k]\n' json --pretty
    expect_text 0 $'{\n  "a": 1,\n  "b": [\n    "x",\n    {}\n  ],\n  "c": {\n    "d": []\n  }\n}\n[\n  "k"\n]\n' ''

    label="core schema scalars"
    run '[~, null, Null, NULL, !!null , true, True, TRUE, false, False, FALSE, tRUE, 0, -0, +7, 007, 0o17, 0x1F, 0xff, 0o, 0x, 1.5, +1.50, -.5, 1., 1e3, 2.5E-07, .inf, -.inf, .NaN, 1e, 1_000, 0b1, 12:30]' json
    expect_text 0 $'[null,null,null,null,null,true,true,true,false,false,false,"tRUE",0,-0,7,7,15,31,255,"0o","0x",1.5,1.50,-0.5,1.0,1e3,2.5E-07,".inf","-.inf",".NaN","1e","1_000","0b1","12:30"]\n' ''

    label="integers of any size stay exact"
    run '[123456789012345678901234567890, -18446744073709551616, 0xFFFFFFFFFFFFFFFFFFFF, 0o1000000000000000000000000]' json
    expect_text 0 $'[123456789012345678901234567890,-18446744073709551616,1208925819614629174706175,4722366482869645213696]\n' ''

    label="quoted, block and tagged scalars"
    run $'- "1"\n- \'true\'\n- |\n  3\n- !!str 4\n- !!int 5\n- !!int x\n- !!float 6\n- !!bool yes\n- !!null ~\n- !local 7\n- ! 8\n' json
    expect_text 0 $'["1","true","3\\n","4",5,"x",6,"yes",null,"7","8"]\n' ''

    label="a null spelling with a string tag is that text"
    run $'- !!str null\n- !!str ~\n- !!str\n- ! null\n- null\n' json
    expect_text 0 $'["null","~","","null",null]\n' ''

    label="string escapes"
    run $'["a\\"b\\\\c/", "\\t\\n\\r\\b\\f\\x01\\x1f\\x7f", "\\u00e9\\u2028\\U0001F600"]' json
    expect_text 0 $'["a\\"b\\\\c/","\\t\\n\\r\\b\\f\\u0001\\u001f\x7f","\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80"]\n' ''

    label="keys are the text of scalars"
    run $'1: a\ntrue: b\n~: c\n"q": d\n0x10: e\n? !!str\n: f\n' json
    expect_text 0 $'{"1":"a","true":"b","null":"c","q":"d","0x10":"e","":"f"}\n' ''

    label="aliases are expanded"
    run $'a: &x {k: [1, &y two]}\nb: *x\nc: [*y, *y]\n*y : 3\n' json
    expect_text 0 $'{"a":{"k":[1,"two"]},"b":{"k":[1,"two"]},"c":["two","two"],"two":3}\n' ''

    label="a file argument"
    printf -- '- 1\n' >"$work/in.yaml"
    run 'ignored' json "$work/in.yaml"
    expect_text 0 $'[1]\n' ''

    label="empty input, no documents"
    run '' json
    expect 0 '' ''
    ;;

  json_errors)
    cd "$work" || exit 1

    label="a collection as key: the documents before it are written"
    run $'- 1\n--- {[a]: 1}\n' json
    expect 1 '[1]\n' \
      '<stdin>:2:6: a map key must be a scalar to become a JSON object key\n--- {[a]: 1}\n     ^\n'

    label="an alias of a collection as key"
    printf '[&s [a], {*s : 1}]' >key.yaml
    run '' json key.yaml
    expect 1 '' \
      'key.yaml:1:11: a map key must be a scalar to become a JSON object key\n[&s [a], {*s : 1}]\n          ^\n'

    label="a block map as key"
    run $'? a: 1\n: v\n' json --pretty
    expect 1 '' \
      '<stdin>:1:3: a map key must be a scalar to become a JSON object key\n? a: 1\n  ^\n'

    label="an unclosed flow collection is reported as such"
    run '[1, 2' json
    expect 1 '' '<stdin>:1:1: end of sequence flow not found\n[1, 2\n^\n'
    run $'a: {b: [1,\n  2' json
    expect 1 '' '<stdin>:2:1: end of sequence flow not found\n  2\n^\n'

    label="an alias inside the collection it names"
    run $'x: &m {a: [*m]}\n' json
    expect 1 '' \
      '<stdin>:1:12: an alias inside the collection it names has no JSON form\nx: &m {a: [*m]}\n           ^\n'

    label="aliases that expand exponentially"
    {
      printf 'a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n'
      prev=a
      for level in b c d e f g h i j; do
        printf '%s: &%s [*%s, *%s, *%s, *%s, *%s, *%s, *%s, *%s, *%s]\n' \
          $level $level $prev $prev $prev $prev $prev $prev $prev $prev $prev
        prev=$level
      done
    } >laughs.yaml
    run '' json laughs.yaml
    expect 1 '' \
      'laughs.yaml:8:12: the aliases of this document expand to more than 64 MiB\nh: &h [*g, *g, *g, *g, *g, *g, *g, *g, *g]\n           ^\n'

    label="many aliases of a small value are fine"
    run "$(printf 'a: &a [x]\nb: ['; for _ in $(seq 1000); do printf '*a, '; done; printf '*a]\n')" json
    [[ $status == 0 ]] || fail "exit status $status, expected 0"
    [[ $(grep -o '\["x"\]' "$work/out" | wc -l) == 1002 ]] ||
      fail "expected 1002 copies of [\"x\"]"

    label="malformed input"
    run $'a: [1\n' json
    expect 1 '' '<stdin>:2:1: end of sequence flow not found\n\n^\n'

    label="invalid UTF-8 in a scalar"
    run $'"a\xffb"' json
    expect_text 0 $'"a\\ufffdb"\n' ''
    ;;

  help)
    label="treeloom --help names every command"
    for flag in --help -h; do
      run '' "$flag"
      [[ $status == 0 && ! -s $work/err ]] || fail "$flag: status $status"
      for command in check json dump events tokens; do
        grep -q "^  $command " "$work/out" || fail "$flag does not describe $command"
      done
    done

    label="treeloom --version prints the program's version"
    run '' --version
    [[ $status == 0 && ! -s $work/err ]] || fail "--version: status $status"
    [[ $(cat "$work/out") =~ ^treeloom\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
      fail "--version: $(cat "$work/out")"

    label="COMMAND --help describes the command and each of its options"
    for usage in "check" "json --pretty" "dump --indent --flow --block --reformat" \
                "events" "tokens"; do
      read -r command options <<<"$usage"
      run 'x' "$command" --help
      [[ $status == 0 && ! -s $work/err ]] || fail "$command --help: status $status"
      [[ $(head -n 1 "$work/out") == "usage: treeloom $command"* ]] ||
        fail "$command --help: $(head -n 1 "$work/out")"
      for option in $options --help; do
        grep -qe "^  .*$option" "$work/out" ||
          fail "$command --help does not describe $option"
      done
    done

    label="an unknown option is a usage error"
    for command in check json dump events tokens; do
      run 'x' "$command" --nope
      expect 2 '' "treeloom: unknown option '--nope' for $command\nusage: $(
        "$program" "$command" --help | head -n 1 | sed 's/^usage: //')\nRun 'treeloom $command --help' for details.\n"
    done

    label="an option of another command is unknown"
    run 'x' events --pretty
    expect_error 2 "unknown option '--pretty' for events"
    run 'x' json --flow
    expect_error 2 "unknown option '--flow' for json"

    label="an unknown option before the command"
    run 'x' --nope
    expect_error 2 "unknown command '--nope'"

    label="-- ends the options"
    printf 'v\n' >"$work/-x.yaml"
    (cd "$work" && "$program" json -- -x.yaml >out 2>err)
    status=$?
    expect_text 0 $'"v"\n' ''

    label="operands and option values"
    run 'x' json a.yaml b.yaml
    expect_error 2 "json takes at most one FILE"
    run 'x' dump --indent
    expect_error 2 "--indent needs a value"
    run 'x' dump --indent 10
    expect_error 2 "--indent takes 2 to 9"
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
