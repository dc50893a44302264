#!/usr/bin/env python3
"""The layering check passes a clean tree and the repository, and fails on each planted include or link that
reaches a library its table does not let it reach, however the include is spelled."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "tools", "check-layering.py")

# A tree that holds to the layers, with every include spelling the check reads.
CLEAN = {
    "engine/core/Ref.h": '#pragma once\n#include <atomic>\n#include "engine/core/Log.h"\n',
    "engine/core/Log.h": "#pragma once\n",
    "engine/json/Json.h": '#include "../core/Ref.h"\n',
    "engine/scene/Node.h": '#include "engine/core/Ref.h"\n#include <engine/renderer/Texture.h>\n',
    "engine/scene/actions/Action.cpp": '#include "Action.h"\n#include "../Node.h"\n#include FT_FREETYPE_H\n',
    "engine/scene/actions/Action.h": "#pragma once\n",
    "engine/text/Label.cpp": '#include "../scene/Node.h"\n',
    "engine/ui/Button.h": '#include "engine/scene/Node.h"\n#include "engine/text/Label.h"\n',
    "engine/platform/Device.cpp": '#include "engine/text/Label.h"\n#include "engine/json/Json.h"\n',
    "engine/audio/Sound.cpp": '#include "engine/core/Ref.h"\n',
    "engine/network/Http.cpp": '#include "engine/json/Json.h"\n',
    "game/data/Save.h": '#include <engine/json/Json.h>\n#include "engine/core/Ref.h"\n',
    "game/services/Store.cpp": '#include "engine/json/Json.h"\n',
    "game/content/Art.cpp": '#include "engine/renderer/Image.h"\n#include "game/data/Save.h"\n',
    "game/screens/Title.cpp": '#include "engine/ui/Button.h"\n#include "game/data/Save.h"\n#include "lab/Lab.h"\n',
    "game/screens/lab/Lab.h": '#include "../Title.h"\n#include "game/services/Store.h"\n',
    "app/Main.cpp": '#include "game/screens/Title.h"\n',
    "tools/ui_bar_images/Bars.cpp": '#include "engine/core/Ref.h"\n',
}

GRAPH = """digraph "Project" {
    "node0" [ label = "engine_core\\n(engine::core)", shape = octagon ];
    "node1" [ label = "engine_scene\\n(engine::scene)", shape = octagon ];
    "node2" [ label = "game_data\\n(game::data)", shape = octagon ];
    "node3" [ label = "PkgConfig::ZLIB", shape = pentagon ];
    "node4" [ label = "engine_renderer\\n(engine::renderer)", shape = octagon ];
    "node5" [ label = "engine_audio\\n(engine::audio)", shape = octagon ];
    "node6" [ label = "engine_json\\n(engine::json)", shape = octagon ];
    "node1" -> "node4"  // engine_scene -> engine_renderer
    "node4" -> "node0"  // engine_renderer -> engine_core
    "node0" -> "node3" [ style = dotted ] // engine_core -> PkgConfig::ZLIB
    "node5" -> "node0"  // engine_audio -> engine_core
    "node6" -> "node0"  // engine_json -> engine_core
    "node2" -> "node6"  // game_data -> engine_json
%s}
"""

# Each planted include: the file, its text, and the offence the check must name.
PLANTED_INCLUDES = [
    ("upward", "engine/core/Bad.cpp", '#include "engine/scene/Node.h"\n',
     'engine/core/Bad.cpp:1: engine/core includes "engine/scene/Node.h"'),
    ("peer", "engine/ui/Peer.cpp", '  #  include "engine/platform/Device.h"\n',
     'engine/ui/Peer.cpp:1: engine/ui includes "engine/platform/Device.h"'),
    ("game, quoted", "engine/text/Game.cpp", '#include "game/data/Save.h"\n',
     'engine/text/Game.cpp:1: engine/text includes "game/data/Save.h"'),
    ("game, angle brackets", "engine/text/Game.cpp", "#include <game/data/Save.h>\n",
     'engine/text/Game.cpp:1: engine/text includes "game/data/Save.h"'),
    ("game, relative", "engine/text/Game.cpp", '#include "../../game/data/Save.h"\n',
     'engine/text/Game.cpp:1: engine/text includes "../../game/data/Save.h, that is game/data/Save.h"'),
    ("game, relative from a subfolder", "engine/scene/actions/Game.cpp", '#include "../../../game/data/Save.h"\n',
     'engine/scene/actions/Game.cpp:1: engine/scene includes "../../../game/data/Save.h, that is '
     'game/data/Save.h"'),
    ("game, through a detour", "engine/core/Game.cpp", '#include "engine/core/../../game/data/Save.h"\n',
     'engine/core/Game.cpp:1: engine/core includes "engine/core/../../game/data/Save.h, that is '
     'game/data/Save.h"'),
    ("app, digraph", "engine/audio/App.cpp", '%:include <app/Main.h>\n',
     'engine/audio/App.cpp:1: engine/audio includes "app/Main.h"'),
    ("tests", "engine/core/Test.cpp", '#include "tests/support/Fixture.h"\n',
     'engine/core/Test.cpp:1: engine/core includes "tests/support/Fixture.h"'),
    ("data on the renderer", "game/data/Draw.cpp", '#include "engine/renderer/Texture.h"\n',
     'game/data/Draw.cpp:1: game/data includes "engine/renderer/Texture.h"'),
    ("services on the renderer", "game/services/Draw.cpp", '#include <engine/renderer/Texture.h>\n',
     'game/services/Draw.cpp:1: game/services includes "engine/renderer/Texture.h"'),
    ("audio on the scene", "engine/audio/Node.cpp", '#include "engine/scene/Node.h"\n',
     'engine/audio/Node.cpp:1: engine/audio includes "engine/scene/Node.h"'),
    ("audio on json", "engine/audio/Json.cpp", '#include "../json/Json.h"\n',
     'engine/audio/Json.cpp:1: engine/audio includes "../json/Json.h, that is engine/json/Json.h"'),
    ("renderer on json", "engine/renderer/Json.cpp", '#include "engine/json/Json.h"\n',
     'engine/renderer/Json.cpp:1: engine/renderer includes "engine/json/Json.h"'),
    ("data on the screens", "game/data/Up.cpp", '#include "game/screens/Title.h"\n',
     'game/data/Up.cpp:1: game/data includes "game/screens/Title.h"'),
    ("the bar tool on the platform", "tools/ui_bar_images/Up.cpp", '#include "engine/platform/Device.h"\n',
     'tools/ui_bar_images/Up.cpp:1: engine/ui includes "engine/platform/Device.h"'),
]

# Each planted link: the edge added to the graph and the offence the check must name.
PLANTED_LINKS = [
    ("upward", '"node0" -> "node1"  // engine_core -> engine_scene', "engine_core links engine_scene"),
    ("engine on the game", '"node1" -> "node2"  // engine_scene -> game_data', "engine_scene links game_data"),
    ("data on the renderer", '"node2" -> "node4"  // game_data -> engine_renderer', "game_data links engine_renderer"),
    ("audio on the scene", '"node5" -> "node1"  // engine_audio -> engine_scene', "engine_audio links engine_scene"),
    ("renderer on json", '"node4" -> "node6"  // engine_renderer -> engine_json', "engine_renderer links engine_json"),
]


def run(root, graph=None):
    command = [sys.executable, SCRIPT, "--root", root] + (["--graph", graph] if graph else [])
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stderr


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layering-")
        self.addCleanup(shutil.rmtree, self.root)
        for path, text in CLEAN.items():
            self.write(path, text)
        self.graph = self.write("clean.dot", GRAPH % "")

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
        return full

    def test_the_clean_tree_passes(self):
        self.assertEqual(run(self.root, self.graph), (0, ""))

    def test_the_repository_passes(self):
        code, message = run(REPOSITORY)
        self.assertEqual(code, 0, message)

    def test_each_planted_include_fails(self):
        for what, path, text, offence in PLANTED_INCLUDES:
            with self.subTest(what):
                self.write(path, text)
                code, message = run(self.root)
                os.remove(os.path.join(self.root, path))
                self.assertEqual(code, 1, message)
                self.assertIn(offence, message)
                self.assertIn("1 offence(s)", message)

    def test_each_planted_link_fails(self):
        for what, edge, offence in PLANTED_LINKS:
            with self.subTest(what):
                code, message = run(self.root, self.write("bad.dot", GRAPH % ("    %s\n" % edge)))
                self.assertEqual(code, 1, message)
                self.assertIn(offence, message)
                self.assertIn("1 offence(s)", message)

    def test_the_report_counts_circles_and_includes_back_up(self):
        # Title.cpp reaches up into lab/, whose header comes back to Title.h: one circle of two units, its two
        # includes inside it, and one include back up.
        self.write("game/screens/Title.h", '#include "game/screens/Bands.h"\n')
        result = subprocess.run([sys.executable, SCRIPT, "--root", self.root, "--report", "game/screens"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("game/screens: 3 includes among its files; 1 include circle(s), the largest of 2 units; "
                      "2 includes inside circles; 1 includes run back up from game/screens/ into its subfolders",
                      result.stdout)
        self.assertIn("circle of 2: Title lab/Lab", result.stdout)
        self.assertIn("up: game/screens/Title.cpp includes game/screens/lab/Lab.h", result.stdout)

    def test_a_wrong_root_or_a_missing_graph_never_passes(self):
        code, message = run(os.path.join(self.root, "engine", "core"))
        self.assertEqual(code, 2)
        self.assertIn("holds no engine/ folder", message)
        code, message = run(self.root, os.path.join(self.root, "missing.dot"))
        self.assertEqual(code, 1)
        self.assertIn("cannot read %s" % os.path.join(self.root, "missing.dot"), message)

    def test_a_graph_without_targets_fails(self):
        code, message = run(self.root, self.write("empty.dot", 'digraph "Project" {\n}\n'))
        self.assertEqual(code, 1)
        self.assertIn("no targets in the graph", message)


if __name__ == "__main__":
    unittest.main()
