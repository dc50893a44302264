#!/usr/bin/env python3
"""Fails when two sources of one target define the same file-local name.

    python3 tools/check-unity-names.py [--build <configured build folder>] [--root <repository>]

A unity build compiles a target's sources in batches, several to one translation unit, so a name that is local
to one source meets the same name of another source in its batch: a redefinition, or worse a call that quietly
finds the other file's helper. Which sources share a batch shifts whenever a file is added, so every source of a
target (library, program or test executable) must keep its file-local names apart from every other's, whichever
batch it lands in, and also those compiled on their own for options of their own.

The targets and their sources are read from the build folder's compile_commands.json (written when CMake
configures, default build/asan) and the unity sources it names. A file-local name is one a source defines at
namespace scope that another source cannot see: whatever stands in an anonymous namespace (functions,
variables, types, aliases, enumerators), static functions and variables, constants (const or constexpr
variables), types and aliases a source defines for itself, inline or template functions, gmock matchers and
actions, using-declarations, and macros the source leaves defined (a macro undefined again before the file ends
counts only against another source's macro). A macro left defined also must not be a word of another source of its
target, and a `using namespace` must not bring a name of the project's headers beside another source's file-local
one. The same alias in the same namespace (`using Clock = std::chrono::steady_clock;` in two tests), and the same
using-declaration, may stand twice and pass.

Exits 0 when every name stands once in its target, 1 with one line per clash otherwise, 2 on a usage error.
"""

import argparse
import json
import os
import re
import shlex
import sys

TOKEN = re.compile(r"""
    (?P<nl>\n)
  | (?P<ws>[ \t\r\f\v]+|\\\n)
  | (?P<comment>//(?:[^\n\\]|\\.|\\\n)*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")
  | (?P<char>(?:u8|[uUL])?'(?:[^'\\\n]|\\.)*')
  | (?P<number>\.?\d(?:[\w.]|[eEpP][+-]|'(?=\w))*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<punct>::|->|\.\.\.|%:|.)
""", re.X | re.S)

KEYWORDS = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char16_t", "char32_t", "class",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "final", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr",
    "operator", "override", "private", "protected", "public", "register", "reinterpret_cast", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "__attribute__", "__declspec",
}
CLASS_KEYS = {"class", "struct", "union", "enum"}
# Groups that stand in a declaration without naming it.
NAMELESS_GROUPS = {"alignas", "decltype", "__attribute__", "__declspec", "noexcept", "throw", "sizeof", "alignof"}
# gmock's macros that define a matcher or an action named by their first argument.
DEFINING_MACROS = re.compile(r"^(MATCHER|ACTION)(_P\d*)?$|^ACTION_TEMPLATE$")
OPEN = {"(": ")", "[": "]", "{": "}"}
# Functions a library calls by their name, each source overloading it for its own type (GoogleTest's printer):
# they clash only with the same parameters.
OVERLOADED_HOOKS = {"PrintTo"}


class Group:
    """A bracketed run of tokens, ( ), [ ] or { }, seen from outside as one item."""

    def __init__(self, opener, tokens, line):
        self.opener = opener
        self.tokens = tokens
        self.line = line

    def __repr__(self):
        return self.opener + "..."


MULTILINE = {"ws", "comment", "raw"}
LITERAL = {"raw": '""', "string": '""', "char": "''"}


def tokenize(text):
    """The code's tokens as (text, line), and the directives as (words, line); comments and literals go."""
    tokens, directives = [], []
    line, line_start, directive = 1, True, None
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind == "nl":
            if directive is not None:
                directives.append(directive)
                directive = None
            line_start = True
            line += 1
            continue
        value = match.group()
        start_line = line
        if kind in MULTILINE:
            line += value.count("\n")
            if kind != "raw":
                continue
        if directive is not None:
            directive[0].append(value)
            continue
        if line_start and (value == "#" or value == "%:"):
            directive = ([], start_line)
            continue
        line_start = False
        tokens.append((LITERAL.get(kind, value), start_line))
    if directive is not None:
        directives.append(directive)
    return tokens, directives


def group(tokens):
    """Folds the bracketed runs into Groups, recursively. An unmatched closer is dropped, an unclosed run ends
    with the file (the branches of an #if may leave the brackets unbalanced)."""
    root = []
    stack = [(None, root, 0)]
    for value, line in tokens:
        if value in OPEN:
            stack.append((value, [], line))
        elif value in (")", "]", "}"):
            if len(stack) > 1 and OPEN[stack[-1][0]] == value:
                opener, inner, start = stack.pop()
                stack[-1][1].append(Group(opener, inner, start))
        else:
            stack[-1][1].append((value, line))
    while len(stack) > 1:
        opener, inner, start = stack.pop()
        stack[-1][1].append(Group(opener, inner, start))
    return root


def text_of(item):
    if isinstance(item, Group):
        return item.opener + " ".join(text_of(inner) for inner in item.tokens) + {"(": ")", "[": "]", "{": "}"}[
            item.opener]
    return item[0]


def word(item):
    return None if isinstance(item, Group) else item[0]


def is_name(item):
    value = word(item)
    return value is not None and (value[0].isalpha() or value[0] == "_") and value not in KEYWORDS


class Scanner:
    """Collects the names a source defines at namespace scope: name -> (line, kind, spelling or None, namespace).
    For a source, the file-local ones; with `everything` (a header), all of them. The namespace is a tuple of
    the enclosing namespaces' names, "" for an anonymous one."""

    def __init__(self, everything=False):
        self.names = {}
        self.everything = everything
        self.path = ()

    def add(self, name, line, kind, spelling=None):
        self.names.setdefault(name, (line, kind, spelling, self.path))

    @property
    def anonymous(self):
        return "" in self.path

    def scope(self, items):
        """Reads the declarations of a namespace's body (or of the file)."""
        declaration = []
        index = 0
        while index < len(items):
            item = items[index]
            index += 1
            value = word(item)
            if value == ";":
                self.declaration(declaration)
                declaration = []
                continue
            heads = [word(part) for part in declaration]
            if value == "namespace" and all(head == "inline" for head in heads):
                parts = []
                while index < len(items) and not isinstance(items[index], Group) and word(items[index]) != "=":
                    if word(items[index]) not in ("::", "inline"):
                        parts.append(word(items[index]))
                    index += 1
                if index < len(items) and isinstance(items[index], Group) and items[index].opener == "{":
                    outer = self.path
                    self.path = outer + (tuple(parts) if parts else ("",))
                    self.scope(items[index].tokens)
                    self.path = outer
                    index += 1
                    declaration = []
                else:
                    # A namespace alias: read on to its semicolon as a declaration.
                    declaration = [item] + [(part, item[1]) for part in parts]
                continue
            if isinstance(item, Group) and item.opener == "{" and heads in (["extern"], ["extern", '""']):
                self.scope(item.tokens)
                declaration = []
                continue
            declaration.append(item)
            if isinstance(item, Group) and item.opener == "{" and self.ends_with_body(declaration):
                self.declaration(declaration)
                declaration = []
        if declaration:
            self.declaration(declaration, ended=False)

    @staticmethod
    def ends_with_body(declaration):
        """Whether a body just read ends its declaration, as a function's does (a class's, an enum's or an
        initialiser's runs on to a semicolon)."""
        words = [word(part) for part in declaration]
        if any(key in words for key in CLASS_KEYS) and not any(
                isinstance(part, Group) and part.opener == "(" for part in declaration[:-1]):
            return False
        if "=" in words:
            return False
        return any(isinstance(part, Group) and part.opener == "(" for part in declaration[:-1])

    def declaration(self, items, ended=True):
        """Reads one declaration, without its semicolon; `ended` is false for words a scope ends on without one
        (a macro's invocation, the leftovers of an #if)."""
        items = strip_attributes(items)
        if not items:
            return
        line = first_line(items)
        first = word(items[0])
        template = False
        if first == "template":
            if len(items) > 2 and word(items[1]) == "<" and word(items[2]) == ">":
                return  # an explicit specialisation names nothing new
            items = skip_template_head(items)
            if not items:
                return
            template = True
        elif first and DEFINING_MACROS.match(first) and len(items) > 1 and isinstance(items[1], Group):
            inner = items[1].tokens
            if inner and is_name(inner[0]):
                self.add(word(inner[0]), line, "gmock " + first.split("_")[0].lower())
            return
        self.plain(items, line, template, ended)

    def plain(self, items, line, template, ended=True):
        words = [word(part) for part in items]
        first = words[0]
        if first in ("static_assert", "friend", "asm") or first == "export" and len(words) == 1:
            return
        if first == "namespace":
            # namespace alias = target;
            if len(items) > 2 and is_name(items[1]) and words[2] == "=":
                self.add(words[1], line, "namespace alias", spelling(items[3:]))
            return
        if first == "using":
            if len(items) > 2 and is_name(items[1]) and words[2] == "=":
                self.add(words[1], line, "alias", spelling(items[3:]))
            elif len(items) > 2 and words[1] != "namespace" and words[-2] == "::" and is_name(items[-1]):
                # `using engine::ui::ScrollView;` brings the name into this namespace for every later source.
                self.add(words[-1], line, "using-declaration", spelling(items[1:]))
            return
        if first == "extern" and len(items) > 1 and words[1] == "template":
            return
        if "typedef" in words:
            name = typedef_name(items)
            if name:
                self.add(name, line, "alias", spelling([part for part in items if word(part) != name]))
            return
        specifiers = set()
        position = 0
        while position < len(items) and words[position] in (
                "static", "inline", "constexpr", "const", "extern", "thread_local", "volatile", "mutable",
                "constinit", "consteval"):
            specifiers.add(words[position])
            position += 1
        if position < len(items) and words[position] in CLASS_KEYS:
            position = self.class_declaration(items, position, specifiers, line)
            if position is None:
                return
        for index, (name, is_function, declared, rest, name_line) in enumerate(
                declarators(items, position, ended=ended)):
            name_line = name_line if index else line  # the first at the declaration's line, as it always was
            if is_function:
                local = (self.anonymous or "static" in specifiers or "inline" in specifiers
                         or "constexpr" in specifiers or "consteval" in specifiers or template)
                if local or self.everything:
                    self.add(name, name_line, "function", text_of(items[rest]) if name in OVERLOADED_HOOKS else None)
                continue
            constant = constant_variable(declared, specifiers)
            if (self.anonymous or "static" in specifiers or template or self.everything
                    or (constant and not {"extern", "inline"} & specifiers)):
                self.add(name, name_line, "constant" if constant else "variable")

    def class_declaration(self, items, position, specifiers, line):
        """Reads a declaration that starts with a class key. Returns where the declarators of a variable or
        function of an elaborated type start (`static struct Name g_x;`), or None when it has read it all."""
        words = [word(part) for part in items]
        key = words[position]
        position += 1
        scoped = False
        if key == "enum" and position < len(items) and words[position] in ("class", "struct"):
            scoped = True
            position += 1
        position = skip_attribute_words(items, position)
        body_at = next((at for at in range(position, len(items))
                        if isinstance(items[at], Group) and items[at].opener == "{"), None)
        if body_at is None:
            if key == "enum" and ":" in words[position:]:
                return None  # an opaque enum declaration with its underlying type: nothing defined here
            return position  # `struct Name;` declares a type defined elsewhere; `struct Name g_x;`, a variable
        name = None
        if position < body_at and is_name(items[position]):
            following = words[position + 1] if position + 1 < len(items) else None
            if following in ("::", "<"):
                return None  # a member class or a specialisation, defined for a type declared elsewhere
            name = words[position]
        if name:
            self.add(name, line, key)
        if key == "enum" and not scoped:
            for enumerator in enumerators(items[body_at]):
                self.add(enumerator[0], enumerator[1], "enumerator")
        # Variables declared with the type: `struct { ... } kTable[] = { ... };`, `struct { ... } g_a, g_b;`
        after = items[body_at + 1:]
        for name, is_function, declared, rest, name_line in declarators(after, 0, need_type=False):
            if is_function:
                break  # a function returning the type: `struct { ... } make();`, never seen in a source
            constant = constant_variable(items[:body_at] + declared, specifiers)
            if self.anonymous or "static" in specifiers or constant or self.everything:
                self.add(name, name_line, "constant" if constant else "variable")
        return None


def first_line(items):
    for item in items:
        if isinstance(item, Group):
            return item.line
        return item[1]
    return None


def spelling(items):
    return " ".join(text_of(item) for item in items)


def strip_attributes(items):
    """Drops [[attributes]], and the words and groups of alignas(), __attribute__(()) and __declspec()."""
    kept = []
    skip_group = False
    for item in items:
        if skip_group:
            skip_group = False
            if isinstance(item, Group) and item.opener == "(":
                continue
        if isinstance(item, Group) and item.opener == "[" and item.tokens and isinstance(item.tokens[0], Group) \
                and item.tokens[0].opener == "[":
            continue
        if word(item) in ("alignas", "__attribute__", "__declspec"):
            skip_group = True
            continue
        kept.append(item)
    return kept


def skip_attribute_words(items, position):
    while position < len(items) and word(items[position]) in ("final",):
        position += 1
    return position


def skip_template_head(items):
    """The declaration after `template <...>` (and after every further template head)."""
    while items and word(items[0]) == "template":
        if len(items) < 2 or word(items[1]) != "<":
            return items[1:]
        depth = 0
        for at in range(1, len(items)):
            value = word(items[at])
            if value == "<":
                depth += 1
            elif value == ">":
                depth -= 1
                if depth == 0:
                    items = items[at + 1:]
                    break
        else:
            return []
    return items


def declarators(items, position, need_type=True, ended=True):
    """Each name a function or variable declaration declares, `int a, *b[2] = {}, c;` naming three:
    [(name, is function, its type and declarator (the items its constness is read from), index where its
    initialiser or parameters start (or its declarator ends), line of its name)]. Reading stops at a function or
    at a declarator it cannot read: a missed name is better than a made-up one."""
    found = declarator(items, position, need_type, ended)
    if not found:
        return []
    name, is_function, rest, line = found
    named = [(name, is_function, items[:rest], rest, line)]
    if is_function:
        return named
    # The first one's name stands before `rest`, or inside the parentheses there of a function pointer's.
    held = items[rest] if rest < len(items) else None
    function_pointer = (isinstance(held, Group) and held.opener == "(" and held.tokens
                        and word(held.tokens[0]) in ("*", "&", "&&"))
    type_end = type_end_of(items, position, rest if function_pointer else rest - 1)
    angle = 0
    at = rest
    while at < len(items):
        value = word(items[at])
        at += 1
        if value == "<":
            angle += 1
        elif value == ">" and angle:
            angle -= 1
        elif value == "," and not angle:
            found = declarator(items, at, need_type=False)
            if not found or found[1] or found[2] <= at:
                break
            name, _, rest, line = found
            named.append((name, False, items[:type_end] + items[at:rest], rest, line))
            at = rest
    return named


def type_end_of(items, position, name_at):
    """Where the type the declarators of a declaration share ends, given where its first declarator's name
    stands: after `const char` in `const char *a, b[4];`."""
    angle = 0
    for at in range(position, name_at):
        value = word(items[at])
        if value == "<":
            angle += 1
        elif value == ">" and angle:
            angle -= 1
        elif not angle and value in ("*", "&", "&&"):
            return at
    return name_at


def declarator(items, position, need_type=True, ended=True):
    """The name a function or variable declaration declares: (name, is function, index where its initialiser or
    parameters start, line of the name), or None when the declaration names nothing new (a qualified definition,
    a macro's invocation, a member's definition). `ended`: the items end where a semicolon stood, so that a last
    name after a type is a variable's (`int g_count;`)."""
    angle = 0
    for at in range(position, len(items)):
        item = items[at]
        value = word(item)
        if value == "<":
            angle += 1
            continue
        if value == ">" and angle:
            angle -= 1
            continue
        if angle:
            continue
        opener = item.opener if isinstance(item, Group) else None
        if opener == "(" or opener == "{" or opener == "[" or value in ("=", ";", ","):
            before = items[at - 1] if at > position else None
            if opener == "(" and word(before) in NAMELESS_GROUPS:
                continue
            if opener == "(" and item.tokens and word(item.tokens[0]) in ("*", "&", "&&"):
                # A pointer to a function: `void (*name)(int)`.
                names = [inner for inner in item.tokens if is_name(inner)]
                return (word(names[-1]), False, at, names[-1][1]) if names else None
            if before is None or not is_name(before):
                if opener == "(" and before is not None and operator_at(items, position, at):
                    return None  # an operator: overloads of one meet by their types, not their name
                return None
            if at - 1 > position and word(items[at - 2]) in ("::", ".", "->", "~"):
                return None  # a qualified name: defined here, declared elsewhere
            if need_type and at - 1 == position:
                return None  # no type before the name: a macro's invocation, not a declaration
            # `Color3B kRed(255, 0, 0)` is a variable: its parentheses hold values, not parameters.
            is_function = opener == "(" and not any(
                (at_inner == 0 or word(item.tokens[at_inner - 1]) == ",") and is_literal(inner)
                for at_inner, inner in enumerate(item.tokens))
            return word(before), is_function, at, before[1]
    if need_type:
        last = len(items) - 1
        # `int g_count;`, `std::vector<Event> g_events;`: a name after its type and nothing after it.
        if (ended and not angle and last - 1 >= position and is_name(items[last])
                and word(items[last - 1]) not in ("::", ".", "->", "~")):
            return word(items[last]), False, len(items), items[last][1]
        return None
    names = [item for item in items[position:] if is_name(item)]
    return (word(names[-1]), False, len(items), names[-1][1]) if names else None


def is_literal(item):
    value = word(item)
    return value is not None and (value[0].isdigit() or value in ('""', "''", "true", "false", "nullptr", "-"))


def operator_at(items, position, at):
    return any(word(items[back]) == "operator" for back in range(position, at))


def constant_variable(items, specifiers):
    """Whether a variable is itself const (constexpr, or const not only behind a pointer)."""
    if "constexpr" in specifiers:
        return True
    words = [word(part) for part in items]
    if "constexpr" in words:
        return True
    if "const" not in words:
        return False
    last_pointer = max((at for at, value in enumerate(words) if value in ("*", "&", "&&")), default=-1)
    if last_pointer < 0:
        return True
    return "const" in words[last_pointer + 1:]


def typedef_name(items):
    for item in items:
        if isinstance(item, Group) and item.opener == "(" and item.tokens and word(item.tokens[0]) == "*":
            names = [word(inner) for inner in item.tokens if is_name(inner)]
            if names:
                return names[-1]
    names = [word(item) for item in items if is_name(item)]
    # `typedef struct { ... } Name;` and `typedef unsigned int Name;`: the last name.
    return names[-1] if names else None


def enumerators(body):
    found = []
    expect = True
    depth = 0
    for item in body.tokens:
        value = word(item)
        if value == "<":
            depth += 1
        elif value == ">" and depth:
            depth -= 1
        if expect and is_name(item):
            found.append((value, item[1]))
            expect = False
        elif value == "," and depth == 0:
            expect = True
    return found


class Source:
    """What one file defines and brings in: its file-local names (or, for a header, all its names), its
    macros (name -> (line, left defined at its end)), its words (name -> first line), its using-directives
    ((namespace names), line) and its includes ((spelling, quoted))."""

    def __init__(self, path, everything=False):
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        tokens, directives = tokenize(text)
        scanner = Scanner(everything)
        scanner.scope(group(tokens))
        self.names = scanner.names
        self.macros = {}
        self.includes = []
        for words, line in directives:
            if len(words) >= 2 and words[0] == "define":
                self.macros[words[1]] = (self.macros.get(words[1], (line,))[0], True)
            elif len(words) >= 2 and words[0] == "undef" and words[1] in self.macros:
                self.macros[words[1]] = (self.macros[words[1]][0], False)
            elif len(words) >= 2 and words[0] in ("include", "include_next"):
                if words[1].startswith('"'):
                    self.includes.append((words[1].strip('"'), True))
                elif words[1] == "<" and ">" in words:
                    self.includes.append(("".join(words[2:words.index(">")]), False))
        self.words = {}
        self.using_namespaces = []
        for at, (value, line) in enumerate(tokens):
            if value not in self.words and (value[0].isalpha() or value[0] == "_"):
                self.words[value] = line
            if value == "using" and at + 2 < len(tokens) and tokens[at + 1][0] == "namespace":
                parts = []
                for part, _ in tokens[at + 2:]:
                    if part == ";":
                        break
                    if part != "::":
                        parts.append(part)
                self.using_namespaces.append((tuple(parts), line))


class Check:
    def __init__(self, root, build):
        self.root = root
        self.build = build
        self.sources = {}
        self.headers = {}

    def source(self, path):
        if path not in self.sources:
            self.sources[path] = Source(path)
        return self.sources[path]

    def header(self, path):
        if path not in self.headers:
            self.headers[path] = Source(path, everything=True)
        return self.headers[path]

    def included(self, path, reading):
        """The project headers a file includes, itself and all they include in turn (first-seen order)."""
        found = []
        pending = [path]
        seen = {path}
        while pending:
            current = pending.pop()
            for spelling, quoted in reading(current).includes:
                candidates = [os.path.join(self.root, spelling)]
                if quoted:
                    candidates.insert(0, os.path.join(os.path.dirname(current), spelling))
                for candidate in candidates:
                    candidate = os.path.normpath(candidate)
                    if candidate.startswith(self.root + os.sep) and not candidate.startswith(self.build + os.sep) \
                            and os.path.isfile(candidate):
                        if candidate not in seen:
                            seen.add(candidate)
                            found.append(candidate)
                            pending.append(candidate)
                        break
        return found

    def reached_names(self, path, namespace):
        """name -> (header, line) of what a `using namespace` of `namespace` in a source makes visible: the
        names the project's headers it includes declare in a namespace whose name ends so."""
        found = {}
        for header in self.included(path, lambda current: self.source(current) if current == path
                                    else self.header(current)):
            for name, (line, _, _, where) in self.header(header).names.items():
                named = tuple(part for part in where if part)
                if named[len(named) - len(namespace):] == namespace and len(named) >= len(namespace):
                    found.setdefault(name, (header, line))
        return found

    def clashes(self, target, sources):
        """One line per name two or more of a target's sources define."""
        if len(set(sources)) < 2:
            return []  # a source alone meets nothing
        defined = {}
        left_macros = {}
        read = []
        for path in sources:
            if path.startswith(self.build + os.sep) and not os.path.exists(path):
                continue  # generated while building (the scroll-bar images), read once it exists
            read.append(path)
            source = self.source(path)
            for name, (line, kind, alias, where) in source.names.items():
                defined.setdefault(name, []).append((path, line, kind, (where, alias)))
            for name, (line, left) in source.macros.items():
                defined.setdefault(name, []).append((path, line, "macro" if left else "macro, undefined after",
                                                     None))
                if left:
                    left_macros.setdefault(name, []).append((path, line))
        offences = []
        for name in sorted(defined):
            places = defined[name]
            if len({path for path, *_ in places}) < 2:
                continue
            kinds = {kind for _, _, kind, _ in places}
            if kinds <= {"alias", "namespace alias"} and len({alias for *_, alias in places}) == 1:
                continue  # the same alias in the same namespace, declared twice
            if kinds == {"using-declaration"} and len({alias[1] for *_, alias in places}) == 1:
                continue  # the same name brought in twice
            if kinds == {"function"} and name in OVERLOADED_HOOKS and len({alias[1] for *_, alias in places}) == len(
                    places):
                continue  # overloads for types of their own
            if kinds <= {"macro, undefined after"}:
                continue  # each undefines its own before the next source
            offences.append("%s: %s is defined in %s" % (target, name, listed(
                ["%s:%d (%s)" % (self.shown(path), line, kind) for path, line, kind, _ in places])))
        # A macro left defined turns the same word in a later source of its batch into something else.
        for name in sorted(left_macros):
            if len({path for path, *_ in defined[name]}) > 1:
                continue  # reported above
            path, line = left_macros[name][0]
            users = [(other, self.source(other).words[name]) for other in read
                     if other != path and name in self.source(other).words]
            if users:
                offences.append("%s: the macro %s, left defined in %s:%d, is a word of %s" % (
                    target, name, self.shown(path), line, listed(
                        ["%s:%d" % (self.shown(other), used) for other, used in users])))
        # A `using namespace` makes a namespace's names meet the file-local names of every later source.
        for path in read:
            for namespace, line in self.source(path).using_namespaces:
                reached = self.reached_names(path, namespace)
                for other in read:
                    if other == path:
                        continue
                    for name, (defined_line, kind, _, _) in sorted(self.source(other).names.items()):
                        # A using-declaration names the namespace's own entity, which it may meet again.
                        if name in reached and kind != "using-declaration":
                            header, header_line = reached[name]
                            offences.append("%s: %s is defined in %s:%d (%s) and in %s:%d, which `using namespace "
                                            "%s` in %s:%d brings beside it" % (
                                                target, name, self.shown(other), defined_line, kind,
                                                self.shown(header), header_line, "::".join(namespace),
                                                self.shown(path), line))
        return offences

    def shown(self, path):
        relative = os.path.relpath(path, self.root)
        return path if relative.startswith("..") else relative


UNITY_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TARGET_DIR = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def output_of(entry):
    if "output" in entry:
        return entry["output"]
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    for at, argument in enumerate(arguments):
        if argument == "-o" and at + 1 < len(arguments):
            return arguments[at + 1]
        if argument.startswith("-o") and len(argument) > 2:
            return argument[2:]
    return ""


def targets_of(build):
    """Each target's sources, from the compile commands and the unity sources they compile: target -> [paths]."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    targets = {}
    for entry in entries:
        match = TARGET_DIR.search(output_of(entry).replace("\\", "/"))
        if not match:
            continue
        path = os.path.normpath(os.path.join(entry.get("directory", build), entry["file"]))
        sources = targets.setdefault(match.group(1), [])
        if re.search(r"[/\\]Unity[/\\]unity_[^/\\]*$", path):
            with open(path, encoding="utf-8") as unity:
                for line in unity:
                    included = UNITY_INCLUDE.match(line)
                    if included:
                        sources.append(os.path.normpath(os.path.join(os.path.dirname(path), included.group(1))))
        else:
            sources.append(path)
    return targets


def listed(parts):
    return parts[0] if len(parts) == 1 else ", ".join(parts[:-1]) + " and " + parts[-1]


def main():
    parser = argparse.ArgumentParser(description="Fails when two sources of one target define the same "
                                                 "file-local name.")
    parser.add_argument("--build", default="build/asan",
                        help="a configured build folder, holding compile_commands.json (default: build/asan)")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="repository root, for the paths shown (default: the one holding this script)")
    arguments = parser.parse_args()
    root = os.path.abspath(arguments.root)
    build = os.path.abspath(arguments.build)
    if not os.path.isfile(os.path.join(build, "compile_commands.json")):
        parser.error("%s holds no compile_commands.json (not a configured build folder?)" % build)
    try:
        targets = targets_of(build)
        if not targets:
            print("unity-names: %s names no target's sources" % os.path.join(build, "compile_commands.json"),
                  file=sys.stderr)
            return 1
        offences = []
        check = Check(root, build)
        for target in sorted(targets):
            offences += check.clashes(target, targets[target])
    except OSError as error:
        print("unity-names: cannot read %s: %s" % (error.filename, error.strerror), file=sys.stderr)
        return 1
    except ValueError as error:
        print("unity-names: %s: %s" % (os.path.join(build, "compile_commands.json"), error), file=sys.stderr)
        return 1
    for offence in offences:
        print("unity-names: " + offence, file=sys.stderr)
    if offences:
        print("unity-names: %d clash(es). A unity batch compiles several sources of a target as one: give each "
              "name local to a source (anonymous namespace, static, constant, a type or alias of its own, a macro "
              "left defined) a name of its own within its target, or share one value through a header."
              % len(offences), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
