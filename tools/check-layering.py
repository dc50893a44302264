#!/usr/bin/env python3
"""Fails when a library links or includes one above it.

    python3 tools/check-layering.py [--graph <targets.dot>] [--root <repository>]
    python3 tools/check-layering.py --report <library folder> [--root <repository>]

The include half reads every source under engine/, game/ and app/. The link half reads a target graph written by
`cmake --graphviz=<file>` (tools/test.sh writes build/asan/targets.dot when it configures); without --graph only
the includes are checked. Exits 0 when the layering holds, 1 with one line per offence otherwise, 2 on a usage
error.

--report checks nothing: it prints how a library's own files include each other (e.g. game/screens): its include
circles, the includes inside them, and the includes that run back up from its top folder (what its parts share)
into its subfolders.
"""

import argparse
import os
import re
import sys

# Each library, by source folder, with the libraries it builds on directly; it may include and link those and
# whatever they build on, nothing else. The table says what the code reaches today: ui, platform, audio and
# network never reach each other, the game's data and services stand on core and json alone, and no engine folder
# ever reaches the game, the app, the tools or the tests.
BUILDS_ON = {
    "engine/core": [],
    "engine/json": ["engine/core"],
    "engine/renderer": ["engine/core"],
    "engine/scene": ["engine/renderer"],
    "engine/text": ["engine/scene"],
    "engine/ui": ["engine/text"],
    "engine/platform": ["engine/text", "engine/json"],
    "engine/audio": ["engine/core"],
    "engine/network": ["engine/json"],
    "game/data": ["engine/json"],
    "game/services": ["engine/json"],
    "game/content": ["engine/renderer", "game/data"],
    "game/screens": ["engine/ui", "engine/platform", "engine/audio", "engine/network", "game/data", "game/services"],
    "app": ["game/screens"],
}
ENGINE = [folder for folder in BUILDS_ON if folder.startswith("engine/")]


def reach(folder):
    """Every library a library may include and link: what it builds on, and what those build on."""
    found = []
    for lower in BUILDS_ON[folder]:
        for reached in [lower] + reach(lower):
            if reached not in found:
                found.append(reached)
    return found


ALLOWED = {folder: reach(folder) for folder in BUILDS_ON}

# Folders outside those that count as one of them: the UI library's image tool, run while it builds.
FOLDER_ALIAS = {"tools/ui_bar_images": "engine/ui"}

# The CMake targets of those folders.
TARGET_FOLDER = {"engine_" + folder.split("/")[1]: folder for folder in ENGINE}
TARGET_FOLDER.update({
    "engine_ui_bar_images": "engine/ui",
    "ui_bar_images": "engine/ui",
    "game_data": "game/data",
    "game_services": "game/services",
    "game_content": "game/content",
    "game_screens": "game/screens",
    "app_shell": "app",
})

# Both spellings, `#include "..."` and `#include <...>` (and `%:`, the digraph of `#`); a computed include
# (`#include FT_FREETYPE_H`) names no path and is not read.
INCLUDE = re.compile(r'^\s*(?:#|%:)\s*include(?:_next)?\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp", ".tpp")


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


def resolve(root, path, spelling, quoted):
    """The repository path an include names, as the compiler finds it, or None when it lies outside.

    The repository root is the only include directory of the libraries. A quoted name is looked up beside the
    including file first (always, for one starting with "./" or "../"), then from the root; a name in angle
    brackets only from the root.
    """
    if os.path.isabs(spelling):
        named = os.path.relpath(os.path.normpath(spelling), root)
    else:
        named = os.path.normpath(spelling)
        if quoted:
            beside = os.path.normpath(os.path.join(os.path.dirname(path), spelling))
            if spelling.startswith(("./", "../")) or os.path.isfile(os.path.join(root, beside)):
                named = beside
    if named == ".." or named.startswith("../"):
        return None
    return named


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
                        spelling = match.group(1) or match.group(2)
                        named = resolve(root, path, spelling, match.group(1) is not None)
                        target = project_folder(named) if named else None
                        if target is None or target == own or target in ALLOWED[own]:
                            continue
                        shown = spelling if named == spelling else "%s, that is %s" % (spelling, named)
                        offences.append('%s:%d: %s includes "%s" (%s is not below it)'
                                        % (path, number, own, shown, target))
    return offences


def report(root, library):
    """Figures of the includes among a library's own files: its include circles (a header and its source count
    as one unit) and the includes that run back up, from its top folder into its subfolders."""
    def unit_of(path):
        return os.path.splitext(path)[0]

    units = {}
    edges = []
    for directory, _, files in os.walk(os.path.join(root, library)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(directory, name), root)
            units.setdefault(unit_of(path), [])
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    named = resolve(root, path, match.group(1) or match.group(2), match.group(1) is not None)
                    if named and named.startswith(library + "/") and unit_of(named) != unit_of(path):
                        edges.append((path, named))
    for path, named in edges:
        units.setdefault(unit_of(path), []).append(unit_of(named))
    # Strongly connected units (Tarjan), without recursion.
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, 0)]
        while work:
            unit, next_child = work.pop()
            if next_child == 0:
                index[unit] = low[unit] = len(index)
                stack.append(unit)
                on_stack.add(unit)
            children = units.get(unit, [])
            if next_child < len(children):
                work.append((unit, next_child + 1))
                child = children[next_child]
                if child not in index:
                    work.append((child, 0))
                elif child in on_stack:
                    low[unit] = min(low[unit], index[child])
                continue
            if low[unit] == index[unit]:
                circle = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    circle.append(member)
                    if member == unit:
                        break
                if len(circle) > 1:
                    circles.append(sorted(circle))
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
    circle_of = {unit: number for number, circle in enumerate(circles) for unit in circle}
    inside = [(path, named) for path, named in edges
              if circle_of.get(unit_of(path), -1) == circle_of.get(unit_of(named), -2)]
    up = [(path, named) for path, named in edges
          if os.path.dirname(path) == library and os.path.dirname(named) != library]
    largest = max(circles, key=len) if circles else []
    print("%s: %d includes among its files; %d include circle(s), the largest of %d units; %d includes inside "
          "circles; %d includes run back up from %s/ into its subfolders"
          % (library, len(edges), len(circles), len(largest), len(inside), len(up), library))
    for circle in sorted(circles, key=len, reverse=True):
        print("  circle of %d: %s" % (len(circle), " ".join(os.path.relpath(unit, library) for unit in circle)))
    for path, named in up:
        print("  up: %s includes %s" % (path, named))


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
    parser.add_argument("--report", metavar="LIBRARY",
                        help="print figures of the includes among a library folder's own files and exit 0")
    arguments = parser.parse_args()
    root = os.path.abspath(arguments.root)
    # A tree without the engine is a wrong root, never a clean one.
    if not os.path.isdir(os.path.join(root, "engine")):
        parser.error("%s holds no engine/ folder (not the repository?)" % root)
    if arguments.report:
        library = arguments.report.strip("/")
        if library not in BUILDS_ON:
            parser.error("%s is not a library folder (%s)" % (arguments.report, ", ".join(BUILDS_ON)))
        report(root, library)
        return 0
    try:
        offences = check_includes(root)
        if arguments.graph:
            offences += check_links(arguments.graph)
    except OSError as error:
        print("layering: cannot read %s: %s" % (error.filename, error.strerror), file=sys.stderr)
        return 1
    for offence in offences:
        print("layering: " + offence, file=sys.stderr)
    if offences:
        print("layering: %d offence(s). Each library reaches only what it builds on (BUILDS_ON in "
              "tools/check-layering.py) and what those build on:" % len(offences), file=sys.stderr)
        for folder, lower in BUILDS_ON.items():
            print("layering:   %s on %s" % (folder, ", ".join(lower) or "nothing"), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
