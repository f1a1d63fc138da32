#!/usr/bin/env bash
# layers_test.sh SOURCE_DIR: every include of the engine and of the window points to its own
# folder or a lower one. Lowest first:
#   engine  base, system, then tree and ntfs, then walk, export and layout, then volume, then
#           scan; folders of one rank do not include each other
#   window  platform, shaping, widgets, text, survey, shell, treemap, views, app (the engine
#           lies below them all)
# ImGui's internal header is reached only through the toolkit's own toolkit_internals.hpp, which
# checks the release it was written against.
# Prints each include that points elsewhere and fails if there is one.
set -euo pipefail
root="$1"

rank_of() {  # FOLDER -> its rank among its own kind, or nothing for a folder of the other kind
    case "$1" in
        base) echo 0 ;; system) echo 1 ;; tree | ntfs) echo 2 ;; walk | export | layout) echo 3 ;;
        volume) echo 4 ;; scan) echo 5 ;;
        platform) echo 10 ;; shaping) echo 11 ;; widgets) echo 12 ;; text) echo 13 ;;
        survey) echo 14 ;; shell) echo 15 ;; treemap) echo 16 ;; views) echo 17 ;; app) echo 18 ;;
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
while IFS= read -r file; do
    echo "${file#"$root"/} includes imgui_internal.h; only toolkit_internals.hpp may"
    bad=1
done < <(grep -rlE '^#include [<"]imgui_internal\.h[>"]' "$root/src" "$root/tests" "$root/bench" \
             "$root/fuzz" "$root/toolkit" | grep -v '/toolkit/include/toolkit_internals\.hpp$' || true)
[ "$bad" -eq 0 ] && echo "PASS"
exit "$bad"
