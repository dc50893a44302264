#!/usr/bin/env python3
"""Fails when a library links or includes one above it.

    python3 tools/check-layering.py [--graph <targets.dot>] [--root <repository>]

The include half reads every source under engine/, game/ and app/. The link half reads a target graph written by
`cmake --graphviz=<file>` (tools/test.sh writes build/asan/targets.dot when it configures); without --graph only
the includes are checked. Exits 0 when the layering holds, 1 with one line per offence otherwise, 2 on a usage
error.
"""

import argparse
import os
import re
import sys

# Each library, by source folder, with the folders it may include and link. The engine's folders build on each
# other in this order; ui, platform, audio and network are peers that never reach each other. The game sits above
# the whole engine, and no engine folder ever reaches the game, the app, the tools or the tests.
ENGINE_LOWER = {
    "engine/core": [],
    "engine/json": ["engine/core"],
    "engine/renderer": ["engine/core", "engine/json"],
    "engine/scene": ["engine/core", "engine/json", "engine/renderer"],
    "engine/text": ["engine/core", "engine/json", "engine/renderer", "engine/scene"],
}
ENGINE_TOP = ["engine/ui", "engine/platform", "engine/audio", "engine/network"]
ENGINE = list(ENGINE_LOWER) + ENGINE_TOP
ALLOWED = dict(ENGINE_LOWER)
for top in ENGINE_TOP:
    ALLOWED[top] = list(ENGINE_LOWER)
ALLOWED.update({
    # The page reader runs as a program of its own: it stands on nothing of the engine.
    "game/pagereader": [],
    "game/data": ENGINE,
    "game/services": ENGINE,
    "game/content": ENGINE + ["game/data"],
    "game/screens": ENGINE + ["game/data", "game/services", "game/pagereader"],
    "app": ENGINE + ["game/data", "game/services", "game/pagereader", "game/screens"],
})

# Folders outside those that count as one of them: the UI library's image tool, run while it builds.
FOLDER_ALIAS = {"tools/ui_bar_images": "engine/ui"}

# The CMake targets of those folders.
TARGET_FOLDER = {"engine_" + folder.split("/")[1]: folder for folder in ENGINE}
TARGET_FOLDER.update({
    "engine_ui_bar_images": "engine/ui",
    "ui_bar_images": "engine/ui",
    "game_page_text": "game/pagereader",
    "game_page_tree": "game/pagereader",
    "page-reader": "game/pagereader",
    "game_data": "game/data",
    "game_services": "game/services",
    "game_content": "game/content",
    "game_screens": "game/screens",
    "app_shell": "app",
})

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def folder_of(path):
    """The library folder a repository path belongs to, or None."""
    for folder in sorted(list(ALLOWED) + list(FOLDER_ALIAS), key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return FOLDER_ALIAS.get(folder, folder)
    return None


def project_folder(path):
    """The top folder an include names (for libraries: their folder), or None for a system header."""
    folder = folder_of(path)
    if folder:
        return folder
    first = path.split("/", 1)[0]
    return first if first in ("engine", "game", "app", "tools", "tests", "bench", "fuzz") else None


def check_includes(root):
    offences = []
    for top in ["engine", "game", "app"] + list(FOLDER_ALIAS):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                own = folder_of(path)
                if own is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = project_folder(match.group(1))
                        if target is None or target == own or target in ALLOWED[own]:
                            continue
                        offences.append('%s:%d: %s includes "%s" (%s is not below it)'
                                        % (path, number, own, match.group(1), target))
    return offences


NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"\\]+)(?:\\n[^"]*)?", shape = (\w+)')
EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')


def check_links(graph_path):
    names = {}
    external = set()
    edges = []
    with open(graph_path, encoding="utf-8") as graph:
        for line in graph:
            node = NODE.match(line)
            if node:
                names[node.group(1)] = node.group(2)
                # Imported targets carry a namespace; plain files and flags are septagons.
                if node.group(3) == "septagon" or "::" in node.group(2):
                    external.add(node.group(1))
                continue
            edge = EDGE.match(line)
            if edge:
                edges.append((edge.group(1), edge.group(2)))
    if not names:
        return ["%s: no targets in the graph (not written by cmake --graphviz?)" % graph_path]
    offences = []
    for source, target in edges:
        own = TARGET_FOLDER.get(names.get(source))
        if own is None or target in external:
            continue
        dependency = names.get(target, target)
        folder = TARGET_FOLDER.get(dependency)
        if folder == own or (folder is not None and folder in ALLOWED[own]):
            continue
        what = "%s (%s, not below it)" % (dependency, folder) if folder else "%s (not a library below it)" % dependency
        offences.append("%s: %s links %s" % (graph_path, names[source], what))
    return offences


def main():
    parser = argparse.ArgumentParser(description="Fails when a library links or includes one above it.")
    parser.add_argument("--graph", help="target graph written by cmake --graphviz")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="repository root (default: the one holding this script)")
    arguments = parser.parse_args()
    root = os.path.abspath(arguments.root)
    offences = check_includes(root)
    if arguments.graph:
        offences += check_links(arguments.graph)
    for offence in offences:
        print("layering: " + offence, file=sys.stderr)
    if offences:
        print("layering: %d offence(s). Order: core < json < renderer < scene < text < {ui, platform, audio, "
              "network} < game/{data, services} < game/{content, screens} < app; game/pagereader < game/screens." % len(offences), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
