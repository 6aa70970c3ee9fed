#!/usr/bin/env bash
# Lays out the Windows program of a cross build (BUILD, by default
# build-windows) as it is installed, and packs it into the installer:
#
#   BUILD/dist/Corvane/                    corvane.exe, the DLLs it imports,
#                                          the Qt plugins, assets/
#   BUILD/dist/corvane-<version>-setup.exe the per-user installer (NSIS)
#
# The DLLs are found from the imports of the program and its plugins, and
# of every DLL found, in the Windows SDK and the MinGW-w64 runtime; the
# others are Windows' own.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
sdk=$(cache_value CORVANE_WINDOWS_SDK)
version=$(cache_value CMAKE_PROJECT_VERSION)
objdump=x86_64-w64-mingw32-objdump
strip=x86_64-w64-mingw32-strip
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
search=("$sdk/prefix/bin" "$gcc_dlls" /usr/x86_64-w64-mingw32/lib)

dist=$build/dist
app=$dist/Corvane
rm -rf "$app"
mkdir -p "$app"
cp "$build/bin/corvane.exe" "$app/"
cp -r "$build/bin/assets" "$app/assets"
# The platform, style, image-format and TLS plugins (PNG, the flags' and
# the icons' format, is part of Qt Gui; ICO is the identity icon's).
for plugin in platforms/qwindows styles/qwindowsvistastyle imageformats/qico tls/qschannelbackend; do
    mkdir -p "$app/$(dirname "$plugin")"
    cp "$sdk/prefix/plugins/$plugin.dll" "$app/$plugin.dll"
done

# The DLLs imported, and theirs in turn.
queue=("$app/corvane.exe" "$app"/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
    binary=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r name; do
        [ -e "$app/$name" ] && continue
        found=
        for dir in "${search[@]}"; do
            found=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit)
            [ -n "$found" ] && break
        done
        [ -n "$found" ] || continue # one of Windows' own
        cp "$found" "$app/$name"
        queue+=("$app/$name")
    done < <("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
find "$app" -iname '*.exe' -o -iname '*.dll' | xargs "$strip" --strip-unneeded

# What uninstalling deletes: the files, then the folders from the deepest.
files=$dist/files.nsh
(
    cd "$app"
    find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2- \
        | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
) >"$files"

makensis -V2 -DVERSION="$version" -DAPP_DIR="$(realpath "$app")" -DFILES="$(realpath "$files")" \
    -DICON="$(realpath "$build/desktop/corvane.ico")" \
    -DOUT_FILE="$(realpath "$dist")/corvane-$version-setup.exe" \
    tools/windows/installer.nsi
echo "windows: $app ($(du -sh "$app" | cut -f1)), $dist/corvane-$version-setup.exe ($(du -h "$dist/corvane-$version-setup.exe" | cut -f1))"
