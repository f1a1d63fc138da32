# Sourced by the benchmark scripts that need a display: where there is none, starts an Xvfb of
# their own (the server picks a free display itself and writes its number) and sets DISPLAY.
# `xvfb_pid` is then that server, for the script's exit trap to stop.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
    display_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$display_file" ] && break
        sleep 0.2
    done
    [ -s "$display_file" ] || { echo "no X server could be started"; exit 1; }
    export DISPLAY=":$(cat "$display_file")"
    rm -f "$display_file"
fi
