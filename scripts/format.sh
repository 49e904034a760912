#!/bin/sh
# Lays out the C++ sources (src, tests, bench, tools, fuzz) with clang-format
# as .clang-format says (src/urgx and tests/urgx have their own). With
# --check, changes nothing: lists the files that would change and the count
# of their lines that would, and fails when there are any.
set -eu
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || {
    echo "format: clang-format is not installed (scripts/install-deps.sh dev)" >&2
    exit 1
}

files="$(git ls-files src tests bench tools fuzz | grep -E '\.(cpp|h)$')"
if ! $check; then
    # shellcheck disable=SC2086
    clang-format -i --style=file $files
    exit 0
fi

changed=0
lines=0
for f in $files; do
    n="$(clang-format --style=file "$f" | diff "$f" - | grep -c '^<' || true)"
    [ "$n" -eq 0 ] && continue
    echo "$f: $n"
    changed=$((changed + 1))
    lines=$((lines + n))
done
[ "$changed" -eq 0 ] && exit 0
echo "format: $lines lines in $changed files would change (scripts/format.sh applies it)" >&2
exit 1
