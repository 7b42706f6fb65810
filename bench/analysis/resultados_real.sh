#!/usr/bin/env bash
# The found-models window of the real program, timed from outside it: on a virtual X display under
# a window manager, the program opens a Boston model file (boston_vtq: all seven transformations,
# "Número de modelos" set to the count) with Ctrl+O, runs "Calcular a equação de regressão" from
# the ribbon's key tips and "Calcular" in the options; watch_windows takes the moment the progress
# window ("Calculando a Regressão Linear") goes and then the moment the found-models window
# ("Opções - Equações de regressão") shows and stops changing. The goal: painted within 500 ms of
# the search's end at 9 999 models.
#
#   bench/analysis/resultados_real.sh [counts=1000,9999]
# QUORAL_BUILD_DIR (default build, configured with -DQUORAL_BUILD_BENCH=ON), QUORAL_JOBS (default 3),
# QUORAL_BENCH_SHOTS=DIR keeps a picture of the screen at each step (ImageMagick's import). Needs
# scripts/setup-deps --bench (R's MASS for the sample, openbox, xdotool).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${QUORAL_BUILD_DIR:-build}
counts=${1:-1000,9999}
cmake --build "$build" --parallel "${QUORAL_JOBS:-3}" --target quoral boston_vtq watch_windows >/dev/null
bin=$PWD/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run on its own display: prints the watcher's line.
run_one() {
    local model=$1 shots=${QUORAL_BENCH_SHOTS:-}
    local home=$work/home
    rm -rf "$home"
    # The shipped database with a company, which the program asks for before anything else.
    local db=$home/Documents/Quoral/Dados/QuoralBR.db
    mkdir -p "$(dirname "$db")"
    cp "$bin/../Dados/QuoralBR.db" "$db"
    chmod u+w "$db"
    sqlite3 "$db" "INSERT INTO TabAux_Empresas (CNPJ, Razao_Social, CREA) VALUES ('1', 'Avalia', 'C');
                   INSERT INTO TabAux_Profissionais (Id_CNPJ, Nome, Categoria) VALUES (1, 'R', 1), (1, 'T', 2);"
    HOME=$home XDG_CONFIG_HOME=$home/.config BIN=$bin MODEL=$model SHOTS=$shots \
        xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
        set -u
        shot() { [ -n "$SHOTS" ] && import -window root "$SHOTS/$1.png" 2>/dev/null || true; }
        openbox >/dev/null 2>&1 & wm=$!
        sleep 1
        QT_QPA_PLATFORM=xcb "$BIN/quoral" --no-splash >"$HOME/quoral.log" 2>&1 & app=$!
        # The main window up with the database open.
        xdotool search --sync --onlyvisible --name "^Quoral" >/dev/null
        sleep 3
        shot 1-main
        xdotool key --clearmodifiers ctrl+o
        sleep 2
        shot 2-open
        xdotool type --delay 5 "$MODEL"
        xdotool key Return
        sleep 4
        shot 3-model
        xdotool key F10
        sleep 1
        shot 4-tips
        # "Ferramentas", then its "Calcular" (Regressão Linear): the options window.
        for k in f c; do xdotool key "$k"; sleep 1; done
        opcoes=$(xdotool search --sync --onlyvisible --name "^Regressão Linear$" | head -1)
        sleep 2
        shot 5-options
        "$BIN/watch_windows" "Calculando a Regressão Linear" "Opções - Equações de regressão" 3000 ${WATCH_TIMEOUT:-900} & watch=$!
        sleep 0.5
        # "Calcular" by the mouse (Enter and Tab stay in the grid of the options): the button sits
        # 159 px left of the right edge and 25 px above the bottom edge.
        eval "$(xdotool getwindowgeometry --shell "$opcoes")"
        xdotool mousemove --window "$opcoes" $((WIDTH - 159)) $((HEIGHT - 25)) click 1
        wait $watch
        shot 6-found
        kill -9 $app 2>/dev/null
        kill $wm 2>/dev/null
        wait 2>/dev/null
        true
    '
}

IFS=, read -ra list <<<"$counts"
for n in "${list[@]}"; do
    model=$work/boston_$n.vtq
    "$bin/boston_vtq" "$model" "$n"
    printf '%5d models: ' "$n"
    run_one "$model"
done
