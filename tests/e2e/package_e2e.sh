#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` from the build tree, then its file list (the programs,
# the campaign, the desktop entry and icon, nothing of the build's own) and its dependencies.
source "$(dirname "$0")/lib.sh"
E2E_BUILD=${E2E_BUILD:?}

(cd "$E2E_BUILD" && cpack -G DEB -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack failed"; }
deb=$(ls "$WORK"/pkg/kova_*_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no package made"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/files"

for f in /usr/bin/kova /usr/bin/kova-check /usr/bin/kova-makedata /usr/share/applications/kova.desktop \
  /usr/share/icons/hicolor/128x128/apps/kova.png /usr/share/kova/def/lvl1.xml /usr/share/kova/textures/font.tga \
  /usr/share/kova/maps/lvl1.dmf /usr/share/kova/models/brigand.ms3d /usr/share/kova/music/; do
  grep -qxF "$f" "$WORK/files" || fail "the package lacks $f"
done
# Every file is under /usr/bin or /usr/share, and the build's stamp and logs stay out.
grep -v -e '^/$' -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/share/' "$WORK/files" && fail "files outside /usr/bin and /usr/share"
grep -e '/\.generated$' -e '/kova\.log$' "$WORK/files" && fail "the build's own files are in the package"
# The campaign whole: as many files as the generator wrote.
expected=$(cd "$E2E_DATA" && find . -type f ! -name .generated ! -name kova.log | wc -l)
packaged=$(grep -c '^/usr/share/kova/.*[^/]$' "$WORK/files")
[ "$packaged" = "$expected" ] || fail "$packaged campaign files packaged, $expected generated"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libglfw3 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libbullet3 libpugixml1v5 libfreetype6 libglu1-mesa libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = kova ] || fail "package name"
desktop-file-validate "$(dirname "$0")/../../dist/kova.desktop" || fail "the desktop entry is not valid"
echo "PASS: $(wc -l <"$WORK/files") entries; Depends: $depends"
