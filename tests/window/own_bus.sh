# Sourced first by the tests that read the window as a screen reader does: runs the sourcing
# script again on a session bus of its own (dbus-run-session), with a runtime folder of its own.
# The accessibility bus that the session bus starts puts its socket there; without one it goes
# to ~/.cache/at-spi/bus, which any other test or session of the same user shares and removes.
if [ -z "${TARVOK_TEST_BUS:-}" ]; then
    own_runtime="$(mktemp -d)"
    own_status=0
    XDG_RUNTIME_DIR="$own_runtime" TARVOK_TEST_BUS=1 dbus-run-session -- bash "$0" "$@" \
        2> >(grep --line-buffered -v 'fd limit' >&2) || own_status=$?
    rm -rf "$own_runtime"
    exit "$own_status"
fi
