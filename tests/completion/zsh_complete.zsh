# Runs zsh's completion for one command line in a pseudo terminal and prints
# every match it offers, one a line.
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PS1=''; PROMPT=''; unsetopt zle_bracketed_paste 2>/dev/null"
zpty -w z "fpath=($1 \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z 'compadd() { if [[ ${@[(I)-[OAD]]} -gt 0 ]]; then builtin compadd "$@"; return; fi;
  local -a hits; builtin compadd -A hits "$@"; local h; for h in $hits; do print -r -- "<match>${IPREFIX}$h"; done;
  builtin compadd "$@"; }'
zpty -w z "print '<ready>'"
local line
while zpty -r z line; do [[ $line == *'<ready>'* && $line != *print* ]] && break; done
zpty -w -n z "$2"$'\t'
zpty -w z $'\C-u'"print '<done>'"
while zpty -r z line; do
  [[ $line == *'<done>'* && $line != *print* ]] && break
  [[ $line == *'<match>'* ]] && print -r -- "${${line##*<match>}%%$'\r'}"
done
zpty -d z
