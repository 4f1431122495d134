# How a harness child ended, from the status the shell gives for it: "exit
# status N", or "signal SIGSEGV" when a signal ended it. Sourced by
# benchmarks, so that a crash is told as a crash, not as a plain failure.
#
#   child_status RC
child_status() {
  local rc=$1 name
  if ((rc > 128)); then
    name=$(kill -l $((rc - 128)) 2>/dev/null) || name=$((rc - 128))
    echo "signal SIG$name"
  else
    echo "exit status $rc"
  fi
}
