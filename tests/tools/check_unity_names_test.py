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
    ("a gmock action", "lib/c.cpp", "ACTION_P(AOnly, value) { return value; }\n",
     "mylib: AOnly is defined in lib/a.cpp:8 (struct) and lib/c.cpp:1 (gmock action)"),
    ("an inline function in a named namespace", "lib/c.cpp",
     "namespace engine\n{\ninline int bHelper() { return 0; }\n}\n",
     "mylib: bHelper is defined in lib/b.cpp:11 (function) and lib/c.cpp:3 (function)"),
    ("an alias in a named namespace", "lib/c.cpp", "namespace engine\n{\nusing dOnly = int;\n}\n",
     "mylib: dOnly is defined in lib/c.cpp:3 (alias) and lib/d.cpp:3 (variable)"),
    ("a macro left defined beside one undefined again", "lib/c.cpp", "#define SHARED_WORD_MACRO(x) x\n",
     "mylib: SHARED_WORD_MACRO is defined in lib/b.cpp:2 (macro, undefined after) and lib/c.cpp:1 (macro)"),
]

# Each form of a file-local declaration, written alike in lib/c.cpp and lib/d.cpp: every name it declares must be
# reported as defined in both, (name, line, kind).
DECLARED_ALIKE = [
    ("a variable with no initialiser in an anonymous namespace", "namespace\n{\nint g_count;\n}\n",
     [("g_count", 3, "variable")]),
    ("one of a class type with no initialiser", "namespace\n{\nstd::vector<std::string> g_events;\n}\n",
     [("g_events", 3, "variable")]),
    ("one in an anonymous namespace within a named one", "namespace engine\n{\nnamespace\n{\nEvents g_events;\n}\n}\n",
     [("g_events", 5, "variable")]),
    ("a static variable with no initialiser", "static std::string g_last;\n", [("g_last", 1, "variable")]),
    ("a static thread_local variable", "static thread_local int g_depth;\n", [("g_depth", 1, "variable")]),
    ("an array", "namespace\n{\nint g_slots[4];\n}\n", [("g_slots", 3, "variable")]),
    ("a static array", "static const char* g_names[2];\n", [("g_names", 1, "variable")]),
    ("a pointer to a function", "static void (*g_hook)(int);\n", [("g_hook", 1, "variable")]),
    ("a variable of a type declared with it", "namespace\n{\nstruct\n{\n    int x;\n} g_point;\n}\n",
     [("g_point", 6, "variable")]),
    ("a variable of an elaborated type", "static struct Point* g_origin;\n", [("g_origin", 1, "variable")]),
    ("several declarators", "static int g_first, *g_second = nullptr,\n    g_third[2];\n",
     [("g_first", 1, "variable"), ("g_second", 1, "variable"), ("g_third", 2, "variable")]),
    ("several declarators of a type declared with them", "static struct\n{\n    int x;\n} g_from, g_to;\n",
     [("g_from", 4, "variable"), ("g_to", 4, "variable")]),
    ("several declarators of a template type", "namespace\n{\nstd::map<int, long> g_byId, g_byRank;\n}\n",
     [("g_byId", 3, "variable"), ("g_byRank", 3, "variable")]),
    # In a named namespace only the constants are local: not the pointer to const text.
    ("a constant beside a variable", "namespace engine\n{\nconst char *g_text = \"\", kLetter = 'a';\n}\n",
     [("kLetter", 3, "constant")]),
]

# Declarations in lib/c.cpp that define no file-local name: a file-local definition of each of the names listed,
# in lib/d.cpp, must meet nothing.
NOT_LOCAL = [
    ("functions declared", "void declared();\nint counted(int);\nnamespace engine\n{\nWidget made(Scene);\n}\n",
     ["declared", "counted", "made"]),
    ("external variables", "extern int g_shared;\nextern std::vector<int> g_list;\nextern \"C\" int g_cvar;\n"
     "int g_exported;\nthread_local int g_perThread;\nnamespace engine\n{\nstd::string g_title;\n}\n",
     ["g_shared", "g_list", "g_cvar", "g_exported", "g_perThread", "g_title"]),
    ("external variables declared together", "extern int g_left, g_right;\nconst char *g_named = \"\", *g_other;\n",
     ["g_left", "g_right", "g_named", "g_other"]),
    ("members", "namespace engine\n{\nstruct Holder\n{\n    int member;\n    static Events shared;\n    void act();\n"
     "};\nint Holder::count;\ntemplate <typename T> T Pool<T>::spare;\n}\n",
     ["member", "shared", "act", "count", "spare"]),
    ("macros' invocations", "TEST(Suite, g_case)\n{\n}\nINSTANTIATE(Prefix, g_suite);\nnamespace\n{\n"
     "TABLE_END g_tableEnd\n}\nREGISTER(g_last)\n",
     ["Suite", "g_case", "Prefix", "g_suite", "g_tableEnd", "g_last"]),
    ("declarations of types and namespaces", "namespace gfx\n{\n}\nusing namespace gfx;\nnamespace\n{\n"
     "struct Forward;\nenum Shade : Tone;\nenum class Mode : std::uint8_t;\ntemplate <typename T> struct Later;\n}\n",
     ["gfx", "Forward", "Shade", "Tone", "Mode", "uint8_t", "Later"]),
    ("operators declared", "bool operator<(const Left&, const Right&);\nnamespace\n{\n"
     "bool operator<(const Up&, const Down&) ENGINE_PURE;\n}\n", ["Left", "Right", "Up", "Down", "ENGINE_PURE"]),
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

    def test_each_declaration_form_is_seen(self):
        for what, text, names in DECLARED_ALIKE:
            with self.subTest(what):
                self.write("lib/c.cpp", text)
                self.write("lib/d.cpp", text)
                code, message = run(self.build)
                self.assertEqual(code, 1, message)
                for name, line, kind in names:
                    self.assertIn("unity-names: mylib: %s is defined in lib/c.cpp:%d (%s) and lib/d.cpp:%d (%s)\n" % (
                        name, line, kind, line, kind), message)
                self.assertIn("unity-names: %d clash(es)" % len(names), message)

    def test_declarations_of_names_not_local_to_a_source_pass(self):
        for what, text, names in NOT_LOCAL:
            with self.subTest(what):
                self.write("lib/c.cpp", text)
                self.write("lib/d.cpp", "namespace\n{\n" + "".join("int %s = 0;\n" % name for name in names) + "}\n")
                self.assertEqual(run(self.build), (0, ""))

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
