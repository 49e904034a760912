# bash completion for taskherd: its keywords after "/" or "-", the ON and OFF
# of Tasklist, FUllscreen and ABove, and the titles and application names of
# the windows on the desktop now.

_taskherd_keywords=(List Query Close Minimize MAximize Restore Hide Tasklist Kill F B
    ACtivate Exename: X: Pid: POs: THissession HWnd: Verbose All Wait '?' '??' Debug APp: FOcused
    WOrkspace: FUllscreen ABove GOne Json)

# The window titles, one a line, as the listing prints them after its heading.
_taskherd_titles() {
    "${COMP_WORDS[0]}" /L 2>/dev/null | tail -n +4
}

# The application names of the windows, from the JSON listing.
_taskherd_apps() {
    "${COMP_WORDS[0]}" /L /J 2>/dev/null | grep -o '"app":"[^"\\]*"' | sed 's/^"app":"//; s/"$//' |
        sort -u
}

# Adds each line of standard input (a redirection, not a pipe: the loop must
# run in this shell) that begins with $2 (case ignored) to
# COMPREPLY, as $1 followed by the line, quoted for the shell.
_taskherd_offer() {
    local prefix=$1 start=$2 line
    while IFS= read -r line; do
        [[ ${line,,} == "${start,,}"* ]] || continue
        COMPREPLY+=("$(printf '%q' "$prefix$line")")
    done
}

_taskherd() {
    # Colons break words for bash; the word is taken whole from the line.
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:space:]]}
    COMPREPLY=()
    local prefix=${cur:0:1} word=${cur:1} keyword value
    if [[ $prefix == [/-] ]]; then
        if [[ $word == *:* ]]; then
            keyword=${word%%:*} value=${word#*:}
            case ${keyword,,} in
                t|ta|tas|task|taskl|taskli|tasklis|tasklist|fu|ful|full|fulls|fullsc|fullscr|\
fullscre|fullscree|fullscreen|ab|abo|abov|above)
                    _taskherd_offer "$prefix$keyword:" "$value" < <(printf '%s\n' ON OFF) ;;
                x) _taskherd_offer "$prefix$keyword:" "$value" < <(_taskherd_titles) ;;
                ap|app) _taskherd_offer "$prefix$keyword:" "$value" < <(_taskherd_apps) ;;
            esac
        else
            _taskherd_offer "$prefix" "$word" < <(printf '%s\n' "${_taskherd_keywords[@]}")
        fi
    else
        _taskherd_offer "" "$cur" < <(_taskherd_titles)
    fi
    # bash replaces only what follows the last colon of the word.
    if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then
        local drop=${cur%:*}: i
        for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${COMPREPLY[i]#"$(printf '%q' "$drop")"}; done
    fi
}

complete -F _taskherd taskherd
