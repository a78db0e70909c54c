#!/usr/bin/env bash
# The layering check on small trees: each case writes one include into one file and expects the
# check to pass or to name that file; then the repository itself must pass.
set -u
script="$1"
repo="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# file | include line | expected: ok or fail
cases=(
    'model/level.h|#include "platform/data_folder.h"|fail'
    'model/level.h|#include "model/cell.h"|ok'
    'model/level.cpp|#include <nlohmann/json.hpp>|ok'
    'model/level.cpp|#include <unordered_map>|ok'
    'model/level.cpp|#include <nettle/des.h>|fail'
    'model/level.cpp|#include <zlib.h>|fail'
    'platform/core/engine.h|#include "platform/graphics.h"|fail'
    'platform/graphics.h|#include "platform/core/engine.h"|ok'
    'platform/graphics.h|#include "platform/draw/draw_list.h"|fail'
    'platform/headless/host.cpp|#include "platform/draw/draw_list.h"|ok'
    'platform/headless/host.cpp|#include "platform/sdl/renderer.h"|fail'
    'play/maze_manager.cpp|#include "app/my_application.h"|fail'
    'play/maze_manager.cpp|#include "tools/batch/grid.h"|fail'
    'play/maze_manager.cpp|#include "scenes/scenes.h"|fail'
    'play/maze_manager.cpp|  #  include <model/level.h>|ok'
    'app/game_shell.cpp|#include "play/board_shell.h"|ok'
    'app/audio.cpp|#include "tools/batch/grid.h"|fail'
    'tools/grid.cpp|#include "app/costanti.h"|fail'
    'tools/level_builder.cpp|#include "play/board_view.h"|ok'
    'puzzle/solver.cpp|#include "tools/batch/grid.h"|fail'
    'tools/batch/curation.cpp|#include "puzzle/solver.h"|ok'
    'tools/batch/curation.cpp|#include "platform/core/log.h"|fail'
    'tools/batch/curation.cpp|#include "tools/level_builder.h"|fail'
    'tools/level_builder.cpp|#include "tools/batch/curation.h"|ok'
    'scenes/game.cpp|#include "platform/sdl/sdl_platform.h"|fail'
    'scenes/game.cpp|#include "app/audio.h"|ok'
    'app/audio.cpp|#include <SDL.h>|fail'
    'tools/panel.cpp|#include <SDL_mixer.h>|fail'
    'cmd/dotpath.cpp|#include <SDL2/SDL.h>|fail'
    'platform/sdl/renderer.cpp|#include <SDL_ttf.h>|ok'
    'tests/sdl/sound_test.cpp|#include <SDL.h>|ok'
    'tests/data/levels_test.cpp|#include <SDL.h>|fail'
    'cmd/dotpath.cpp|#include "scenes/scenes.h"|ok'
    'tests/game/x.cpp|#include "app/my_application.h"|ok'
)
for c in "${cases[@]}"; do
    IFS='|' read -r file include want <<<"$c"
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
    printf '#pragma once\n%s\n' "$include" >"$tmp/tree/$file"
    out=$("$script" "$tmp/tree" 2>&1)
    rc=$?
    if [ "$want" = ok ] && [ $rc -ne 0 ]; then
        echo "FAIL: $file with '$include' should pass: $out"; failures=$((failures + 1))
    elif [ "$want" = fail ] && { [ $rc -eq 0 ] || ! grep -q "^$file:2:" <<<"$out"; }; then
        echo "FAIL: $file with '$include' should be refused: $out"; failures=$((failures + 1))
    fi
done

if ! out=$("$script" "$repo"); then
    echo "FAIL: the repository breaks its layering:"; echo "$out"; failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "all layering cases hold"
exit $((failures > 0))
