#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it under .clang-format; prints
# the files. Usage: check-format.sh [--fix] (--fix rewrites them instead).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${sources[@]}"
    exit 0
fi
unformatted=()
for source in "${sources[@]}"; do
    if ! clang-format --dry-run --Werror "$source" >/dev/null 2>&1; then
        unformatted+=("$source")
    fi
done
if ((${#unformatted[@]} > 0)); then
    echo "Not formatted (scripts/check-format.sh --fix formats them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
