#!/usr/bin/env python3
"""Tests of long_functions.py's brace counter on small made-up sources."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

# Nothing is written into the source tree (no __pycache__ beside the module).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import long_functions  # noqa: E402


def found(source):
    """(name, first line, last line) of each function the counter finds."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(source)
        path = f.name
    try:
        return sorted((name, first, last) for first, last, name in long_functions.functions(path))
    finally:
        os.unlink(path)


class Counting(unittest.TestCase):
    def test_cases(self):
        # (source, the functions expected)
        cases = [
            # Braces in strings, characters, comments and directives do not count.
            (
                'void F()\n{\n    const char* s = "}{";\n    char c = \'}\';\n    // }\n    /* { */\n#define X }\n}\n',
                [("F", 1, 8)],
            ),
            # A raw string, and a digit separator that is no character literal.
            ('int G()\n{\n    auto r = R"x(})x";\n    return 1\'000;\n}\n', [("G", 1, 5)]),
            # Namespaces, classes and their member functions; a template head
            # and its attribute lines count in the function.
            (
                "namespace n\n{\nstruct alignas(16) S\n{\n    int Get() const { return 1; }\n};\n"
                "template <class T>\n[[nodiscard]] T S2(T t)\n{\n    return t;\n}\n"
                "template <class T>\nstruct W\n{\n    void Q() {}\n};\n}\n",
                [("Get", 5, 5), ("S2", 7, 11), ("Q", 15, 15)],
            ),
            # A table's initialiser is no function; a lambda and a local class
            # count in the function that holds them.
            (
                "static const int kTable[] = {1, 2, 3};\nvoid H()\n{\n    auto f = [](int x) { return x; };\n"
                "    struct L\n    {\n        void M() {}\n    };\n}\n",
                [("H", 2, 9)],
            ),
            # A constructor's member initialisers in braces, and a qualified name.
            ("A::A(int v)\n    : m_V{v}, m_W(2)\n{\n    m_V = v;\n}\n", [("A::A", 1, 5)]),
            # A call-like macro without a semicolon is not part of the next
            # function, whose first line is its own.
            ("IMPLEMENT_THING(T)\n\nvoid T::Run(int a,\n            int b) const\n{\n}\n", [("T::Run", 3, 6)]),
            # An access label does not start the next declaration.
            ("class C\n{\npublic:\n    void P()\n    {\n    }\n};\n", [("P", 4, 6)]),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(found(source), sorted(expected))

    def test_report_lists_only_longer_functions(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "f.cpp")
            with open(path, "w") as f:
                f.write("void Short()\n{\n}\n\nvoid Long()\n{\n" + "    ;\n" * 5 + "}\n")
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = long_functions.main(["--over", "4", folder])
        lines = out.getvalue().splitlines()
        self.assertEqual(status, 0)
        self.assertEqual(len(lines), 2)
        # Long runs from its declaration (line 5) to its closing brace (12).
        self.assertEqual(lines[0].split()[0], "8")
        self.assertTrue(lines[0].endswith("f.cpp:5 Long"), lines[0])
        self.assertEqual(lines[1], "1 functions over 4 lines")

if __name__ == "__main__":
    unittest.main()
