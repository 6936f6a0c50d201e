#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeps the README's code in step with the compiled examples: every code
# block that follows a line "<!-- snippet: FILE#NAME -->" must be, line for
# line, the region of examples/FILE between the comments "// [NAME]",
# without the region's own indentation.
#
#   readme_snippets.sh README EXAMPLES_DIR
set -u
readme=$1
examples=$2
failures=0
count=0

# region FILE NAME: the lines between the two "// [NAME]" markers, less the
# indentation of the first marker.
region() {
  awk -v name="// [$2]" '
    index($0, name) {
      if (inside) exit
      inside = 1
      match($0, /^ */)
      indent = RLENGTH
      next
    }
    # Lines that start further left (the text of a raw string) stay whole.
    inside {
      if (substr($0, 1, indent) ~ /^ *$/) print substr($0, indent + 1)
      else print
    }
  ' "$examples/$1"
}

while IFS= read -r marker; do
  target=${marker#*snippet: }
  target=${target% -->}
  file=${target%%#*}
  name=${target#*#}
  count=$((count + 1))
  if [[ ! -f $examples/$file ]] || ! grep -qF "// [$name]" "$examples/$file"; then
    echo "FAIL: $target: no such region"
    failures=$((failures + 1))
    continue
  fi
  # The code block after the marker.
  block=$(awk -v marker="$marker" '
    $0 == marker { found = 1; next }
    found && !open && /^```/ { open = 1; next }
    open && /^```/ { exit }
    open { print }
  ' "$readme")
  if [[ "$block" != "$(region "$file" "$name")" ]]; then
    echo "FAIL: the README's block for $target differs from the example:"
    diff <(printf '%s\n' "$block") <(region "$file" "$name")
    failures=$((failures + 1))
  fi
done < <(grep -E '^<!-- snippet: [^ ]+#[^ ]+ -->$' "$readme")

if ((count == 0)); then
  echo "FAIL: no snippets found in $readme"
  exit 1
fi
if ((failures > 0)); then
  echo "$failures of $count snippet(s) differ"
  exit 1
fi
echo "all $count snippets match"
