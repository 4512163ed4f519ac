# Sourced by the Wine launchers: a quiet Wine without install prompts, the
# loader that fits a program, and a program's output read through files.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# wine64 for an x86_64 program, the 32-bit wine for an i686 one. Once wine32
# is installed, plain wine starts every program given by a Unix path through
# the 32-bit loader, which needs a DOS drive to reach it.
wine_loader() {
  local header machine
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx1 -j $((header + 4)) -N2 "$1" | tr -d ' ')
  if [ "$machine" = 6486 ]; then echo /usr/lib/wine/wine64; else echo wine; fi
}

# Runs a command with its output through files, not pipes: Wine's services
# inherit the program's output and would hold a pipe open after it ends.
# Console output loses the carriage returns of the Windows run-time. Sets
# `printed` to whether the command wrote anything at all.
run_through_files() {
  local output errors status
  output=$(mktemp)
  errors=$(mktemp)
  "$@" >"$output" 2>"$errors"
  status=$?
  printed=no
  if [ -s "$output" ] || [ -s "$errors" ]; then printed=yes; fi
  tr -d '\r' <"$output"
  tr -d '\r' <"$errors" >&2
  rm -f "$output" "$errors"
  return $status
}

# Runs a test program of this tree, whose main records in the file
# VOLARIK_TEST_RECORD names that it started and, as it ends, its status:
#   run_test_program LOADER PROGRAM [ARGS...]
# The record is in the prefix's C: drive, which every prefix has. Sets
# `reached` to whether the program started. Wine's server kills the Unix
# process of a program that has ended if it has not gone half a second
# later, which a busy machine can take: the status the program recorded is
# its outcome then, and said on standard error.
run_test_program() {
  local record status ended
  record=$(mktemp "$WINEPREFIX/drive_c/test-record.XXXXXX")
  rm -f "$record"
  local -x VOLARIK_TEST_RECORD="C:\\${record##*/}"
  run_through_files "$@"
  status=$?
  reached=no
  if [ -e "$record" ]; then
    reached=yes
    ended=$(tr -dc 0-9 <"$record")
    if [ "$status" -eq 137 ] && [ -n "$ended" ]; then
      echo "$(basename "$2"): ended with status $ended; Wine then killed its process" >&2
      status=$ended
    fi
  fi
  rm -f "$record"
  return "$status"
}

# What made a prefix: one that wine64 alone made fails to start programs once
# wine32 is installed ("could not load kernel32.dll").
wine_kind() { if [ -x /usr/lib/wine/wine ]; then echo wine64+wine32; else echo wine64; fi; }

# Makes $WINEPREFIX anew unless this kind of Wine made it.
ensure_prefix() {
  local ready=$WINEPREFIX/.volarik-ready
  [ "$(cat "$ready" 2>/dev/null)" = "$(wine_kind)" ] && return 0
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 && wineserver -w && wine_kind >"$ready"
}
