#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there.
#   install_test.sh BUILD_DIR SCRATCH_PREFIX
set -euo pipefail
build=$1 prefix=$2
fail() { echo "install test: FAILED: $*" >&2; exit 1; }
rm -rf "$prefix"
# Installed as the component itself, so the manifest is install_manifest_Unspecified.txt and the
# install_manifest.txt that `make uninstall` reads stays as `make install` left it.
cmake --install "$build" --component Unspecified --prefix "$prefix" >/dev/null

id=com.brenhold.veldrin
for f in bin/veldrin libexec/veldrin/veldrin libexec/veldrin/veldrin-window.so \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/{32x32,128x128,256x256}/apps/$id.png \
         share/man/man6/veldrin.6.gz share/doc/veldrin/copyright share/doc/veldrin/changelog.gz; do
  [ -e "$prefix/$f" ] || fail "$f is missing"
done
[ -L "$prefix/bin/veldrin" ] || fail "bin/veldrin is not a link"
[ "$(readlink -f "$prefix/bin/veldrin")" = "$(readlink -f "$prefix/libexec/veldrin/veldrin")" ] ||
  fail "bin/veldrin does not lead to the program"
[ -x "$prefix/libexec/veldrin/veldrin" ] || fail "the program is not executable"

# The entry starts the installed command, by its full path outside /usr.
grep -qx "Exec=$prefix/bin/veldrin" "$prefix/share/applications/$id.desktop" ||
  fail "the entry does not name $prefix/bin/veldrin"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the entry names another icon"
# Each icon is a PNG of its size: the signature, then width and height in the header.
for s in 32 128 256; do
  png=$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = "$(printf '%08x%08x' "$s" "$s")" ] ||
    fail "$png is not ${s}x${s}"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
else
  echo "install test: desktop-file-validate is not installed; entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"
else
  echo "install test: appstreamcli is not installed; metainfo not validated"
fi

# The installed command answers without a window.
home=$prefix/home
mkdir -p "$home"
reply=$(HOME=$home XDG_DATA_HOME=$home/data "$prefix/bin/veldrin" --command session_history) ||
  fail "veldrin --command session_history failed"
[ "$reply" = "[]" ] || fail "session_history answered $reply"
rm -rf "$prefix"
echo "install test: passed"
