#!/usr/bin/env bash
# Builds the Windows libraries that Corvane links, from Debian's source
# packages, with the MinGW-w64 cross compilers, into a cache folder outside
# the clone:
#
#   ${XDG_CACHE_HOME:-~/.cache}/corvane/windows-sdk/<key>/
#       prefix/          Qt (Core, Gui, Widgets, Network, Test; shared), libcurl
#                        (Schannel), simdjson, cpp-httplib and nlohmann/json
#       mingw-w64.cmake  the toolchain file that the SDK's Qt refers to
#       complete         written last: the SDK is whole
#
# The key is made of the source packages' versions, the compilers' and this
# script's configure options, so a second run finds the SDK and takes
# seconds; a change to any of them builds a new one beside the old.
# Prints the SDK's folder as its last line.
#
# Expects the build packages to be there (tools/windows/build.sh installs
# them). Adds deb-src entries to apt's sources when there are none.
# CORVANE_JOBS sets the parallel jobs (default: all cores in CI, at most 8
# elsewhere, as the machine may be shared).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=common.sh
source "$here/common.sh"
jobs=$(corvane_jobs)

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

log() { printf 'windows-sdk: %s\n' "$*" >&2; }

# The source package and version of the installed package, as NAME=VERSION:
# the SDK is built from the sources of the very versions installed for the
# build machine (the host Qt must match the Windows Qt exactly).
source_of() {
    dpkg-query -W -f='${source:Package}=${source:Version}' "$1"
}

# --- configure options (part of the key) ----------------------------------

qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    # Core, Gui, Widgets, Network and Test; nothing else of qtbase.
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
    -DFEATURE_dynamicgl=OFF -DFEATURE_testlib_selfcover=OFF
    # Debian's tarball lacks the tablet (Wintab) headers.
    -DFEATURE_tabletevent=OFF
    # Of those modules, only what the program and its tests use. Plugins: the
    # windows and offscreen platforms, the Vista style, ICO (PNG is part of
    # Qt Gui), the Schannel TLS back end; not the Direct2D platform (a second
    # copy of the windows one: direct2d1_1; Qt Gui keeps its DirectWrite font
    # engines), JPEG, GIF nor the TUIO touch input.
    -DFEATURE_direct2d1_1=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_tuiotouch=OFF
    # No document formats but HTML and CSS (rich-text labels, style sheets):
    # no ODF, Markdown or PDF writers, no pictures or movies.
    -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_pdf=OFF -DFEATURE_picture=OFF -DFEATURE_movie=OFF
    # No MIME database, file system model, undo framework or item model tester.
    -DFEATURE_mimetype=OFF -DFEATURE_filesystemmodel=OFF -DFEATURE_undocommand=OFF
    -DFEATURE_itemmodeltester=OFF
    # Widgets the program never shows: MDI, calendars and date editors,
    # dials, LCD numbers, key sequence editors, the colour, file, font,
    # progress and error dialogs, wizards, splash screens, column views,
    # mappers, text browsers, font combo boxes, command links, syntax
    # highlighting. (Main windows, tool bars and input dialogs stay: Qt
    # Widgets 6.4 and its Vista style do not build without them.)
    -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF
    -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_keysequenceedit=OFF
    -DFEATURE_colordialog=OFF -DFEATURE_filedialog=OFF -DFEATURE_fontdialog=OFF
    -DFEATURE_errormessage=OFF -DFEATURE_progressdialog=OFF
    -DFEATURE_wizard=OFF -DFEATURE_splashscreen=OFF -DFEATURE_columnview=OFF
    -DFEATURE_datawidgetmapper=OFF -DFEATURE_textbrowser=OFF -DFEATURE_fontcombobox=OFF
    -DFEATURE_commandlinkbutton=OFF -DFEATURE_syntaxhighlighter=OFF
    # Local sockets, yes (the single instance), and TLS; no HTTP in Qt
    # (libcurl does the program's), no disk cache, DNS lookups or public
    # suffix list.
    -DFEATURE_http=OFF -DFEATURE_networkdiskcache=OFF -DFEATURE_dnslookup=OFF
    -DFEATURE_topleveldomain=OFF
    # The zlib of MinGW-w64, which libcurl links as well; Qt's own copies of
    # the image, font and text libraries.
    -DFEATURE_system_zlib=ON -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
curl_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON
    -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
    -DCURL_DISABLE_LDAP=ON -DENABLE_UNIX_SOCKETS=OFF
    # The program asks for http and https alone (api/http.cpp).
    -DHTTP_ONLY=ON
)
simdjson_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=ON
)

sources=(
    "$(source_of qt6-base-dev)"
    "$(source_of libcurl4-openssl-dev)"
    "$(source_of libsimdjson-dev)"
    "$(source_of libcpp-httplib-dev)"
)
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)

key_text=$(
    printf '%s\n' "${sources[@]}" "nlohmann-json3-dev=$json_version"
    dpkg-query -W -f='${Package}=${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
    printf '%s\n' "${qt_options[@]}" -- "${curl_options[@]}" -- "${simdjson_options[@]}"
    cat "$here/mingw-w64.cmake" "$here/cpp-httplib.pc.in"
)
version_of() { # NAME=VERSION -> upstream version
    local v=${1#*=}
    v=${v#*:}
    v=${v%-*}
    echo "${v%%+*}"
}
key="qt-$(version_of "${sources[0]}")-curl-$(version_of "${sources[1]}")-simdjson-$(version_of "${sources[2]}")"
key+="-$(printf '%s' "$key_text" | sha256sum | cut -c1-12)"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/windows-sdk
sdk=$cache/$key
prefix=$sdk/prefix
if [ -f "$sdk/complete" ]; then
    log "found $sdk"
    echo "$sdk"
    exit 0
fi

# --- sources ----------------------------------------------------------------

# apt-get source needs deb-src entries. They are added beside each deb entry
# of Debian's archive, in the form of the file that holds it: the deb822
# files (*.sources) get "deb-src" in their Types, the one-line lists a
# deb-src line after each deb line.
enable_deb_src() {
    local changed=0 file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # One paragraph per entry; only those of Debian's archive change.
        local rewritten
        rewritten=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Types:[^\n]*deb-src/ { sub(/(^|\n)Types:[^\n]*/, "& deb-src") }
            { print }' "$file")
        if [ "$rewritten" != "$(awk 'BEGIN { RS = ""; ORS = "\n\n" } { print }' "$file")" ]; then
            log "adding deb-src to $file"
            printf '%s\n' "$rewritten" | "${sudo[@]}" tee "$file" >/dev/null
            changed=1
        fi
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        if grep -qE '^deb[[:space:]].*debian' "$file" && ! grep -qE '^deb-src[[:space:]]' "$file"; then
            log "adding deb-src lines to $file"
            "${sudo[@]}" sed -i -E '/^deb[[:space:]].*debian/ { p; s/^deb([[:space:]])/deb-src\1/ }' "$file"
            changed=1
        fi
    done
    [ $changed -eq 0 ] || "${sudo[@]}" apt-get update -qq
}

work=$sdk/work
mkdir -p "$work" "$prefix"
cp "$here/mingw-w64.cmake" "$sdk/mingw-w64.cmake"
toolchain=$sdk/mingw-w64.cmake

# fetch NAME=VERSION: the unpacked source folder of that package, once.
fetch() {
    local name=${1%%=*} stamp=$work/${1%%=*}.fetched
    if [ ! -f "$stamp" ]; then
        if ! (cd "$work" && apt-get source -qq "$1" >&2); then
            enable_deb_src
            (cd "$work" && apt-get source -qq "$1" >&2)
        fi
        touch "$stamp"
    fi
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -1
}

# build_cmake NAME SOURCE_DIR OPTIONS...: configure, build and install one
# component into the prefix, unless an earlier run already did.
build_cmake() {
    local name=$1 src=$2; shift 2
    [ -f "$sdk/$name.done" ] && return 0
    local build=$work/build-$name started=$SECONDS
    log "building $name ($jobs jobs)"
    rm -rf "$build"
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$work/$name-configure.log" 2>&1 \
        || { tail -40 "$work/$name-configure.log" >&2; log "FAILED: configuring $name"; return 1; }
    cmake --build "$build" --parallel "$jobs" >"$work/$name-build.log" 2>&1 \
        || { grep -E -B2 -A12 'error|FAILED' "$work/$name-build.log" | tail -60 >&2; log "FAILED: building $name"; return 1; }
    cmake --install "$build" >"$work/$name-install.log" 2>&1 \
        || { tail -20 "$work/$name-install.log" >&2; log "FAILED: installing $name"; return 1; }
    rm -rf "$build"
    touch "$sdk/$name.done"
    log "$name built in $((SECONDS - started)) s"
}

total=$SECONDS
build_cmake qtbase "$(fetch "${sources[0]}")" "${qt_options[@]}"
build_cmake curl "$(fetch "${sources[1]}")" "${curl_options[@]}"
build_cmake simdjson "$(fetch "${sources[2]}")" "${simdjson_options[@]}"

# cpp-httplib is one header (Debian's binary package is the split library):
# the header from its source, and a pkg-config file that names Winsock.
if [ ! -f "$sdk/cpp-httplib.done" ]; then
    httplib=$(fetch "${sources[3]}")
    install -D -m 644 "$httplib/httplib.h" "$prefix/include/httplib.h"
    mkdir -p "$prefix/lib/pkgconfig"
    sed "s|@VERSION@|$(version_of "${sources[3]}")|" "$here/cpp-httplib.pc.in" \
        >"$prefix/lib/pkgconfig/cpp-httplib.pc"
    touch "$sdk/cpp-httplib.done"
fi
# nlohmann/json is headers alone, the same on every system: the build
# machine's copy with its CMake package files.
if [ ! -f "$sdk/nlohmann-json.done" ]; then
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    touch "$sdk/nlohmann-json.done"
fi

rm -rf "$work"
printf '%s\n' "$key_text" >"$sdk/key.txt"
touch "$sdk/complete"
log "built $sdk in $((SECONDS - total)) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$sdk"
