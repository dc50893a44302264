#!/usr/bin/env python3
"""The layering check fails on an include or a link that goes up, and passes the same tree without it."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layering.py")


def write(root, path, text):
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    with open(os.path.join(root, path), "w", encoding="utf-8") as out:
        out.write(text)


def run(root, graph=None):
    command = [sys.executable, SCRIPT, "--root", root] + (["--graph", graph] if graph else [])
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stderr


GRAPH = """digraph "Project" {
    "node0" [ label = "engine_core\\n(engine::core)", shape = octagon ];
    "node1" [ label = "engine_scene\\n(engine::scene)", shape = octagon ];
    "node2" [ label = "game_data\\n(game::data)", shape = octagon ];
    "node3" [ label = "PkgConfig::ZLIB", shape = pentagon ];
    "node1" -> "node0"  // engine_scene -> engine_core
    "node0" -> "node3" [ style = dotted ] // engine_core -> PkgConfig::ZLIB
    "node2" -> "node1"  // game_data -> engine_scene
%s}
"""

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as root:
    write(root, "engine/core/Ref.h", '#pragma once\n#include <atomic>\n#include "engine/core/Log.h"\n')
    write(root, "engine/scene/Node.h", '#include "engine/core/Ref.h"\n')
    write(root, "engine/ui/Button.h", '#include "engine/scene/Node.h"\n')
    write(root, "game/screens/Title.cpp", '#include "engine/ui/Button.h"\n#include "game/data/Save.h"\n')
    write(root, "app/Main.cpp", '#include "game/screens/Title.h"\n')
    write(root, os.path.join(root, "clean.dot"), GRAPH % "")
    code, message = run(root, os.path.join(root, "clean.dot"))
    expect(code == 0, "a clean tree fails: " + message)

    # An engine folder including one above it, a peer, and the game.
    write(root, "engine/core/Bad.cpp", '#include "engine/scene/Node.h"\n')
    write(root, "engine/ui/Peer.cpp", '  #  include "engine/platform/Device.h"\n')
    write(root, "engine/text/Game.cpp", '#include "game/data/Save.h"\n')
    write(root, "game/data/Up.cpp", '#include "game/screens/Title.h"\n')
    # The page reader is a program of its own: nothing of the engine or the screens.
    write(root, "game/pagereader/Reader.cpp", '#include "engine/core/Ref.h"\n')
    code, message = run(root)
    expect(code == 1, "planted includes pass")
    for line in ('engine/core/Bad.cpp:1: engine/core includes "engine/scene/Node.h"',
                 'engine/ui/Peer.cpp:1: engine/ui includes "engine/platform/Device.h"',
                 'engine/text/Game.cpp:1: engine/text includes "game/data/Save.h"',
                 'game/data/Up.cpp:1: game/data includes "game/screens/Title.h"',
                 'game/pagereader/Reader.cpp:1: game/pagereader includes "engine/core/Ref.h"'):
        expect(line in message, "no offence for " + line + " in:\n" + message)
    for name in ("engine/core/Bad.cpp", "engine/ui/Peer.cpp", "engine/text/Game.cpp", "game/data/Up.cpp",
                 "game/pagereader/Reader.cpp"):
        os.remove(os.path.join(root, name))

    # An engine library linking one above it and the game.
    write(root, "bad.dot", GRAPH % '    "node0" -> "node1"  // engine_core -> engine_scene\n'
                                   '    "node1" -> "node2"  // engine_scene -> game_data\n')
    code, message = run(root, os.path.join(root, "bad.dot"))
    expect(code == 1, "planted links pass")
    expect("engine_core links engine_scene" in message, "no offence for the upward link in:\n" + message)
    expect("engine_scene links game_data" in message, "no offence for the game link in:\n" + message)

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
