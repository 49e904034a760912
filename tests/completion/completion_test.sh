#!/bin/sh
# Runs one shell's completion of taskherd for a few command lines against a
# simulated desktop and compares what it offers. Usage: SHELL-NAME TOOL DIR,
# DIR holding the completion files. Exit 77 (skipped) when the shell is
# missing, unless CI is set.
set -eu
shell=$1 tool=$2 dir=$3
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v "$shell" >/dev/null 2>&1; then
    [ "${CI:-}" = true ] && { echo "$shell is missing" >&2; exit 1; }
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$tool" "$work/bin/taskherd"
cat >"$work/system.json" <<'JSON'
{"self": {"pid": 64, "ppid": 18, "type": 3},
 "processes": [{"pid": 18, "ppid": 1, "type": 2}, {"pid": 31, "ppid": 1, "type": 3}],
 "switchList": [
   {"pid": 18, "title": "OS/2 Window", "progType": 2, "app": "xterm"},
   {"pid": 31, "title": "Editor's \"notes\"", "app": "Gedit"},
   {"pid": 31, "title": "Other", "app": "Gedit"}]}
JSON
export TASKHERD_SYSTEM="$work/system.json" TASKHERD_LANGUAGE=eng LANG=C.UTF-8
export PATH="$work/bin:$PATH"

# The completions of LINE, sorted, one a line, as the shell would insert them.
complete_line() {
    case $shell in
        bash) bash --norc --noprofile -c '
            source "$1/taskherd.bash"
            COMP_LINE=$2 COMP_POINT=${#2}
            read -ra COMP_WORDS <<<"$2"
            [[ $2 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
            _taskherd
            printf "%s\n" "${COMPREPLY[@]}"' sh "$dir" "$1" ;;
        zsh) zsh -f "$here/zsh_complete.zsh" "$dir" "$1" | tr -d '\r' | grep -v '^$' ;;
        fish) fish --no-config -c 'source $argv[1]/taskherd.fish; complete -C $argv[2]' \
                  "$dir" "$1" ;;
    esac | LC_ALL=C sort
}

failed=0
expect() {
    got=$(complete_line "$1")
    if [ "$got" != "$2" ]; then
        printf '%s: completing "%s"\nexpected:\n%s\ngot:\n%s\n' "$shell" "$1" "$2" "$got" >&2
        failed=1
    fi
}

nl='
'
# Keywords in any case, after either prefix.
expect "taskherd /fu" "/FUllscreen"
expect "taskherd -wo" "-WOrkspace:"
expect "taskherd /a" "/ABove${nl}/ACtivate${nl}/APp:${nl}/All"
# The values of the ON/OFF keywords, and the live application names.
case $shell in
    bash)
        # bash puts back only what follows the colon.
        expect "taskherd /FU:o" "OFF${nl}ON"
        expect "taskherd /ab:" "OFF${nl}ON"
        expect "taskherd /AP:g" "Gedit"
        expect "taskherd /X:Ed" "Editor\\'s\\ \\\"notes\\\""
        expect "taskherd O" "OS/2\\ Window${nl}Other" ;;
    zsh)
        expect "taskherd /FU:o" "/FU:OFF${nl}/FU:ON"
        expect "taskherd /ab:" "/ab:OFF${nl}/ab:ON"
        expect "taskherd /AP:g" "/AP:Gedit"
        expect "taskherd /X:Ed" "/X:Editor\\'s\\ \\\"notes\\\""
        expect "taskherd O" "OS/2\\ Window${nl}Other" ;;
    fish)
        expect "taskherd /FU:o" "/FU:OFF${nl}/FU:ON"
        expect "taskherd /ab:" "/ab:OFF${nl}/ab:ON"
        expect "taskherd /AP:g" "/AP:Gedit"
        expect "taskherd /X:Ed" "/X:Editor's \"notes\""
        expect "taskherd O" "OS/2 Window${nl}Other" ;;
esac
exit $failed
