#!/usr/bin/env bash
# make_links.sh DIR: the links paths_windows_test checks, made the POSIX way, since a Windows
# program under wine 8 cannot make one: a folder and a file, a link to each, and a link whose
# target is gone.
set -euo pipefail
dir="$1"
rm -rf "$dir"
mkdir -p "$dir/folder"
touch "$dir/file"
ln -s folder "$dir/folder-link"
ln -s file "$dir/file-link"
ln -s gone "$dir/dangling-link"
