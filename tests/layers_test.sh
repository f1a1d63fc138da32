#!/usr/bin/env bash
# layers_test.sh SOURCE_DIR: every include of the engine and of the window points to its own
# folder or a lower one. Lowest first:
#   engine  base, system, then tree and ntfs, then walk, export and layout, then volume; folders
#           of one rank do not include each other
#   window  platform, text, shell, treemap, views, app (the engine lies below them all)
# Prints each include that points elsewhere and fails if there is one.
set -euo pipefail
root="$1"

rank_of() {  # FOLDER -> its rank among its own kind, or nothing for a folder of the other kind
    case "$1" in
        base) echo 0 ;; system) echo 1 ;; tree | ntfs) echo 2 ;; walk | export | layout) echo 3 ;;
        volume) echo 4 ;;
        platform) echo 10 ;; text) echo 11 ;; shell) echo 12 ;; treemap) echo 13 ;;
        views) echo 14 ;; app) echo 15 ;;
    esac
}

bad=0
check_tree() {  # DIR: the folders below DIR and their files
    local dir="$1" folder file target own other
    for folder in "$dir"/*/; do
        folder="$(basename "$folder")"
        own="$(rank_of "$folder")"
        [ -n "$own" ] || { echo "unknown folder $dir/$folder"; bad=1; continue; }
        while IFS= read -r file; do
            while IFS= read -r target; do
                other="$(rank_of "$target")"
                [ -n "$other" ] || continue  # the toolkit's own headers, generated ones
                if [ "$target" != "$folder" ] && [ "$other" -ge "$own" ]; then
                    echo "${file#"$root"/} includes $target/, which is not below $folder/"
                    bad=1
                fi
            done < <(sed -n 's|^#include "\([a-z_]*\)/.*|\1|p' "$file")
        done < <(find "$dir/$folder" -name '*.[ch]pp')
    done
}

check_tree "$root/src/lib"
check_tree "$root/src/bin/gui"
[ "$bad" -eq 0 ] && echo "PASS"
exit "$bad"
