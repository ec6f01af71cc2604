# Shared by the install tests: scratch directory, failure reporting, job checks.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A scratch directory removed when the script ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# check_job FILE: a complete job, as the printer must receive it.
check_job() {
  local job=$1
  [[ -s $job ]] || fail "$job is empty"
  [[ $(head -c 16 "$job") == $'%!PS-Adobe-3.0\r' ]] || fail "$job does not start with %!PS-Adobe-3.0 CR LF"
  [[ $(tail -c 9 "$job" | od -An -c | tr -s ' ') == ' s h o w i t \r \n 004' ]] ||
    fail "$job does not end with showit CR LF and the byte 0x04"
  grep -aq $'^%%BoundingBox: 0 0 306 198\r$' "$job" || fail "$job has not the sample's bounding box"
}

# run_in DIR STDOUT BINARY ARGS...: runs BINARY in DIR with standard output to STDOUT and
# standard error to STDOUT.err; prints the exit status.
run_in() {
  local dir=$1 out=$2
  shift 2
  local status=0
  (cd "$dir" && env -u MONOPS "$@" >"$out" 2>"$out.err") || status=$?
  echo "$status"
}

# expect_job DIR BINARY REFERENCE: BINARY converts the sample copied into DIR (the name is
# relative: an argument starting with "/" is an option) and writes exactly REFERENCE.
expect_job() {
  local dir=$1 binary=$2 reference=$3
  cp "$sample" "$dir/text_r300.pcx"
  local status
  status=$(run_in "$dir" "$dir/job.ps" "$binary" text_r300)
  [[ $status == 0 ]] || fail "$binary exited with $status: $(cat "$dir/job.ps.err")"
  [[ ! -s $dir/job.ps.err ]] || fail "$binary wrote to standard error: $(cat "$dir/job.ps.err")"
  check_job "$dir/job.ps"
  cmp "$reference" "$dir/job.ps" || fail "$binary's job differs from the build tree's"
}

# reference_job FILE: the job the build tree's binary writes for the sample, from a directory
# without a prolog of its own, checked and kept in FILE.
reference_job() {
  local job=$1 dir
  dir=$(mktemp -d "$scratch/reference.XXXXXX")
  cp "$sample" "$dir/text_r300.pcx"
  local status
  status=$(run_in "$dir" "$job" "$built_binary" text_r300)
  [[ $status == 0 ]] || fail "the build tree's binary exited with $status"
  check_job "$job"
}

# expect_module DIR REFERENCE: the Python module in DIR (MONOPS_PYTHON_INTERPRETER's, found
# there through PYTHONPATH alone, with its stubs beside it) imports and writes exactly
# REFERENCE for the sample. A sanitizer build's module has the sanitizers' runtime
# (MONOPS_PYTHON_PRELOAD) loaded into the interpreter, which is not built with it.
expect_module() {
  local dir=$1 reference=$2
  [[ -f $dir/monops.pyi ]] || fail "no monops.pyi beside the module in $dir"
  local preload=()
  [[ -z ${MONOPS_PYTHON_PRELOAD:-} ]] ||
    preload=(LD_PRELOAD="$MONOPS_PYTHON_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0")
  (cd "$scratch" && env -u MONOPS "${preload[@]}" PYTHONPATH="$dir" "$MONOPS_PYTHON_INTERPRETER" -c '
import sys, monops
assert monops.__file__.startswith(sys.argv[1]), monops.__file__
sys.stdout.buffer.write(monops.postscript(sys.argv[2]))' "$dir" "$sample" >"$scratch/module.ps") ||
    fail "the module in $dir does not convert the sample"
  cmp "$reference" "$scratch/module.ps" || fail "the module's job differs from the build tree's"
}
