#!/usr/bin/env bash
# Every flag of "dapplewick-cli --help" has an entry in the manual page, with the same names and
# value name, and a line in the bash completion, which knows whether a value follows it; neither
# knows a flag the program does not have; and every value the completion offers is one the
# program takes.
#   cli-flags-documented.sh DAPPLEWICK-CLI MANUAL-PAGE BASH-COMPLETION
set -euo pipefail
cli=$(realpath "$1") manual=$2 completion=$(realpath "$3")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The flags as --help shows them, one a line: "-m, --mode MODE", "--beside".
help_flags() {
  "$cli" --help |
    sed -nE 's/^  (-[[:alnum:]], |    )(--[[:alnum:]][[:alnum:]-]*)( [^a-z ]+)?( .*)?$/\1\2\3/p' |
    sed -E 's/^ +//'
}

# The item tags (the line after .TP) of the manual page's OPTIONS section that name a flag, in
# the same form, without "--".
manual_flags() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual" | sed -n '/^\.TP/{n;p}' | grep '^\\fB\\-' |
    sed -E 's/\\f[BIRP]//g; s/\\-/-/g' | grep -vx -- '--' || true
}

mapfile -t flags < <(help_flags)
[ ${#flags[@]} -ge 10 ] || fail "read only ${#flags[@]} flags from $cli --help"
mapfile -t documented < <(manual_flags)

contains() {
  local wanted=$1 item
  shift
  for item in "$@"; do
    [ "$item" = "$wanted" ] && return 0
  done
  return 1
}

for flag in "${flags[@]}"; do
  contains "$flag" "${documented[@]}" ||
    fail "the manual page $manual has no entry \"$flag\" under OPTIONS"
done
for entry in "${documented[@]}"; do
  contains "$entry" "${flags[@]}" ||
    fail "the manual page documents \"$entry\", which dapplewick-cli --help does not show"
done

# What the completion offers for the words of a command line, the last being completed. It
# runs in an empty folder, so that no file or folder name is offered.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
complete_words() {
  (
    cd "$scratch"
    # shellcheck source=/dev/null
    source "$completion"
    COMP_WORDS=(dapplewick-cli "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _dapplewick_cli
    printf '%s\n' "${COMPREPLY[@]}"
  )
}

mapfile -t offered < <(complete_words -)
names=()
for flag in "${flags[@]}"; do
  read -r -a words <<<"${flag//,/}"
  value=
  for word in "${words[@]}"; do
    if [[ $word == -* ]]; then
      names+=("$word")
    else
      value=$word
    fi
  done
  for word in "${words[@]}"; do
    [[ $word == -* ]] || continue
    contains "$word" "${offered[@]}" || fail "the completion does not offer $word"
    mapfile -t after < <(complete_words "$word" -)
    if [ -n "$value" ] && contains --help "${after[@]}"; then
      fail "the completion offers flags after $word, which takes a value ($value)"
    elif [ -z "$value" ] && ! contains --help "${after[@]}"; then
      fail "the completion offers no flags after $word, which takes no value"
    fi
    if [ -n "$value" ]; then
      mapfile -t values < <(complete_words "$word" "")
      for v in "${values[@]}"; do
        [ -n "$v" ] || continue
        "$cli" "$word" "$v" --help >/dev/null 2>&1 ||
          fail "the completion offers \"$v\" after $word, which dapplewick-cli refuses"
      done
    fi
  done
done
for word in "${offered[@]}"; do
  [ "$word" = -- ] || contains "$word" "${names[@]}" ||
    fail "the completion offers $word, which dapplewick-cli --help does not show"
done

if [ "$failures" -gt 0 ]; then
  echo "A flag of dapplewick-cli belongs in $manual (OPTIONS) and in $completion."
  exit 1
fi
echo "${#flags[@]} flags of dapplewick-cli, all in the manual page and the completion"
