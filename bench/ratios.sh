#!/usr/bin/env bash
# Runs Korvalind and its bare Qt yardsticks side by side on a private Xvfb
# display with its own session bus, interleaved (program, yardstick, yardstick,
# program, ...), several runs each, and prints min / median for both and the
# ratio of the medians for every row, with its goal.
#
#   bash bench/ratios.sh [build-dir] [runs]       (default: build, 5)
#
# RATIOS_ONLY="start editor" runs only those groups of rows (default: all of
# them): line (the one 1 MB line), editor, lockbox, start, mask, cell, memory,
# growth (File > Open, one record write and Add record's memory at 10k, 100k,
# 1M and 5M records beside grep and sed -i on the same files, and the in-process
# write growth; the editor's growth comes with the editor group), place (where the
# main window stands from its map on, under openbox, started for these rows alone
# once the others are done), follow (keys in the list at 5M records while another
# program changes the file once a second, beside the same keys with the file
# untouched). The start group also starts the program under
# openbox and under fluxbox (which never answers the frame request), each on a
# display of its own, once the other rows are measured.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-5}
only=${RATIOS_ONLY:-line editor lockbox start mask cell memory growth follow place}
for group in $only; do
    case $group in
    line | editor | lockbox | start | mask | cell | memory | growth | follow | place) ;;
    *) echo "unknown group $group in RATIOS_ONLY" >&2; exit 2 ;;
    esac
done
want() { [[ " $only " == *" $1 "* ]]; }
probe=$build/bench/korvalind_probe
yard=$build/bench/korvalind_yardstick
mapwait=$build/bench/korvalind_mapwait
pixelwait=$build/bench/korvalind_pixelwait
program=$build/korvalind
gbench=$build/bench/korvalind_bench
for tool in "$probe" "$yard" "$mapwait" "$pixelwait" "$program" "$gbench"; do
    [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed (bash scripts/deps.sh test)" >&2; exit 2; }
places=$build/tests/position_watcher
if want place; then
    [ -x "$places" ] || { echo "missing $places: build with -DKORVALIND_REAL_SESSION=ON first" >&2; exit 2; }
    command -v openbox >/dev/null || { echo "openbox is needed (bash scripts/deps.sh test)" >&2; exit 2; }
fi
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is needed (bash scripts/deps.sh test)" >&2; exit 2; }
if want start; then
    for tool in openbox fluxbox xprop; do
        command -v "$tool" >/dev/null || { echo "$tool is needed (bash scripts/deps.sh test)" >&2; exit 2; }
    done
fi

work=$(mktemp -d)
display=""
wm_session_pids=()
cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${toucher:-}" ] && kill "$toucher" 2>/dev/null || true
    local p
    for p in "${wm_session_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work" "${run_dir:-}"
}
trap cleanup EXIT
for n in $(seq 60 99); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# The runtime folder is in memory, as a desktop session's /run/user/UID is: the
# one-copy lock is written and synced there at every start.
run_dir=$(mktemp -d /dev/shm/korvalind-run.XXXXXX)
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$run_dir
mkdir -p "$HOME" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
# A desktop session has a session bus, and both sides use it (Qt asks it for a
# screen reader); without one, each start would first try to launch a bus.
bus=$(dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")

echo "generating files in $work ..." >&2
python3 - "$work" <<'PY'
import os, sys
w = sys.argv[1]
def cred(n):
    out = []
    for i in range(n):
        if i % 50 == 0:
            out.append(b'[section %d]\r\n' % (i // 50))
        out.append(b'user%d@example.org=Pa55word-%d\r\n' % (i, i * 7919))
    return b''.join(out)
open(f'{w}/cred1m.txt', 'wb').write(cred(1000000))
# One 1 MB line with no blank in it; numbers, so that every page of it looks
# different and a scroll changes pixels.
open(f'{w}/line1m.txt', 'wb').write(b''.join(b'%06d' % i for i in range(166667))[:1000000])
open(f'{w}/small.txt', 'wb').write(b'a=1\r\nb=2\r\n')          # 10 bytes
def lines(total, count):
    each = total // count - 2
    return b''.join(b'%07d' % i + b'=' + b'p' * (each - 8) + b'\r\n' for i in range(count))
open(f'{w}/ed20m.txt', 'wb').write(lines(20_000_000, 470_000))  # 20 MB of 470k lines
open(f'{w}/ed2m.txt', 'wb').write(lines(2_000_000, 47_000))
os.makedirs(f'{w}/big', exist_ok=True)
for i in range(10000):
    os.makedirs(f'{w}/big/folder{i:05d}', exist_ok=True)
os.makedirs(f'{w}/small', exist_ok=True)
PY
# Record files for the growth rows: about 26 bytes a record, so that 5M records
# (132 MB) stay within the 128 MiB the program reads.
sizes="10k:10000 100k:100000 1m:1000000 5m:5000000"
if want growth || want follow; then
    python3 - "$work" $sizes <<'PY'
import sys
w = sys.argv[1]
for arg in sys.argv[2:]:
    name, n = arg.split(':')
    n = int(n)
    with open(f'{w}/rec{name}.txt', 'wb') as f:
        out = []
        for i in range(n):
            if i % 50 == 0:
                out.append(b'[section %d]\r\n' % (i // 50))
            out.append(b'u%07d=Pa55word%07d\r\n' % (i, i * 7919 % 10000000))
            if len(out) > 100000:
                f.write(b''.join(out)); out = []
        f.write(b''.join(out))
PY
fi
# The last record of a file of N records: its section, its login, its line.
last_section() { echo "section $((($1 - 1) / 50))"; }
last_key() { printf 'u%07d' $(($1 - 1)); }
last_line() { echo $(($1 + ($1 + 49) / 50)); }
# Wall time of one whole command, in ms. Its output goes to a pipe: grep writing
# to /dev/null stops at the first match.
wall() {
    python3 -c 'import subprocess, sys, time
t = time.perf_counter()
r = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
print(f"{(time.perf_counter() - t) * 1000:.2f}")
sys.exit(r.returncode)' "$@"
}

root=$XDG_DATA_HOME/korvalind
# A program ended just before may still be writing its settings on its way out.
seed() {
    rm -rf "$root" 2>/dev/null || { sleep 0.5; rm -rf "$root"; }
    "$probe" seed "$root" "${1:-}" 2>/dev/null
}

# stats NAME VALUES...: "min median"
stats() {
    python3 -c 'import sys,statistics as s; v=[float(x) for x in sys.argv[1:]]; print(f"{min(v):.2f} {s.median(v):.2f}")' "$@"
}
median() { stats "$@" | cut -d" " -f2; }
rows=()
# row WHAT GOAL UNIT "program values" "yardstick values" MAXRATIO (- for none)
row() {
    local what=$1 goal=$2 unit=$3 pv=$4 yv=$5 max=$6
    local p y ratio ok
    p=$(stats $pv)
    if [ -n "$yv" ]; then
        y=$(stats $yv)
        ratio=$(python3 -c "print(f'{$(median $pv)/$(median $yv):.2f}')")
        if [ "$max" = - ]; then
            ok="-" # shown for comparison only
        else
            ok=$(python3 -c "print('yes' if $ratio <= $max else 'NO')")
        fi
    else
        y="-"
        ratio="-"
        if [ "$max" = - ]; then
            ok="-"
        else
            ok=$(python3 -c "print('yes' if $(median $pv) <= $max else 'NO')")
        fi
    fi
    rows+=("$(printf '| %s | %s %s | %s | %s | %s | %s |' "$what" "$p" "$unit" "$y" "$ratio" "$goal" "$ok")")
}

declare -A P Y
add() { P[$1]="${P[$1]:-} $2"; }
addy() { Y[$1]="${Y[$1]:-} $2"; }

for r in $(seq "$runs"); do
    echo "run $r of $runs" >&2
    # Odd runs start with the program, even ones with the yardstick.
    for side in $( [ $((r % 2)) = 1 ] && echo "p y" || echo "y p"); do
        if [ "$side" = p ]; then
            if want line; then
                seed "$work/line1m.txt"
                read -r open next < <("$probe" editor "$work/line1m.txt" "$work/small.txt" 2>/dev/null)
                add line_open "$open"; add line_next "$next"
                read -r _ type < <("$pixelwait" --setup ctrl+End x -- "$probe" serve-editor "$work/line1m.txt" 2>/dev/null)
                read -r _ scroll < <("$pixelwait" --setup ctrl+Home Next -- "$probe" serve-editor "$work/line1m.txt" 2>/dev/null)
                add line_type "$type"; add line_scroll "$scroll"
                add line_idle "$("$probe" idle "$work/line1m.txt" 2>/dev/null)"
                add short_idle "$("$probe" idle "$work/ed20m.txt" 2>/dev/null)"
            fi
            if want editor; then
                add ed20 "$("$probe" editor "$work/ed20m.txt" 2>/dev/null)"
                add ed2 "$("$probe" editor "$work/ed2m.txt" 2>/dev/null)"
            fi
            if want lockbox; then
                read -r _ key < <("$pixelwait" --runs 9 a -- "$probe" lockbox 2>/dev/null)
                read -r _ lag < <("$pixelwait" --burst 20 --gap 25 a -- "$probe" lockbox 2>/dev/null)
                add key "$key"; add lag "$lag"
            fi
            seed
            if want start; then
                add start "$(cd "$work/small" && "$mapwait" "$program" 2>/dev/null)"
                add start_big "$(cd "$work/big" && "$mapwait" "$program" 2>/dev/null)"
                add start_small "$(cd "$work/small" && "$mapwait" "$program" 2>/dev/null)"
            fi
            want mask && add mask "$("$probe" mask 10000 2>/dev/null)"
            want cell && add cell "$("$probe" cell 2>/dev/null)"
            if want memory; then
                # Read once the program has ended: it writes its settings as it ends,
                # and the next seed removes them.
                read -r _ empty <<<"$(cd "$work/small" && "$mapwait" --hwm "$program" 2>/dev/null)"
                seed "$work/cred1m.txt"
                read -r _ full <<<"$(cd "$work/small" && "$mapwait" --hwm "$program" 2>/dev/null)"
                add mem "$(python3 -c "print(($full - $empty) * 1024 / 1000000)")"
            fi
            if want follow; then
                # The file's time changes once a second: each change is a whole
                # reload of 5M records. A key's wait is averaged over 25 keys,
                # so that the keys that fall into a reload count.
                ( while :; do touch "$work/rec5m.txt"; sleep 1; done ) &
                toucher=$!
                read -r _ busy < <("$pixelwait" --runs 25 --mean Down -- "$probe" serve-list \
                    "$work/rec5m.txt" 2>/dev/null)
                kill "$toucher"; wait "$toucher" 2>/dev/null || true; toucher=""
                add follow_busy "$busy"
            fi
            if want growth; then
                for size in $sizes; do
                    name=${size%%:*} n=${size##*:}
                    add "load_$name" "$("$probe" load "$work/rec$name.txt" 2>/dev/null)"
                    add "write_$name" "$(wall "$probe" write "$work/rec$name.txt" \
                        "$(last_section "$n")" "$(last_key "$n")" "new-$r")"
                done
                read -r peak bytes add_ms <<<"$("$probe" add "$work/rec5m.txt" "$(last_section 5000000)" \
                    "$(last_key 5000000)" 2>/dev/null)"
                add add_peak "$(python3 -c "print($peak / 1e6)")"
                add add_times "$(python3 -c "print($peak / $bytes)")"
                add add_ms "$add_ms"
            fi
        else
            if want editor; then
                addy ed20 "$("$yard" plaintext "$work/ed20m.txt" 2>/dev/null)"
                addy ed2 "$("$yard" plaintext "$work/ed2m.txt" 2>/dev/null)"
            fi
            if want lockbox; then
                read -r _ key < <("$pixelwait" --runs 9 a -- "$yard" lockbox 2>/dev/null)
                read -r _ lag < <("$pixelwait" --burst 20 --gap 25 a -- "$yard" lockbox 2>/dev/null)
                addy key "$key"; addy lag "$lag"
            fi
            if want start; then
                addy start "$(cd "$work/small" && "$mapwait" "$yard" window 2>/dev/null)"
                addy start_widgets "$(cd "$work/small" && "$mapwait" "$yard" widgets 2>/dev/null)"
            fi
            want mask && addy mask "$("$yard" regex 10000 2>/dev/null)"
            if want follow; then
                read -r _ quiet < <("$pixelwait" --runs 25 --mean Down -- "$probe" serve-list \
                    "$work/rec5m.txt" 2>/dev/null)
                addy follow_quiet "$quiet"
            fi
            want memory && addy mem "$("$yard" split "$work/cred1m.txt")"
            if want growth; then
                for size in $sizes; do
                    name=${size%%:*} n=${size##*:}
                    addy "load_$name" "$(wall grep -c = "$work/rec$name.txt")"
                    addy "write_$name" "$(wall sed -i "$(last_line "$n")s/=.*/=new-$r/" "$work/rec$name.txt")"
                done
            fi
        fi
    done
done

if want growth; then
    echo "growth (Google Benchmark, in process) ..." >&2
    gb=$("$gbench" --benchmark_filter='BM_WritePrivateProfileString/(25000|250000)$' \
        --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null)
    # Every repetition's time of one benchmark (the aggregates are left out).
    gtime() { echo "$gb" | awk -F, -v n="\"$1\"" '$1 == n { printf "%s ", $3 }'; }
    write1=$(gtime BM_WritePrivateProfileString/25000); write10=$(gtime BM_WritePrivateProfileString/250000)
fi

if want start; then
    # The same start under a window manager on a display of its own: openbox
    # answers the frame request the program sends before its first map,
    # fluxbox lists it and never answers. Interleaved as above.
    echo "the start under openbox and under fluxbox ..." >&2
    declare -A wm_display
    # No wallpaper for fluxbox: its setter may fail and show a box, a window
    # mapped amid the timings.
    mkdir -p "$HOME/.fluxbox"
    echo 'background: none' >"$HOME/.fluxbox/overlay"
    for wmname in openbox fluxbox; do
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display.$wmname" >/dev/null 2>&1 &
        wm_session_pids+=($!)
        for _ in $(seq 100); do [ -s "$work/display.$wmname" ] && break; sleep 0.05; done
        wm_display[$wmname]=:$(head -1 "$work/display.$wmname")
        DISPLAY=${wm_display[$wmname]} "$wmname" >/dev/null 2>&1 &
        wm_session_pids+=($!)
        for _ in $(seq 100); do
            DISPLAY=${wm_display[$wmname]} xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
                grep -q 'window id' && break
            sleep 0.1
        done
    done
    sleep 1
    for r in $(seq "$runs"); do
        for wmname in $( [ $((r % 2)) = 1 ] && echo "openbox fluxbox" || echo "fluxbox openbox"); do
            seed
            add "start_$wmname" "$(cd "$work/small" && DISPLAY=${wm_display[$wmname]} "$mapwait" "$program" 2>/dev/null)"
        done
    done
fi

if want place; then
    # Every place the main window is seen at from its map on (the watcher
    # prints one line for the map and one for each move).
    echo "the window's place under openbox ..." >&2
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
    seed
    for r in $(seq "$runs"); do
        (cd "$work/small" && exec "$places" 1 "$program" >"$work/places" 2>/dev/null) || true
        started=$(sed -n 's/^started //p' "$work/places")
        [ -n "$started" ] && kill "$started" 2>/dev/null || true
        add place "$(grep -cE '^(map|moved) ' "$work/places" || true)"
    done
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
fi

if want line; then
    row "editor, one 1 MB line: open" "< 1000 ms" ms "${P[line_open]}" "" 1000
    row "editor, one 1 MB line: a key typed at its end, to its pixels" "<= 50 ms" ms "${P[line_type]}" "" 50
    row "editor, one 1 MB line: Page Down, to its pixels" "<= 10 ms" ms "${P[line_scroll]}" "" 10
    row "editor, next opening (10-byte file) after it" "< 1000 ms" ms "${P[line_next]}" "" 1000
    row "editor idle, one 1 MB line, nothing pressed: main-thread CPU per second" \
        "<= 2 ms" ms "${P[line_idle]}" "" 2
    row "editor idle: one 1 MB line vs 20 MB of short lines (for comparison)" \
        "-" ms "${P[line_idle]}" "${P[short_idle]}" -
fi
want editor && row "editor, 20 MB of 470k lines (vs bare QPlainTextEdit)" "<= 1.3x" ms "${P[ed20]}" "${Y[ed20]}" 1.3
if want lockbox; then
    row "lock box, key to asterisk on screen (vs bare password QLineEdit)" "<= 1.5x" ms "${P[key]}" "${Y[key]}" 1.5
    row "lock box, 20 keys 25 ms apart: last key to its asterisk" "no backlog (<= 1.5x)" ms "${P[lag]}" "${Y[lag]}" 1.5
fi
if want start; then
    row "start to mapped window, no file (vs bare Qt window)" "<= 1.3x" ms "${P[start]}" "${Y[start]}" 1.3
    row "start to mapped window, no file (vs a bare Qt window with the same menus, list and fonts)" \
        "<= 1.1x" ms "${P[start]}" "${Y[start_widgets]}" 1.1
    row "start in a folder of 10k subfolders (vs a small folder)" "<= 1.2x" ms "${P[start_big]}" "${P[start_small]}" 1.2
    row "start to mapped window under fluxbox, which never answers the frame request (vs under openbox)" \
        "<= 1.3x" ms "${P[start_fluxbox]}" "${P[start_openbox]}" 1.3
fi
want mask && row "chooser mask *.txt over 10k names (vs a regex built once)" "<= 2x" ms "${P[mask]}" "${Y[mask]}" 2
want cell && row "repaint of a list holding a 1 MB cell" "<= 5 ms" ms "${P[cell]}" "" 5
want memory && row "memory per record at 1M records, peak (vs naive std::string split)" "<= 1.3x" B "${P[mem]}" "${Y[mem]}" 1.3
want place && row "the main window's position at its map: places it is seen at from its map on (openbox)" \
    "1" places "${P[place]}" "" 1
if want growth; then
    for size in $sizes; do
        name=${size%%:*}
        row "File > Open of $name records, to the list painted (vs grep -c over the file)" "-" ms \
            "${P[load_$name]}" "${Y[load_$name]}" -
    done
    row "growth: File > Open, 1M vs 100k records" "<= 11x" ms "${P[load_1m]}" "${P[load_100k]}" 11
    row "growth: grep -c, 1M vs 100k records (for comparison)" "-" ms "${Y[load_1m]}" "${Y[load_100k]}" -
    for size in $sizes; do
        name=${size%%:*}
        goal=- max=-
        [ "$name" = 5m ] && goal="<= 0.8x" max=0.8
        row "one record write at $name records, whole command (vs sed -i on the same line)" "$goal" \
            ms "${P[write_$name]}" "${Y[write_$name]}" "$max"
    done
    row "Add record's Apply at 5M records: the click to the list painted again" "-" ms \
        "${P[add_ms]}" "" -
    row "Add record at 5M records: peak memory from the click to idle" "-" MB "${P[add_peak]}" "" -
    row "Add record at 5M records: peak memory, times the file" "<= 3x" x "${P[add_times]}" "" 3
    row "growth: record write (read, edit, atomic replace), 250k vs 25k lines" "<= 12x" ms "$write10" "$write1" 12
fi
want follow && row "list at 5M records, a key to its pixels while another program changes the file once a second (vs the file untouched)" \
    "<= 1.5x" ms "${P[follow_busy]}" "${Y[follow_quiet]}" 1.5
if want editor; then
    row "growth: editor, 20 MB vs 2 MB" "<= 12x" ms "${P[ed20]}" "${P[ed2]}" 12
    # Not ours to meet: how the bare QPlainTextEdit grows in the same run.
    row "growth: bare QPlainTextEdit, 20 MB vs 2 MB (for comparison)" "-" ms "${Y[ed20]}" "${Y[ed2]}" -
fi

echo
echo "$runs runs each, interleaved; $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| what | program min / median | yardstick min / median | ratio | goal | within |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
