#!/usr/bin/env bash
# bench/compare_builds.sh: proves that a change keeps the bytes of both
# programs. Two builds run on the same generated databases, and every
# output is compared byte for byte.
#
#   bench/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR [COUNT] [OUT_DIR]
#
# For example, the last commit against the working tree:
#   git worktree add --detach /tmp/old-tree HEAD
#   cmake -S /tmp/old-tree -B /tmp/old-build -DDEZURUVI_TESTS=OFF
#   cmake --build /tmp/old-build -j 8 --target dezuruvi dezuruvi-export
#   cmake -S . -B /tmp/new-build && cmake --build /tmp/new-build -j 8
#   bench/compare_builds.sh /tmp/old-build /tmp/new-build
#
# COUNT databases (3000 by default) are made by make_generated (of the new
# build, else of the old one): of every 20, 4 consistent, 5 realistic, 8
# damaged and 3 random; one in 500 is the largest kind instead. Database i
# has seed SEED_BASE + i. On each, each build runs dezuruvi in the
# database's folder with standard input from /dev/null (zelmor.ged, moved
# away after each run), and dezuruvi-export -o family.ged on the same
# folder name, without --code-page and with 437, 850, 1252 and 8859-1.
# Compared: zelmor.ged, family.ged, standard output, standard error and
# the exit status of every run. A zelmor.ged or family.ged whose runs fall
# on two days is compared without its header's date.
#
# Prints "N databases, M runs: all identical" and exits 0, or the first
# differences (kind, seed, a diff excerpt) and exits 1; the first KEEP
# differing cases stay in OUT_DIR (a new folder in /tmp by default), each
# with the database, old/ and new/, and all are listed there. A program that crashed or ran out of time is
# named too. Exit status 2: a wrong command line or a missing program.
#
# Settings, from the environment:
#   COMPARE    what to compare, of: zelmor.ged family.ged stdout stderr
#              status (all by default); COMPARE="family.ged status" where
#              a change rewords the report on purpose
#   JOBS       runs at once (8)
#   KEEP       differing cases kept whole (20; each takes up to 200 MB)
#   SEED_BASE  the first seed (0): another base gives other databases
#   TIMEOUT    seconds a run may take before it counts as hung (120)
set -u

usage() {
  echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR [COUNT] [OUT_DIR]" >&2
  exit 2
}
if [ $# -lt 2 ] || [ $# -gt 4 ]; then usage; fi
OLD=$(cd "$1" 2>/dev/null && pwd) || { echo "$0: no folder $1" >&2; exit 2; }
NEW=$(cd "$2" 2>/dev/null && pwd) || { echo "$0: no folder $2" >&2; exit 2; }
COUNT=${3:-3000}
case $COUNT in '' | *[!0-9]*) usage ;; esac
COMPARE=${COMPARE:-zelmor.ged family.ged stdout stderr status}
JOBS=${JOBS:-8}
SEED_BASE=${SEED_BASE:-0}
TIMEOUT=${TIMEOUT:-120}
KEEP=${KEEP:-20}
for what in $COMPARE; do
  case $what in
    zelmor.ged | family.ged | stdout | stderr | status) ;;
    *) echo "$0: COMPARE: '$what' is none of zelmor.ged family.ged stdout stderr status" >&2; exit 2 ;;
  esac
done
for program in "$OLD/dezuruvi" "$OLD/dezuruvi-export" "$NEW/dezuruvi" "$NEW/dezuruvi-export"; do
  [ -x "$program" ] || { echo "$0: $program is not there: build it first" >&2; exit 2; }
done
GENERATOR=$NEW/bench/make_generated
[ -x "$GENERATOR" ] || GENERATOR=$OLD/bench/make_generated
[ -x "$GENERATOR" ] || { echo "$0: neither build has bench/make_generated: build it first" >&2; exit 2; }

if [ $# -ge 4 ]; then
  OUT=$4
  mkdir -p "$OUT" || exit 2
  [ -z "$(ls -A "$OUT")" ] || { echo "$0: $OUT is not empty" >&2; exit 2; }
  OUT=$(cd "$OUT" && pwd)
else
  OUT=$(mktemp -d "${TMPDIR:-/tmp}/compare_builds.XXXXXX") || exit 2
fi
WORK=$OUT/cases
RESULTS=$OUT/results.txt
mkdir -p "$WORK" "$OUT/kept" && : >"$RESULTS"
export OLD NEW GENERATOR WORK RESULTS COMPARE SEED_BASE TIMEOUT KEEP

# One database: its kind and seed from its index, the runs of both builds,
# then the comparison. Writes one line to the results for a difference
# (DIFF), a crash or a time-out (ODD), or a generator failure (FAIL).
# shellcheck disable=SC2317  # called by the jobs that xargs starts
one_case() {
  local i=$1 kind seed dir side bin o page day_before day_after what f name place dated differing=""
  if [ $((i % 500)) -eq 99 ]; then
    kind=largest
  else
    case $((i % 20)) in
      0 | 1 | 2 | 3) kind=consistent ;;
      4 | 5 | 6 | 7 | 8) kind=realistic ;;
      17 | 18 | 19) kind=random ;;
      *) kind=damaged ;;
    esac
  fi
  seed=$((SEED_BASE + i))
  dir=$WORK/$kind-$seed
  mkdir -p "$dir/old" "$dir/new"
  if ! "$GENERATOR" "$kind" "$seed" "$dir/db" >"$dir/make_generated.txt" 2>&1; then
    echo "FAIL $kind $seed make_generated failed: $(head -c 200 "$dir/make_generated.txt")" >>"$RESULTS"
    return
  fi
  printf -v day_before '%(%F)T' -1
  for side in old new; do
    if [ "$side" = old ]; then bin=$OLD; else bin=$NEW; fi
    o=$dir/$side
    # The braces keep the shell's own word of a crash ("Segmentation
    # fault") off the screen: the status file tells it.
    { (cd "$dir/db" && exec timeout -k 5 "$TIMEOUT" "$bin/dezuruvi" </dev/null >"$o/dezuruvi.stdout" 2>"$o/dezuruvi.stderr"); } 2>/dev/null
    echo $? >"$o/dezuruvi.status"
    [ ! -e "$dir/db/zelmor.ged" ] || mv "$dir/db/zelmor.ged" "$o/dezuruvi.zelmor.ged"
    for page in auto 437 850 1252 8859-1; do
      if [ "$page" = auto ]; then set --; else set -- --code-page "$page"; fi
      { (cd "$dir" && exec timeout -k 5 "$TIMEOUT" "$bin/dezuruvi-export" "$@" -o family.ged db \
        </dev/null >"$o/export-$page.stdout" 2>"$o/export-$page.stderr"); } 2>/dev/null
      echo $? >"$o/export-$page.status"
      [ ! -e "$dir/family.ged" ] || mv "$dir/family.ged" "$o/export-$page.family.ged"
    done
  done
  printf -v day_after '%(%F)T' -1
  for f in "$dir"/old/*.status "$dir"/new/*.status; do
    read -r what <"$f"
    [ "$what" -lt 124 ] || echo "ODD $kind $seed ${f#"$dir"/}: exit status $what (124: ran out of time; 128 + N: signal N)" >>"$RESULTS"
  done
  if diff -rq "$dir/old" "$dir/new" >/dev/null; then
    rm -rf "$dir"
    return
  fi
  for what in $COMPARE; do
    for f in "$dir"/old/*."$what" "$dir"/new/*."$what"; do
      [ -e "$f" ] || continue
      name=${f##*/}
      case " $differing " in *" $name "*) continue ;; esac
      # Each file's header dates it: zelmor.ged on its fourth line, family.ged on its fifth.
      dated=
      case $what in zelmor.ged) dated=4 ;; family.ged) dated=5 ;; esac
      if [ -n "$dated" ] && [ "$day_before" != "$day_after" ] && [ -e "$dir/old/$name" ] &&
        [ -e "$dir/new/$name" ] && cmp -s <(sed "${dated}d" "$dir/old/$name") <(sed "${dated}d" "$dir/new/$name"); then
        continue
      fi
      cmp -s "$dir/old/$name" "$dir/new/$name" 2>/dev/null || differing="$differing $name"
    done
  done
  if [ -z "$differing" ]; then
    rm -rf "$dir"
  else
    echo "DIFF $kind $seed$differing" >>"$RESULTS"
    # A case is kept if it takes one of the KEEP places (mkdir is atomic).
    for ((place = 1; place <= KEEP; place++)); do
      mkdir "$WORK/../kept/$place" 2>/dev/null && return
    done
    rm -rf "$dir"
  fi
}
export -f one_case

start=$SECONDS
# shellcheck disable=SC2016  # $i is the job's own
seq 0 $((COUNT - 1)) | xargs -P "$JOBS" -n 20 bash -c 'for i; do one_case "$i"; done' one_case
elapsed=$((SECONDS - start))
rm -rf "$OUT/kept"

runs=$((COUNT * 12))
failed=$(grep -c '^FAIL' "$RESULTS")
odd=$(grep -c '^ODD' "$RESULTS")
differ=$(grep -c '^DIFF' "$RESULTS")
status=0
if [ "$failed" -gt 0 ]; then
  echo "make_generated failed on $failed databases:"
  grep '^FAIL' "$RESULTS" | head -n 5
  status=2
fi
if [ "$odd" -gt 0 ]; then
  echo "$odd runs crashed or ran out of time:"
  grep '^ODD' "$RESULTS" | sort -k2,2 -k3,3n | head -n 10 | sed 's/^ODD /  /'
fi
if [ "$differ" -eq 0 ]; then
  echo "$COUNT databases, $runs runs: all identical (compared: $COMPARE; ${elapsed}s)"
  rm -rf "$WORK"
  [ "$odd" -eq 0 ] && [ "$failed" -eq 0 ] && [ $# -lt 4 ] && rm -rf "$OUT"
  [ ! -s "$RESULTS" ] || echo "details: $RESULTS"
  exit $status
fi
echo "$COUNT databases, $runs runs: $differ databases differ (compared: $COMPARE; ${elapsed}s)"
shown=0
grep '^DIFF' "$RESULTS" | sort -k2,2 -k3,3n | while read -r _ kind seed files; do
  [ -d "$WORK/$kind-$seed" ] || continue
  shown=$((shown + 1))
  [ "$shown" -le 5 ] || break
  echo
  echo "== $kind, seed $seed (make_generated $kind $seed DIR): differs in $files"
  # shellcheck disable=SC2086  # one word a file
  set -- $files
  # A status tells most at a glance: a crash, a failure.
  for f; do case $f in *.status) set -- "$f"; break ;; esac; done
  echo "-- diff $WORK/$kind-$seed/old/$1 $WORK/$kind-$seed/new/$1"
  diff -a "$WORK/$kind-$seed/old/$1" "$WORK/$kind-$seed/new/$1" 2>&1 | head -n 12 | cut -c1-200
done
echo
echo "$(find "$WORK" -mindepth 1 -maxdepth 1 | wc -l) differing databases are kept in $WORK; all $differ are listed in $RESULTS"
exit 1
