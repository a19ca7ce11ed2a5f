#!/bin/sh
# bench/against.sh [COMMIT [ROUNDS]]
# Measures both programs of this work tree beside those of an older commit
# (HEAD by default), on the largest database the format allows, and tells
# whether this tree holds its targets: on one, two and all processors no
# more than 5% slower than the older build, and no more peak memory.
#
#   bench/against.sh 73cd9d8        # this tree against commit 73cd9d8
#   bench/against.sh HEAD~3 31      # against HEAD~3, in 31 rounds
#
# The commit is checked out with `git worktree add` into a temporary
# folder; it and this tree (with its uncommitted changes) are built in
# Release, each in a build folder of its own there; bench/make_large makes
# the database and bench/measure --against runs both builds interleaved,
# 21 rounds unless ROUNDS is given. Everything is removed at the end. The
# exit status is measure's: 0 when the targets hold, 1 when one is missed.
set -eu

commit=${1:-HEAD}
rounds=${2:-21}
tree=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/dezuruvi-against.XXXXXX")

clean_up() {
  git -C "$tree" worktree remove --force "$work/old" 2>/dev/null || git -C "$tree" worktree prune
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

git -C "$tree" worktree add --detach --quiet "$work/old" "$commit"
echo "Building $commit ($(git -C "$work/old" log -1 --format=%h)) as the old build, this tree as the new" >&2
for side in old new; do
  source=$work/old
  [ "$side" = new ] && source=$tree
  cmake -S "$source" -B "$work/$side-build" -DCMAKE_BUILD_TYPE=Release -DDEZURUVI_TESTS=OFF >/dev/null
  cmake --build "$work/$side-build" -j 8 --target dezuruvi dezuruvi-export >/dev/null
done
cmake --build "$work/new-build" -j 8 --target make_large measure >/dev/null

mkdir "$work/large"
"$work/new-build/bench/make_large" "$work/large"
"$work/new-build/bench/measure" "$work/new-build/dezuruvi" "$work/new-build/dezuruvi-export" \
  "$work/large" "$rounds" --against "$work/old-build/dezuruvi" "$work/old-build/dezuruvi-export"
