# Sourced by the scripts that run programs on a virtual X server of their own. Starts Xvfb on
# a free display number from :64 up, never :0 (the display the framework falls back to when
# DISPLAY is unset, so a test elsewhere on the machine would connect to this server and lose
# its connection when it goes), and exports DISPLAY. The server runs under a time limit.
#
#   start_virtual_screen WIDTH HEIGHT LOG        (sets xvfb to the server's process id)
#   stop_virtual_screen
#   wait_for_app_window WIDTH                    (sets window and geometry, WxH, once the
#                                                 application's window is that wide at least;
#                                                 fails after 30 s)
start_virtual_screen() {
    local width=$1 height=$2 log=$3 n
    for n in $(seq 64 191); do
        [ -e "/tmp/.X$n-lock" ] && continue
        timeout --kill-after=10 900 Xvfb ":$n" -screen 0 "${width}x${height}x24" -nolisten tcp > "$log" 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do
            [ -S "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
            kill -0 "$xvfb" 2> /dev/null || break
            sleep 0.1
        done
        kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null
    done
    echo "${0##*/}: no virtual X server could start:" >&2
    cat "$log" >&2
    return 1
}

stop_virtual_screen() {
    [ -n "${xvfb:-}" ] && { kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; }
    xvfb=""
}

wait_for_app_window() {
    local width=$1
    window="" geometry=""
    for _ in $(seq 300); do
        window=$(bounded 5 xdotool search --name '^vozareZOZA$' 2> /dev/null | head -1) || true
        if [ -n "$window" ]; then
            geometry=$(bounded 5 xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
            [ "${geometry%x*}" -ge "$width" ] 2> /dev/null && return 0
        fi
        sleep 0.1
    done
    echo "${0##*/}: no window of the application $width pixels wide within 30 s (the last: ${geometry:-none})" >&2
    return 1
}
