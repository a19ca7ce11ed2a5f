#!/usr/bin/env bash
# Checks the ready-made files of a build (cmake --build BUILD --target
# package): the .tar.gz holds both programs, both manual pages and the page
# (where the build has it); the .deb installs with dpkg, both installed
# programs write the same bytes as the build's own on the sample database,
# and the package is removed again.
# Installing needs root and dpkg: without them, or when a dezuruvi package
# or one of its files is there already (left alone), it says why and ends with
# status 77 (skipped), except under CI (CI set), where it fails.
#   tests/package_check.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)

skip() {
  echo "the .deb is not installed: $1" >&2
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
}

only() {  # the one file matching a pattern
  local found=("$@")
  if [ ${#found[@]} != 1 ] || [ ! -f "${found[0]}" ]; then
    echo "expected one $1 in $build: cmake --build $build --target package" >&2
    exit 1
  fi
  echo "${found[0]}"
}
deb=$(only "$build"/dezuruvi_*.deb)
tgz=$(only "$build"/dezuruvi-*.tar.gz)

files=(bin/dezuruvi bin/dezuruvi-export share/man/man1/dezuruvi.1 share/man/man1/dezuruvi-export.1)
page=$build/web/dezuruvi.html
if [ -f "$page" ]; then files+=(share/dezuruvi/dezuruvi.html); fi
listing=$(tar -tzf "$tgz")
for file in "${files[@]}"; do
  grep -qx "[^/]*/$file" <<<"$listing" || { echo "$tgz lacks $file" >&2; exit 1; }
done
echo "$tgz holds ${files[*]}"

command -v dpkg >/dev/null || skip "dpkg is not there"
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
if [ "$(dpkg-query -W -f='${Status}' dezuruvi 2>/dev/null)" = "install ok installed" ]; then
  skip "a dezuruvi package is installed already"
fi
for file in "${files[@]}"; do
  [ ! -e "/usr/$file" ] || skip "/usr/$file is there already"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/built"
"$build/make_sample" "$work/built"
cp -r "$work/built" "$work/installed"

# Both programs in one directory: zelmor.ged, family.ged and what each
# says on standard output and standard error.
run() {
  local dezuruvi=$1 export=$2 dir=$3
  (cd "$dir" && "$dezuruvi" </dev/null >dezuruvi.out 2>dezuruvi.err)
  "$export" -o "$dir/family.ged" "$dir" >"$dir/export.out" 2>"$dir/export.err"
}
run "$build/dezuruvi" "$build/dezuruvi-export" "$work/built"

dpkg -i "$deb" >/dev/null
trap 'dpkg -r dezuruvi >/dev/null; rm -rf "$work"' EXIT
for file in "${files[@]}"; do
  [ -f "/usr/$file" ] || { echo "the .deb did not install /usr/$file" >&2; exit 1; }
done
if [ -f "$page" ]; then cmp "$page" /usr/share/dezuruvi/dezuruvi.html; fi
run /usr/bin/dezuruvi /usr/bin/dezuruvi-export "$work/installed"
for file in zelmor.ged dezuruvi.out dezuruvi.err family.ged export.out export.err; do
  cmp "$work/built/$file" "$work/installed/$file"
done

dpkg -r dezuruvi >/dev/null
trap 'rm -rf "$work"' EXIT
for file in "${files[@]}"; do
  [ ! -e "/usr/$file" ] || { echo "dpkg -r left /usr/$file" >&2; exit 1; }
done
echo "$deb installed, both programs gave the build's bytes on the sample, removed again"
