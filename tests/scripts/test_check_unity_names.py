#!/usr/bin/env python3
"""The unity name check finds file-local names that two files of one library
define alike, and lets the rest through: names in other libraries, other
namespaces, class bodies and function bodies, members defined out of their
class, public functions, and files the build compiles alone."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from fake_tree import fake_tree  # noqa: E402
import check_unity_names  # noqa: E402


class CheckUnityNamesTest(unittest.TestCase):
    def run_check(self, files):
        with fake_tree(files) as root:
            clashes = check_unity_names.check(root, ["core", "gui"])
            return clashes

    def test_cases(self):
        anonymous = "namespace vemi {\nnamespace {\n%s\n} // namespace\n}\n"
        cases = [
            # (first file's text, second file's text, second file's path, clash?)
            (anonymous % "int twice(int a) { return 2 * a; }", anonymous % "int twice(int a) { return a + a; }",
             "core/b.cpp", True),
            (anonymous % "struct row { int a; };", anonymous % "struct row\n{\n    int b;\n};", "core/b.cpp", True),
            (anonymous % "constexpr int limits[] = {1, 2};", anonymous % "const int limits[2] = {3, 4};",
             "core/b.cpp", True),
            (anonymous % "const auto pick = [](int a) { return a; };", anonymous % "int pick(int a) { return a; }",
             "core/b.cpp", True),
            ("namespace vemi {\nstatic int counter = 0;\n}\n", "namespace vemi {\nstatic int counter;\n}\n",
             "core/b.cpp", True),
            ("namespace vemi {\nconstexpr int event_done = 7;\n}\n",
             "namespace vemi {\nconstexpr int event_done = 7;\n}\n", "core/b.cpp", True),
            # Another library, another namespace.
            (anonymous % "int twice(int a) { return 2 * a; }", anonymous % "int twice(int a) { return 2 * a; }",
             "gui/b.cpp", False),
            (anonymous % "int twice(int a) { return 2 * a; }",
             "namespace vemi::other {\nnamespace {\nint twice(int a) { return a; }\n}\n}\n", "core/b.cpp", False),
            # Inside a class body or a function body; a member out of its
            # class; public functions; prototypes and forward declarations.
            (anonymous % "int twice(int a) { return 2 * a; }",
             "namespace vemi {\nstruct s {\n    static int twice(int a) { return a; }\n};\n}\n", "core/b.cpp", False),
            (anonymous % "int twice(int a) { return 2 * a; }",
             "namespace vemi {\nint run()\n{\n    static int twice = 2;\n    return twice;\n}\n}\n",
             "core/b.cpp", False),
            (anonymous % "int twice(int a) { return 2 * a; }",
             "namespace vemi {\nint s::twice(int a) { return a; }\n}\n", "core/b.cpp", False),
            ("namespace vemi {\nconst char* twice(int a) { return nullptr; }\n}\n",
             "namespace vemi {\nconst char* twice(int a) { return nullptr; }\n}\n", "core/b.cpp", False),
            (anonymous % "int twice(int a);\nstruct row;", anonymous % "int twice(int a);\nstruct row;",
             "core/b.cpp", False),
            # Comments and texts are not read.
            (anonymous % "// int twice(int a) { return 2; }\nconst char* t = \"{ int twice; }\";",
             anonymous % "int twice(int a) { return a; }", "core/b.cpp", False),
            # A file the build compiles alone.
            (anonymous % "int twice(int a) { return 2 * a; }",
             "using namespace std;\n" + anonymous % "int twice(int a) { return a; }", "core/b.cpp", False),
        ]
        for first, second, second_path, clash in cases:
            with self.subTest(first=first, second=second, path=second_path):
                clashes = self.run_check({"core/a.cpp": first, second_path: second})
                self.assertEqual(bool(clashes), clash, clashes)

    def test_a_sub_folder_joined_to_a_library_is_part_of_it(self):
        text = "namespace vemi {\nnamespace {\nbool ready() { return true; }\n}\n}\n"
        self.assertEqual(self.run_check({"core/a.cpp": text, "core/extra/b.cpp": text}), [])
        cmake = ('vemi_add_layer(core core DEPS x)\n'
                 'file(GLOB extra_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/core/extra/*.cpp")\n'
                 'target_sources(vemi_core PRIVATE ${extra_sources})\n')
        clashes = self.run_check({"CMakeLists.txt": cmake, "core/a.cpp": text, "core/extra/b.cpp": text})
        self.assertEqual(len(clashes), 1, clashes)

    def test_the_clash_names_the_library_the_name_and_both_files(self):
        text = "namespace vemi {\nnamespace {\n\nbool ready() { return true; }\n}\n}\n"
        clashes = self.run_check({"gui/a.cpp": text, "gui/b.cpp": text})
        self.assertEqual(clashes, ["gui: vemi::ready is defined file-locally in gui/a.cpp:4, gui/b.cpp:4"])


if __name__ == "__main__":
    unittest.main()
