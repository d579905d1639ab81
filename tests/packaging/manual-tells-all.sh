#!/usr/bin/env bash
# The manual page of dapplewick-cli says everything --help says and more: every example of
# --help, every exit status (128 + N too), and every environment variable the programs read
# (each DW_ name in the sources) under ENVIRONMENT.
#   manual-tells-all.sh DAPPLEWICK-CLI MANUAL-PAGE SOURCE-FOLDER
set -euo pipefail
cli=$1 manual=$2 sources=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The manual page as plain text: no font changes, no escaped dashes.
plain() {
  sed -n "/^\\.SH $1/,/^\\.SH /p" "$manual" | sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/\\\(..//g'
}

while IFS= read -r example; do
  plain EXAMPLES | grep -Fq -- "$example" || fail "the manual page lacks the example: $example"
done < <("$cli" --help | sed -n '/^Examples:/,$p' | sed -n 's/^  \(dapplewick-cli .*\|find .*\)$/\1/p')

statuses=$(plain "EXIT STATUS")
for status in 0 1 2 128; do
  grep -Eq "^\.B[I]? $status\b" <<<"$statuses" || fail "EXIT STATUS says nothing of $status"
done

environment=$(plain ENVIRONMENT)
mapfile -t variables < <(grep -rhoE '"DW_[A-Z0-9_]+"' "$sources" | tr -d '"' | sort -u)
[ ${#variables[@]} -ge 5 ] || fail "found only ${#variables[@]} DW_ variables in $sources"
for variable in "${variables[@]}"; do
  grep -qw -- "$variable" <<<"$environment" ||
    fail "ENVIRONMENT in $manual does not tell $variable, which the programs read"
done

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "the manual page has every example of --help, every exit status and all" \
  "${#variables[@]} environment variables"
