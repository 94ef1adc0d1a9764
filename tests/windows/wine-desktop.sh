# SPDX-License-Identifier: MIT
# Sourced by the Wine tests on X (POSIX sh), after timebound.sh. The first
# Wine program that makes a window starts the prefix's desktop and waits ten
# seconds at most for it; on a loaded machine that may not be enough, and
# then every window fails ("The explorer process failed to start",
# "CreateWindowEx failed"). start_desktop brings the desktop up before the
# program under test runs, and keeps it up while the test lasts: a minimized
# Notepad, which holds it, found by its X window. A desktop that does not
# come up is started again, twice at most, saying why.

desktop_window() { xdotool search --name 'Notepad' >/dev/null 2>&1; }

start_desktop() {
    desktop_attempt=0
    while :; do
        wine start /min notepad >/dev/null 2>&1 || true
        # Slowest seen: 0.65 s.
        poll "wine desktop up" 60 desktop_window && return 0
        desktop_attempt=$((desktop_attempt + 1))
        if [ "$desktop_attempt" -gt 2 ]; then
            echo "wine-desktop.sh: the Wine desktop did not come up" >&2
            return 1
        fi
        echo "wine-desktop.sh: the Wine desktop did not come up (no Notepad window), starting" \
            "it again ($desktop_attempt of 2)" >&2
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    done
}
