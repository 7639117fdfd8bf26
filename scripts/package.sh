#!/usr/bin/env bash
# Build the Debian package of korvel into <repo>/build and check it.
#
#   bash scripts/package.sh
#
# Prints the path of the package. Fails when lintian finds an error in it or
# the desktop entry does not validate.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$repo/scripts/deps.sh" >/dev/null
bash "$repo/scripts/build.sh" >/dev/null
# The user guide's screenshots are made afresh from the program by their test (on a
# throwaway database), so the package never carries an older screen than its program's.
log=$(bash "$repo/scripts/test.sh" -R '^test_guide_screens$' 2>&1) || {
    echo "$log" >&2
    echo "package.sh: the user guide's screenshots could not be made" >&2
    exit 1
}
rm -f "$repo"/build/korvel_*.deb
log=$(cmake --build "$repo/build" --target package 2>&1) || {
    echo "$log" >&2
    exit 1
}

debs=("$repo"/build/korvel_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || {
    echo "package.sh: no package was built" >&2
    exit 1
}
deb=${debs[0]}

desktop-file-validate "$repo/packaging/korvel.desktop"
# Lintian's tags, errors and warnings, on standard error (its note about running as
# root left out).
status=0
findings=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$findings" >&2 || true
((status == 0)) || {
    echo "package.sh: lintian found errors in $deb" >&2
    exit 1
}
echo "$deb"
