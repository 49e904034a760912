#!/bin/sh
# Checks what a user gets: the install into a prefix, the Debian package (its
# files, control fields and dependencies, lintian's verdict), the installed
# binary run against the installed demo desktop, and both manual pages; and
# that the tool builds with each desktop family left out.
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
share/bash-completion/completions/taskherd
share/doc/taskherd/README.md
share/doc/taskherd/changelog.gz
share/doc/taskherd/copyright
share/doc/taskherd/desktop.json
share/doc/taskherd/system-file.md
share/fish/vendor_completions.d/taskherd.fish
share/gnome-shell/extensions/taskherd-windows@taskherd/extension.js
share/gnome-shell/extensions/taskherd-windows@taskherd/metadata.json
share/lintian/overrides/taskherd
share/man/de/man1/taskherd.1.gz
share/man/man1/taskherd.1.gz
share/taskherd/gnome-shell-43/taskherd-windows@taskherd/extension.js
share/taskherd/gnome-shell-43/taskherd-windows@taskherd/metadata.json
share/taskherd/gnome-shell-45/taskherd-windows@taskherd/extension.js
share/taskherd/gnome-shell-45/taskherd-windows@taskherd/metadata.json
share/zsh/vendor-completions/_taskherd
EOF
}

# check_tree PREFIX: exactly the expected files, the documents as in the
# source tree, and an executable binary.
check_tree() {
    (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
    expected_files | diff -u - "$work/files" >&2 || fail "$1: unexpected set of files"
    [ -x "$1/bin/taskherd" ] || fail "$1/bin/taskherd is not executable"
    for f in man/taskherd.1:share/man/man1/taskherd.1.gz \
             man/de/taskherd.1:share/man/de/man1/taskherd.1.gz \
             packaging/changelog:share/doc/taskherd/changelog.gz; do
        gzip -dc "$1/${f#*:}" | cmp -s "${f%%:*}" - || fail "$1/${f#*:} differs from ${f%%:*}"
    done
    for f in README.md:share/doc/taskherd/README.md \
             packaging/copyright:share/doc/taskherd/copyright \
             packaging/lintian-overrides:share/lintian/overrides/taskherd \
             docs/system-file.md:share/doc/taskherd/system-file.md \
             examples/desktop.json:share/doc/taskherd/desktop.json \
             completion/taskherd.bash:share/bash-completion/completions/taskherd \
             completion/_taskherd:share/zsh/vendor-completions/_taskherd \
             completion/taskherd.fish:share/fish/vendor_completions.d/taskherd.fish \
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
    check_page "$1/share/man/man1/taskherd.1.gz"
    check_page "$1/share/man/de/man1/taskherd.1.gz"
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

# check_lintian DEB: lintian finds neither errors nor warnings; its
# informational tags are shown.
check_lintian() {
    lintian --info --display-info --fail-on error,warning "$1" >&2 \
        || fail "$1: lintian reports errors or warnings"
}

# check_binary ROOT: the packaged binary is hardened as Debian's are and
# carries no compiler version strings.
check_binary() {
    bin="$1/usr/bin/taskherd"
    readelf -S "$bin" | grep -q '\.comment' && fail "$bin keeps its .comment section"
    readelf -h "$bin" | grep -q 'DYN (Position-Independent Executable' || fail "$bin is no PIE"
    readelf -l "$bin" | grep -q GNU_RELRO || fail "$bin has no RELRO segment"
    readelf -d "$bin" | grep -q 'FLAGS.*BIND_NOW' || fail "$bin is not bound at start-up"
    nm -D "$bin" | grep -v __stack_chk_fail | grep -q ' U __[a-z]*_chk@' \
        || fail "$bin calls no fortified function"
}

# check_families BUILD: the tool builds and lists the demo desktop with each
# desktop family left out, and with all of them left out (no X11, Wayland or
# D-Bus at all). One build directory, so that each step rebuilds only the
# probe order and the link.
check_families() {
    for off in X11 SWAY WLROOTS KWIN GNOME ALL; do
        flags=""
        for family in X11 SWAY WLROOTS KWIN GNOME; do
            on=ON
            [ "$off" = "$family" ] || [ "$off" = ALL ] && on=OFF
            flags="$flags -DTASKHERD_DESKTOP_$family=$on"
        done
        # shellcheck disable=SC2086
        cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTASKHERD_TESTS=OFF \
            -DTASKHERD_BENCHMARKS=OFF -DTASKHERD_FUZZ=OFF $flags >"$work/families.log" 2>&1 \
            || { cat "$work/families.log" >&2; fail "configure without $off"; }
        cmake --build "$1" -j "$(nproc)" --target taskherd >"$work/families.log" 2>&1 \
            || { cat "$work/families.log" >&2; fail "build without $off"; }
        cp examples/desktop.json "$work/families.json"
        TASKHERD_SYSTEM="$work/families.json" TASKHERD_LANGUAGE=eng "$1/src/main/taskherd" /V \
            >"$work/families.out" || fail "taskherd without $off exited with $?"
        expected_listing | cmp -s - "$work/families.out" || fail "taskherd without $off: unexpected listing"
    done
    # No desktop is named where none is built in.
    env -u DISPLAY -u WAYLAND_DISPLAY TASKHERD_SYSTEM=host TASKHERD_LANGUAGE=eng \
        TASKHERD_DESKTOP=x11 "$1/src/main/taskherd" /V 2>"$work/families.err" \
        && fail "taskherd without desktops listed a desktop"
    grep -q 'accepted are: \.' "$work/families.err" || {
        cat "$work/families.err" >&2
        fail "taskherd without desktops accepts a desktop name"
    }
}

# check_changelog: the changelog's newest entry is this version's.
check_changelog() {
    logged="$(dpkg-parsechangelog -l packaging/changelog -S Version)"
    [ "$logged" = "$version" ] || fail "packaging/changelog names $logged, the project $version"
}

# check_control DEB: the fields a user and apt see.
check_control() {
    for field in Package:taskherd "Version:$version" "Architecture:$arch" Section:utils \
                 Priority:optional; do
        value="$(dpkg-deb -f "$1" "${field%%:*}")"
        [ "$value" = "${field#*:}" ] || fail "$1: ${field%%:*} is '$value', not '${field#*:}'"
    done
    maintainer="$(dpkg-deb -f "$1" Maintainer)"
    case "$maintainer" in
        "The taskherd maintainers <"*@*">") ;;
        *) fail "$1: Maintainer is '$maintainer', not the project's" ;;
    esac
    [ "$(dpkg-deb -f "$1" Description | wc -l)" -gt 2 ] || fail "$1: no long Description"
}

version="$(sed -n 's/^project(taskherd VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
arch="$(dpkg --print-architecture)"
deb="$build/taskherd_${version}_${arch}.deb"

check_changelog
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
check_lintian "$deb"
dpkg -x "$deb" "$work/root"
check_binary "$work/root"
check_tree "$work/root/usr"
check_depends "$deb" "$work/root"
check_recommends "$deb" "$work/root"
check_run "$work/root/usr"
check_man "$work/root/usr"
check_readme "$work/root/usr"
check_families build-families

echo "package-check: $deb and the install are fine"
