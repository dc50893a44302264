#!/usr/bin/env python3
"""The unity name check passes a target whose sources keep their file-local names apart (and the repository's
configured build, when there is one), and fails on each planted clash between two sources of one target, naming
both files, whichever batch they stand in and also for a source compiled alone."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "tools", "check-unity-names.py")

# One library in two unity batches (a.cpp and b.cpp, then c.cpp) and a source compiled alone for options of its
# own (d.cpp); a second library (other.cpp) that may repeat any name of the first.
BATCHES = {"unity_0_cxx.cxx": ["lib/a.cpp", "lib/b.cpp"], "unity_1_cxx.cxx": ["lib/c.cpp"]}
ALONE = ["lib/d.cpp"]

CLEAN = {
    "lib/Palette.h": "#pragma once\nnamespace art::palette\n{\nconstexpr int sky = 1;\n}\n",
    "lib/a.cpp": """#include <map>
#include <vector>
#define A_LOCAL_MACRO 1
#undef A_LOCAL_MACRO
namespace
{
constexpr int kAOnly = 1;
struct AOnly
{
    static int helper() { return 0; } // a member: not file-local
};
using Clock = long;
void PrintTo(const AOnly&, int*) {}
} // namespace
namespace engine
{
int exported(int x) { return x; } // external: the linker keeps it unique
int Widget::helper() { return kAOnly; }
} // namespace engine
TEST(Suite, Name) { int local = 0; (void)local; }
""",
    "lib/b.cpp": """#include <string>
#define SHARED_WORD_MACRO(x) (x)
#undef SHARED_WORD_MACRO
namespace
{
enum class Scoped { helper, local };
const char* bOnly = "not itself const: external";
using Clock = long;
void PrintTo(const std::string&, int*) {}
} // namespace
static void bHelper() {}
const char* const kBText = R"(namespace { int inString; })";
""",
    "lib/c.cpp": """#include "lib/Palette.h"
namespace art
{
void drawing()
{
    using namespace palette;
    (void)sky;
}
} // namespace art
namespace
{
using Clock = long;
template <typename T> T cOnly(T value) { return value; }
} // namespace
""",
    "lib/d.cpp": """namespace
{
int dOnly = 1;
using Clock = long;
}
""",
    "other/other.cpp": """namespace
{
constexpr int kAOnly = 2;
void bHelper() {}
}
""",
}

# Each planted clash: the file it writes over, its text, and what the check must say.
PLANTED = [
    ("functions in anonymous namespaces", "lib/c.cpp", "namespace\n{\nint kAOnly() { return 0; }\n}\n",
     "mylib: kAOnly is defined in lib/a.cpp:7 (constant) and lib/c.cpp:3 (function)"),
    ("a static function", "lib/c.cpp", "static void bHelper() {}\n",
     "mylib: bHelper is defined in lib/b.cpp:11 (function) and lib/c.cpp:1 (function)"),
    ("a constant in a named namespace", "lib/c.cpp", "namespace engine\n{\nconst char* const kBText = \"\";\n}\n",
     "mylib: kBText is defined in lib/b.cpp:12 (constant) and lib/c.cpp:3 (constant)"),
    ("a type and a variable", "lib/c.cpp", "namespace\n{\nstruct dOnly\n{\n};\n}\n",
     "mylib: dOnly is defined in lib/c.cpp:3 (struct) and lib/d.cpp:3 (variable)"),
    ("an enumerator", "lib/c.cpp", "namespace\n{\nenum Kind\n{\n    kAOnly,\n};\n}\n",
     "mylib: kAOnly is defined in lib/a.cpp:7 (constant) and lib/c.cpp:5 (enumerator)"),
    ("a macro left defined", "lib/c.cpp", "#define bHelper() 0\n",
     "mylib: bHelper is defined in lib/b.cpp:11 (function) and lib/c.cpp:1 (macro)"),
    ("a macro left defined that is a word of another source", "lib/c.cpp", "#define TEST(a, b) void a##b()\n",
     "mylib: the macro TEST, left defined in lib/c.cpp:1, is a word of lib/a.cpp:20"),
    ("two different aliases", "lib/c.cpp", "namespace\n{\nusing Clock = int;\n}\n",
     "mylib: Clock is defined in lib/a.cpp:12 (alias), lib/b.cpp:8 (alias), lib/c.cpp:3 (alias) and "
     "lib/d.cpp:4 (alias)"),
    ("one alias in two namespaces", "lib/c.cpp", "using Clock = long;\n",
     "mylib: Clock is defined in lib/a.cpp:12 (alias), lib/b.cpp:8 (alias), lib/c.cpp:1 (alias) and "
     "lib/d.cpp:4 (alias)"),
    ("using-declarations of two entities", "lib/c.cpp", "using engine::AOnly;\n",
     "mylib: AOnly is defined in lib/a.cpp:8 (struct) and lib/c.cpp:1 (using-declaration)"),
    ("a source compiled alone", "lib/d.cpp", "namespace\n{\nconstexpr int cOnly = 0;\n}\n",
     "mylib: cOnly is defined in lib/c.cpp:13 (function) and lib/d.cpp:3 (constant)"),
    ("a name a using-directive brings beside it", "lib/b.cpp", "namespace art\n{\nnamespace\n{\nvoid sky() {}\n}\n}\n",
     "mylib: sky is defined in lib/b.cpp:5 (function) and in lib/Palette.h:4, which `using namespace palette` in "
     "lib/c.cpp:6 brings beside it"),
    ("a gmock matcher", "lib/c.cpp", "MATCHER_P(AOnly, value, \"\") { return arg == value; }\n",
     "mylib: AOnly is defined in lib/a.cpp:8 (struct) and lib/c.cpp:1 (gmock matcher)"),
]


def run(build):
    result = subprocess.run([sys.executable, SCRIPT, "--build", build, "--root", os.path.dirname(build)],
                            capture_output=True, text=True)
    return result.returncode, result.stderr


class UnityNamesCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="unity-names-")
        self.addCleanup(shutil.rmtree, self.root)
        self.build = os.path.join(self.root, "build")
        for path, text in CLEAN.items():
            self.write(path, text)
        entries = []
        for unity, sources in BATCHES.items():
            path = self.write("build/lib/CMakeFiles/mylib.dir/Unity/" + unity, "/* generated by CMake */\n" + "".join(
                '\n#include "%s"\n' % os.path.join(self.root, source) for source in sources))
            entries.append(self.entry(path, "lib/CMakeFiles/mylib.dir/Unity/%s.o" % unity))
        for source in ALONE:
            entries.append(self.entry(os.path.join(self.root, source), "lib/CMakeFiles/mylib.dir/d.cpp.o"))
        entries.append(self.entry(os.path.join(self.root, "other/other.cpp"),
                                  "other/CMakeFiles/otherlib.dir/other.cpp.o"))
        # A source generated while building is read once it exists.
        entries.append(self.entry(os.path.join(self.build, "generated/Bars.cpp"),
                                  "lib/CMakeFiles/mylib.dir/__/generated/Bars.cpp.o"))
        self.write("build/compile_commands.json", json.dumps(entries))

    def entry(self, path, output):
        return {"directory": self.build, "command": "/usr/bin/clang++ -O2 -o %s -c %s" % (output, path),
                "file": path}

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
        return full

    def test_the_clean_target_passes(self):
        self.assertEqual(run(self.build), (0, ""))

    def test_the_configured_repository_passes(self):
        build = os.path.join(REPOSITORY, "build", "asan")
        if not os.path.isfile(os.path.join(build, "compile_commands.json")):
            self.skipTest("no configured build/asan")
        result = subprocess.run([sys.executable, SCRIPT, "--build", build], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_planted_clash_fails_naming_both_files(self):
        for what, path, text, offence in PLANTED:
            with self.subTest(what):
                with open(os.path.join(self.root, path), encoding="utf-8") as kept:
                    before = kept.read()
                self.write(path, text)
                code, message = run(self.build)
                self.write(path, before)
                self.assertEqual(code, 1, message)
                self.assertIn("unity-names: " + offence + "\n", message)
                self.assertIn("unity-names: 1 clash(es)", message)

    def test_a_missing_or_empty_build_never_passes(self):
        code, message = run(os.path.join(self.root, "nowhere"))
        self.assertEqual(code, 2)
        self.assertIn("holds no compile_commands.json", message)
        self.write("build/compile_commands.json", "[]")
        code, message = run(self.build)
        self.assertEqual(code, 1)
        self.assertIn("names no target's sources", message)


if __name__ == "__main__":
    unittest.main()
