#!/usr/bin/env python3
"""Checks that no two files of one library define a file-local name alike.

The libraries are compiled in unity units (several .cpp files of a library
in one translation unit, cmake/VemiLayers.cmake), so two files of one
library that each define, in the same namespace, a helper of an anonymous
namespace, a `static` free function or variable, or a namespace-scope
`const`/`constexpr` variable of the same name fail to build together once a
regrouping puts them in one unit.  A library is the .cpp files directly in
one folder, with the sub-folders CMakeLists.txt adds to it; files the build compiles alone (a "using namespace" line at the
start of a line) are left out, as the build leaves them out of the units.

Only namespace scope is read: names inside class bodies, function bodies and
initialisers are never taken.  Prints one line per clash and exits 1 when
there is any.
"""
import collections
import pathlib
import re
import sys

import check_layers

ROOT = pathlib.Path(__file__).resolve().parent.parent

UNITY_ALONE = re.compile(r"^using namespace ", re.MULTILINE)
TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<pre>^[ \t]*\#(?:\\\n|[^\n])*)
""", re.VERBOSE | re.DOTALL | re.MULTILINE)
TYPE_HEAD = re.compile(r"^(?:template\s*<.*>\s*)?(?:class|struct|union|enum(?:\s+(?:class|struct))?)\s+"
                       r"(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?::[^{]*)?$", re.DOTALL)
NAMESPACE_HEAD = re.compile(r"^(?:inline\s+)?namespace\s*([\w:]*)\s*$")
IDENTIFIER = re.compile(r"(~?\w+)\s*$")


def strip(text):
    """The text without comments, literals and preprocessor lines (their
    characters turned into spaces, newlines kept)."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return TOKEN.sub(blank, text)


def top_level(text, stop):
    """The part of `text` before the first `stop` character outside
    brackets (angle brackets included), or None."""
    depth = 0
    for i, c in enumerate(text):
        if c in stop and depth == 0:
            return text[:i]
        if c in "(<[":
            depth += 1
        elif c in ")>]":
            depth = max(0, depth - 1)
    return None


def declared_name(head):
    """The name a namespace-scope statement defines, with whether it is
    file-local on its own (static, const or constexpr), or None."""
    head = " ".join(head.split())
    if not head or head.startswith(("using ", "typedef ", "friend ", "extern ", "namespace ", "static_assert",
                                    "template <>", "template<>")):
        return None
    if re.search(r"\boperator\b", head):
        return None  # operators are told apart by their operand types
    if head.startswith("template"):
        # template <...> head: drop the parameter list.
        depth = 0
        for i, c in enumerate(head):
            if c == "<":
                depth += 1
            elif c == ">":
                depth -= 1
                if depth == 0:
                    head = head[i + 1:].strip()
                    break
    words = set(re.findall(r"\w+", top_level(head + "=", "=(") or ""))
    function = top_level(head, "=") is None and top_level(head, "(") is not None
    # A function is file-local when static; a variable also when const.
    local = bool(words & ({"static"} if function else {"static", "constexpr", "const"}))
    match = TYPE_HEAD.match(head)
    if match:
        return match.group(1), False
    before = top_level(head, "=")
    if before is None:
        before = top_level(head, "(")
    if before is None:
        before = head  # a variable with a brace initialiser
    before = re.sub(r"\[[^\]]*\]\s*$", "", before.strip())
    match = IDENTIFIER.search(before)
    if not match or match.group(1) in {"const", "constexpr", "static", "inline", "auto"}:
        return None
    if "::" in before[max(0, match.start() - 2):match.start()]:
        return None  # qualified: defined elsewhere
    return match.group(1), local


def local_names(text):
    """(namespace, name, line) of every file-local name the file defines at
    namespace scope."""
    text = strip(text)
    found = []
    scopes = []  # per open brace: ("ns", name), ("anon", ""), or ("other", "")
    head_start = 0
    for brace in re.finditer(r"[{;}]", text):
        i = brace.start()
        c = text[i]
        at_namespace_scope = all(kind != "other" for kind, _ in scopes)
        raw = text[head_start:i]
        head = raw.strip()
        line = text.count("\n", 0, head_start + len(raw) - len(raw.lstrip())) + 1
        in_anonymous = any(kind == "anon" for kind, _ in scopes)
        namespace = "::".join(name for kind, name in scopes if kind == "ns")
        if c == "{":
            ns = NAMESPACE_HEAD.match(" ".join(head.split())) if at_namespace_scope else None
            if ns:
                scopes.append(("ns", ns.group(1)) if ns.group(1) else ("anon", ""))
            elif at_namespace_scope and re.fullmatch(r'extern\s*', head):
                scopes.append(("ns", ""))  # extern "C" block (its literal blanked)
            else:
                if at_namespace_scope:
                    found.extend(_taken(head, in_anonymous, namespace, line, definition=True))
                scopes.append(("other", ""))
        elif c == ";":
            if at_namespace_scope:
                found.extend(_taken(head, in_anonymous, namespace, line, definition=False))
        else:
            if scopes:
                scopes.pop()
        head_start = i + 1
    return found


def _taken(head, in_anonymous, namespace, line, definition):
    named = declared_name(head)
    if not named:
        return []
    name, local = named
    function_declaration = not definition and top_level(head, "=") is None and top_level(head, "(") is not None
    if function_declaration:
        return []  # a prototype: the definition is what counts
    if not definition and re.match(r"^(?:class|struct|union|enum)\b", " ".join(head.split())):
        return []  # a forward declaration
    if in_anonymous or local:
        return [(namespace, name, line)]
    return []


def joined_folders(root):
    """Sub-folders whose files CMakeLists.txt adds to another folder's
    library (file(GLOB var ".../<folder>/*.cpp") then target_sources of
    that library): {sub-folder: library folder}."""
    path = root / "CMakeLists.txt"
    if not path.is_file():
        return {}
    text = path.read_text(encoding="utf-8")
    layer_folder = dict(re.findall(r"vemi_add_layer\((\w+)\s+([\w/]+)", text))
    glob_folder = dict(re.findall(r'file\(GLOB\s+(\w+)\s+CONFIGURE_DEPENDS\s+"\$\{PROJECT_SOURCE_DIR\}/([\w/]+)/\*\.cpp"\)',
                                  text))
    out = {}
    for target, variable in re.findall(r"target_sources\(vemi_(\w+)\s+PRIVATE\s+\$\{(\w+)\}\)", text):
        if target in layer_folder and variable in glob_folder:
            out[glob_folder[variable]] = layer_folder[target]
    return out


def libraries(root, folders):
    """The .cpp files of each library under the given top folders, by the
    library's folder."""
    joined = joined_folders(root)
    out = collections.defaultdict(list)
    for top in folders:
        for path in sorted((root / top).rglob("*.cpp")):
            relative = path.relative_to(root)
            if "tools" in relative.parts or relative.as_posix() == "app/main.cpp":
                continue  # programs of their own
            folder = relative.parent.as_posix()
            out[joined.get(folder, folder)].append(path)
    return out


def check(root, folders):
    """Lines naming each clash."""
    clashes = []
    for library, paths in sorted(libraries(root, folders).items()):
        seen = collections.defaultdict(list)
        for path in paths:
            text = path.read_text(encoding="utf-8", errors="replace")
            if UNITY_ALONE.search(text):
                continue
            for namespace, name, line in local_names(text):
                places = seen[(namespace, name)]
                where = f"{path.relative_to(root).as_posix()}:{line}"
                if not any(p.split(":")[0] == where.split(":")[0] for p in places):
                    places.append(where)
        for (namespace, name), places in sorted(seen.items()):
            if len(places) < 2:
                continue
            text = f"{library}: {namespace + '::' if namespace else ''}{name} is defined file-locally in " + \
                   ", ".join(places)
            clashes.append(text)
    return clashes


def top_folders(root):
    return sorted({layer.split("/")[0] for layer in check_layers.read_layers(root / "cmake" / "layers.txt")})


def main(argv):
    root = pathlib.Path(argv[1]).resolve() if len(argv) > 1 else ROOT
    clashes = check(root, top_folders(root))
    for text in clashes:
        print(text)
    if clashes:
        print(f"check_unity_names: {len(clashes)} name(s) two files of one library define file-locally; "
              "give shared helpers one home and file-local ones names of their own")
        return 1
    print("check_unity_names: no file-local name repeats within a library")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
