# fish completion for taskherd: its keywords after "/" or "-", the ON and OFF
# of Tasklist, FUllscreen and ABove, and the titles and application names of
# the windows on the desktop now.

function __taskherd_titles
    set -l tool (commandline -opc)[1]
    $tool /L 2>/dev/null | tail -n +4
end

function __taskherd_apps
    set -l tool (commandline -opc)[1]
    $tool /L /J 2>/dev/null | string match -ra '"app":"[^"\\\\]*"' | string sub -s 8 -e -1 | sort -u
end

function __taskherd_complete
    set -l cur (commandline -ct)
    set -l keywords List Query Close Minimize MAximize Restore Hide Tasklist Kill F B ACtivate \
        Exename: X: Pid: POs: THissession HWnd: Verbose All Wait '?' '??' Debug APp: FOcused \
        WOrkspace: FUllscreen ABove GOne Json
    if string match -qr '^[/-][^:]*:' -- $cur
        set -l head (string replace -r ':.*' ':' -- $cur)
        set -l keyword (string lower -- (string sub -s 2 -- (string replace -r ':.*' '' -- $cur)))
        set -l values
        if string match -qr '^(t|ta|tas|task|taskl|taskli|tasklis|tasklist|fu|ful|full|fulls|fullsc|fullscr|fullscre|fullscree|fullscreen|ab|abo|abov|above)$' -- $keyword
            set values ON OFF
        else if test "$keyword" = x
            set values (__taskherd_titles)
        else if string match -qr '^(ap|app)$' -- $keyword
            set values (__taskherd_apps)
        end
        for v in $values
            echo "$head$v"
        end
    else if string match -qr '^[/-]' -- $cur
        set -l prefix (string sub -l 1 -- $cur)
        for k in $keywords
            echo "$prefix$k"
        end
    else
        __taskherd_titles
    end
end

complete -c taskherd -f -a '(__taskherd_complete)'
