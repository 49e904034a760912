#!/bin/sh
# Checks what a user gets: the install into a prefix, the Debian package (its
# files, control fields and dependencies), the installed binary run against
# the installed demo desktop, and both manual pages.
set -eu
cd "$(dirname "$0")/.."

build=build-pkg
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT INT TERM

fail() {
    echo "package-check: $*" >&2
    exit 1
}

# The files of an install, relative to its prefix.
expected_files() {
    cat <<'EOF'
bin/taskherd
share/doc/taskherd/README.md
share/doc/taskherd/desktop.json
share/doc/taskherd/system-file.md
share/gnome-shell/extensions/taskherd-windows@taskherd/extension.js
share/gnome-shell/extensions/taskherd-windows@taskherd/metadata.json
share/man/de/man1/taskherd.1
share/man/man1/taskherd.1
share/taskherd/gnome-shell-43/taskherd-windows@taskherd/extension.js
share/taskherd/gnome-shell-43/taskherd-windows@taskherd/metadata.json
share/taskherd/gnome-shell-45/taskherd-windows@taskherd/extension.js
share/taskherd/gnome-shell-45/taskherd-windows@taskherd/metadata.json
EOF
}

# check_tree PREFIX: exactly the expected files, the documents as in the
# source tree, and an executable binary.
check_tree() {
    (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
    expected_files | diff -u - "$work/files" >&2 || fail "$1: unexpected set of files"
    [ -x "$1/bin/taskherd" ] || fail "$1/bin/taskherd is not executable"
    for f in man/taskherd.1:share/man/man1/taskherd.1 \
             man/de/taskherd.1:share/man/de/man1/taskherd.1 \
             README.md:share/doc/taskherd/README.md \
             docs/system-file.md:share/doc/taskherd/system-file.md \
             examples/desktop.json:share/doc/taskherd/desktop.json \
             $build/gnome-shell-43/taskherd-windows@taskherd/extension.js:share/gnome-shell/extensions/taskherd-windows@taskherd/extension.js \
             $build/gnome-shell-43/taskherd-windows@taskherd/metadata.json:share/gnome-shell/extensions/taskherd-windows@taskherd/metadata.json \
             $build/gnome-shell-43/taskherd-windows@taskherd/extension.js:share/taskherd/gnome-shell-43/taskherd-windows@taskherd/extension.js \
             $build/gnome-shell-45/taskherd-windows@taskherd/extension.js:share/taskherd/gnome-shell-45/taskherd-windows@taskherd/extension.js; do
        cmp -s "${f%%:*}" "$1/${f#*:}" || fail "$1/${f#*:} differs from ${f%%:*}"
    done
}

expected_listing() {
    printf '\r\nActive programs: (Help with /? and /??)\r\n\r\n'
    printf 'hwnd       PID    type     title\r\n'
    printf -- '---------  ------ -------- ------------------------------------------\r\n'
    cat <<'EOF'
0x80000012 0x0009 PM       Desktop
0x80000156 0x0017 OS/2 win OS/2 Window
0x800001a4 0x001f OS/2 win Build window
0x80000230 0x0034 PM       CONFIG.SYS - EPM
0x80000278 0x0039 PM       README.TXT - EPM
0x800002c0 0x003c PM       PMMail - Inbox
0x80000310 0x0048 PM       Mozilla Firefox
0x80000344 0x0050 DOS win  DOS Window
0x80000390 0x0060 PM       Check disk - C:
0x800003c8 0x0065 PM       Pulse
EOF
}

# check_run PREFIX: the installed binary lists a copy of the installed demo
# desktop, in English and in German.
check_run() {
    run="$(mktemp -d "$work/run.XXXXXX")"
    cp "$1/share/doc/taskherd/desktop.json" "$run/desktop.json"
    TASKHERD_SYSTEM="$run/desktop.json" TASKHERD_LANGUAGE=eng "$1/bin/taskherd" /V \
        >"$run/out" || fail "$1/bin/taskherd /V exited with $?"
    expected_listing | cmp -s - "$run/out" || {
        expected_listing | diff -u - "$run/out" >&2
        fail "$1/bin/taskherd /V: unexpected listing"
    }
    TASKHERD_SYSTEM="$run/desktop.json" TASKHERD_LANGUAGE=deu "$1/bin/taskherd" \
        >"$run/out" || fail "$1/bin/taskherd in German exited with $?"
    grep -q 'Aktive Programme' "$run/out" || fail "$1/bin/taskherd: no German heading"
}

# check_page PAGE: renders without a warning, has a NAME line that lexgrog
# reads, and passes mandoc's lint where mandoc is installed.
check_page() {
    for loc in C C.UTF-8; do
        warnings="$(LC_ALL=$loc MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || fail "$1 ($loc): $warnings"
    done
    lexgrog "$1" | grep -q ': "taskherd - ' || fail "$1: lexgrog finds no NAME line"
    if command -v mandoc >/dev/null; then
        mandoc -T lint "$1" >&2 || fail "$1: mandoc lint"
    fi
}

# check_man PREFIX: man finds the English page, and the German one under a
# German locale (made for the check when the locale sources are installed).
check_man() {
    check_page "$1/share/man/man1/taskherd.1"
    check_page "$1/share/man/de/man1/taskherd.1"
    LC_ALL=C MANPATH="$1/share/man" MANWIDTH=80 man taskherd 2>/dev/null \
        | grep -q '^NAME' || fail "man taskherd: no English page under $1"
    if localedef -i de_DE -f UTF-8 "$work/de_DE.UTF-8" 2>/dev/null; then
        LOCPATH="$work" LC_ALL=de_DE.UTF-8 MANPATH="$1/share/man" MANWIDTH=80 \
            man taskherd 2>/dev/null | grep -q '^BEZEICHNUNG' \
            || fail "man taskherd: no German page under $1"
    else
        echo "package-check: no German locale sources; German lookup not checked" >&2
    fi
}

# check_readme PREFIX: the console examples of the README, run in order in
# one shell with the installed binary, print what the README shows. They run
# in a directory of their own that holds the installed demo desktop.
check_readme() {
    tour="$(mktemp -d "$work/tour.XXXXXX")"
    mkdir "$tour/examples"
    cp "$1/share/doc/taskherd/desktop.json" "$tour/examples/"
    awk -v script="$tour/script.sh" -v expected="$tour/expected" '
        /^```console$/ { inblock = 1; next }
        /^```$/ { inblock = 0; next }
        !inblock { next }
        /^\$ / { n++; print "echo \"@@@ " n "\"" >script; print substr($0, 3) >script
                  print "@@@ " n >expected; incmd = 1; next }
        incmd && /^> / { print substr($0, 3) >script; next }
        { incmd = 0; print >expected }
    ' "$1/share/doc/taskherd/README.md"
    [ -s "$tour/script.sh" ] || fail "README: no console examples"
    (cd "$tour" && env -u TASKHERD_SYSTEM -u TASKHERD_LANGUAGE PATH="$1/bin:$PATH" \
        sh script.sh) 2>&1 | tr -d '\r' >"$tour/actual"
    diff -u "$tour/expected" "$tour/actual" >&2 || fail "README: examples print otherwise"
}

# check_depends DEB ROOT: every shared library the binary needs is named by
# its package in Depends, and every dependency is met on this machine.
check_depends() {
    depends="$(dpkg-deb -f "$1" Depends)"
    names="$(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g')"
    bin="$2/usr/bin/taskherd"
    for lib in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # ldd names the dynamic loader by its path alone.
        path="$(ldd "$bin" | awk -v l="$lib" '$1 == l { print $3 } $1 ~ ("/" l "$") { print $1 }')"
        [ -n "$path" ] || fail "$lib: not found by ldd"
        owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")")" \
            || fail "no package owns $path (for $lib)"
        pkg="$(echo "$owner" | head -n 1)"
        pkg="${pkg%%:*}"
        echo "$names" | grep -qx "$pkg" || fail "Depends lacks $pkg (for $lib): $depends"
    done
    echo "$depends" | tr ',' '\n' | while read -r dep op want; do
        installed="$(dpkg-query -W -f='${Version}' "$dep" 2>/dev/null)" \
            || fail "dependency $dep is not installed"
        [ -z "$op" ] && continue
        dpkg --compare-versions "$installed" "${op#(}" "${want%)}" \
            || fail "dependency $dep $op $want not met by $installed"
    done
}

# check_recommends DEB ROOT: the libraries opened for one desktop only are
# recommended, met on this machine, and not linked.
check_recommends() {
    recommends="$(dpkg-deb -f "$1" Recommends)"
    needed="$(readelf -d "$2/usr/bin/taskherd" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
    for pair in libsystemd0:libsystemd.so.0 libwayland-client0:libwayland-client.so.0; do
        echo "$recommends" | grep -q "${pair%%:*} " || fail "Recommends lacks ${pair%%:*}: $recommends"
        echo "$needed" | grep -qx "${pair#*:}" && fail "the binary links ${pair#*:}"
    done
    echo "$recommends" | tr ',' '\n' | while read -r dep op want; do
        installed="$(dpkg-query -W -f='${Version}' "$dep" 2>/dev/null)" \
            || fail "recommended $dep is not installed"
        dpkg --compare-versions "$installed" "${op#(}" "${want%)}" \
            || fail "recommended $dep $op $want not met by $installed"
    done
}

# check_control DEB: the fields a user and apt see.
check_control() {
    for field in Package:taskherd "Version:$version" "Architecture:$arch" Section:utils \
                 Priority:optional; do
        value="$(dpkg-deb -f "$1" "${field%%:*}")"
        [ "$value" = "${field#*:}" ] || fail "$1: ${field%%:*} is '$value', not '${field#*:}'"
    done
    [ -n "$(dpkg-deb -f "$1" Maintainer)" ] || fail "$1: no Maintainer"
    [ "$(dpkg-deb -f "$1" Description | wc -l)" -gt 2 ] || fail "$1: no long Description"
}

version="$(sed -n 's/^project(taskherd VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
arch="$(dpkg --print-architecture)"
deb="$build/taskherd_${version}_${arch}.deb"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTASKHERD_SANITIZE=OFF -DTASKHERD_GNOME_SHELL_FORM=43 \
    -DTASKHERD_TESTS=OFF -DTASKHERD_BENCHMARKS=OFF -DTASKHERD_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"
check_run "$work/prefix"
check_man "$work/prefix"

rm -f "$build"/taskherd_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
[ -f "$deb" ] || fail "cpack made no $deb"
dpkg-deb -I "$deb" >/dev/null
expected_files >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort \
    | diff -u "$work/expected" - >&2 || fail "$deb: unexpected contents"
check_control "$deb"
dpkg -x "$deb" "$work/root"
check_tree "$work/root/usr"
check_depends "$deb" "$work/root"
check_recommends "$deb" "$work/root"
check_run "$work/root/usr"
check_man "$work/root/usr"
check_readme "$work/root/usr"

echo "package-check: $deb and the install are fine"
