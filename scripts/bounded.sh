# Sourced by the project's scripts. Runs an external command with a time limit, so that a
# command that hangs fails the script within minutes and the log names it, instead of the
# run waiting until CI's own limit ends it in silence.
#
#   bounded SECONDS COMMAND [ARG...]
#
# timeout(1) runs the command in a process group of its own and signals the whole group:
# TERM at the limit, KILL fifteen seconds later. The command's exit status is returned.
bounded() {
    local limit=$1 status=0
    shift
    timeout --kill-after=15 "$limit" "$@" || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "${0##*/}: HUNG: '$*' did not finish within $limit s and was killed" >&2
    fi
    return "$status"
}
