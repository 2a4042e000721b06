#!/usr/bin/env bash
# Runs ctest as a machine that stutters would: ctest and every test it starts
# run in a process group of their own, which is stopped (SIGSTOP) for a while
# and continued (SIGCONT) again, over and over, as a host that preempts a
# virtual machine does. Run it in a build folder; the arguments after the
# options go to ctest, and its exit status is this script's.
#
#   scripts/stutter-test.sh [--stop-ms MS] [--run-ms MS] [--] [ctest arguments]
#
# Defaults: stopped for 400 ms every 130 ms of running (STUTTER_STOP_MS,
# STUTTER_RUN_MS in the environment, or the options, change them).
set -u

stop_ms=${STUTTER_STOP_MS:-400}
run_ms=${STUTTER_RUN_MS:-130}
while [ $# -gt 0 ]; do
    case $1 in
    --stop-ms) stop_ms=${2:?--stop-ms needs a value}; shift 2 ;;
    --stop-ms=*) stop_ms=${1#*=}; shift ;;
    --run-ms) run_ms=${2:?--run-ms needs a value}; shift 2 ;;
    --run-ms=*) run_ms=${1#*=}; shift ;;
    --) shift; break ;;
    *) break ;;
    esac
done
for value in "$stop_ms" "$run_ms"; do
    case $value in
    '' | *[!0-9]*) echo "stutter-test: milliseconds must be whole numbers, not '$value'" >&2; exit 2 ;;
    esac
done
if [ "$run_ms" -eq 0 ]; then
    echo "stutter-test: the group must run for some time (--run-ms > 0)" >&2
    exit 2
fi
seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
stop_s=$(seconds "$stop_ms")
run_s=$(seconds "$run_ms")

# A background child of a script is no group leader, so setsid makes it the
# leader of a new session and group without forking: its pid is the group id.
# The shell starts it with interrupts ignored; env gives them back.
setsid env --default-signal=INT,QUIT ctest "$@" &
group=$!
while [ -d /proc/$group ] && [ "$(ps -o pgid= -p $group | tr -d ' ')" != "$group" ]; do
    sleep 0.01
done

stutter_loop() {
    trap 'kill -CONT -- -'$group' 2>/dev/null; exit 0' TERM
    while kill -0 -- -$group 2>/dev/null; do
        sleep "$run_s"
        kill -STOP -- -$group 2>/dev/null || break
        sleep "$stop_s"
        kill -CONT -- -$group 2>/dev/null
    done
}
stutterer=
if [ "$stop_ms" -gt 0 ]; then
    stutter_loop &
    stutterer=$!
fi

# Whatever ends this script, the group is left running, never stopped.
end_stutter() {
    if [ -n "$stutterer" ]; then
        kill -TERM "$stutterer" 2>/dev/null
        wait "$stutterer" 2>/dev/null
        stutterer=
    fi
    kill -CONT -- -$group 2>/dev/null
}
# An interrupt reaches this script's group, not ctest's: pass it on, and
# continue the group so that it is delivered.
forward() {
    end_stutter
    kill -"$1" -- -$group 2>/dev/null
}
trap 'forward INT' INT
trap 'forward TERM' TERM
trap 'forward HUP' HUP
trap end_stutter EXIT

# wait returns early when a trapped signal arrives; wait again until ctest ends.
while :; do
    wait $group
    status=$?
    [ -d /proc/$group ] || break
done
end_stutter
exit $status
