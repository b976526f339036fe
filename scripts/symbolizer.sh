# shellcheck shell=bash
# Sourced by the scripts that run sanitizer builds (scripts/test,
# scripts/mutate). The sanitizer runtime names the frames of its reports, and
# matches function names in suppressions, through an external symbolizer;
# without one its reports show bare addresses. Debian's llvm-14 ships it as
# llvm-symbolizer-14, llvm as llvm-symbolizer (scripts/packages.txt lists both).
#
# find_symbolizer WHO: the one ASAN_SYMBOLIZER_PATH names, else the first of
# symbolizer_names on PATH, run once on one address; on success exports
# ASAN_SYMBOLIZER_PATH and sets symbolizer to its path, else prints what WHO
# needs and returns 1.
symbolizer_names=(llvm-symbolizer llvm-symbolizer-14)
find_symbolizer() { # who
  local who="$1" path="${ASAN_SYMBOLIZER_PATH:-}" name answer names
  if [ -z "$path" ]; then
    for name in "${symbolizer_names[@]}"; do
      path="$(command -v "$name" || true)"
      [ -z "$path" ] || break
    done
  fi
  if [ -z "$path" ]; then
    printf -v names '%s, ' "${symbolizer_names[@]}"
    echo "$who needs llvm-symbolizer to read the sanitizers' reports (none of ${names%, } is on PATH): run scripts/setup" >&2
    return 1
  fi
  # The runtime feeds it addresses on standard input, one answer each.
  if ! answer="$(echo 0x0 | timeout 60 "$path" --obj="$path" 2>&1)" || [ -z "$answer" ]; then
    echo "$who needs llvm-symbolizer to read the sanitizers' reports, and $path does not run${answer:+ ($answer)}: run scripts/setup" >&2
    return 1
  fi
  export ASAN_SYMBOLIZER_PATH="$path"
  # shellcheck disable=SC2034 # read by the scripts that source this file
  symbolizer="$path"
}
