#!/usr/bin/env python3
"""Tests of check_layers.py on a small made-up tree: it passes on a tree whose
libraries point only downward and fails on each kind of upward step."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

ARCHITECTURE = """# Architecture

```layers
OrvikLow    # the bottom
OrvikTool   # a test tool on the bottom library
OrvikHigh
```
"""

MANIFEST = """folder OrvikLow Low
file OrvikLow Low/a.cpp
folder OrvikHigh High
file OrvikHigh High/b.cpp
file OrvikHigh Other/moved.cpp
dep OrvikHigh OrvikLow
folder OrvikTool Tool
file OrvikTool Tool/writer.cpp
dep OrvikTool OrvikLow
tool OrvikTool
test low_tests OrvikLow Low/Tests OrvikTool
test high_tests OrvikHigh High/Tests
"""

FILES = {
    "Low/a.h": "#pragma once\n",
    "Low/a.cpp": '#include "Low/a.h"\n',
    "High/b.h": '#pragma once\n#include "Low/a.h"\n',
    "High/b.cpp": '#include "High/b.h"\n',
    "Other/moved.h": "#pragma once\n",
    "Other/moved.cpp": '#include "Other/moved.h"\n#include "High/b.h"\n',
    "Tool/writer.h": '#pragma once\n#include "Low/a.h"\n',
    "Tool/writer.cpp": '#include "Tool/writer.h"\n',
    "Low/Tests/a_tests.cpp": '#include "Low/a.h"\n#include "Tool/writer.h"\n',
    "High/Tests/b_tests.cpp": '#include "High/b.h"\n#include "High/Tests/helper.h"\n',
    "High/Tests/helper.h": "#pragma once\n",
}


class CheckLayers(unittest.TestCase):
    def make_tree(self, changes=None, manifest=MANIFEST):
        root = tempfile.mkdtemp()
        build = os.path.join(root, "build")
        os.makedirs(build)
        with open(os.path.join(root, "ARCHITECTURE.md"), "w") as f:
            f.write(ARCHITECTURE)
        with open(os.path.join(build, "orvik_layers.txt"), "w") as f:
            f.write(manifest)
        files = dict(FILES)
        files.update(changes or {})
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return root, build

    def run_check(self, **kwargs):
        root, build = self.make_tree(**kwargs)
        result = subprocess.run([sys.executable, CHECK, build, root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_a_tree_that_points_downward_passes(self):
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_upward_steps_fail(self):
        cases = {
            "library include": ({"Low/a.cpp": '#include "Low/a.h"\n#include "High/b.h"\n'}, MANIFEST, "Low/a.cpp:2"),
            "header include": ({"Low/a.h": '#pragma once\n#include "High/b.h"\n'}, MANIFEST, "Low/a.h:2"),
            "file compiled into a lower library": (
                {"Low/a.cpp": '#include "Other/moved.h"\n'},
                MANIFEST,
                "Other/moved.h",
            ),
            "test include": ({"Low/Tests/a_tests.cpp": '#include "High/b.h"\n'}, MANIFEST, "a_tests.cpp:1"),
            "test header of another folder": (
                {"Low/Tests/a_tests.cpp": '#include "High/Tests/helper.h"\n'},
                MANIFEST,
                "test header of another folder",
            ),
            "dependency": ({}, MANIFEST + "dep OrvikLow OrvikHigh\n", "OrvikLow depends on OrvikHigh"),
            "test link": ({}, MANIFEST.replace("test low_tests OrvikLow Low/Tests OrvikTool", "test low_tests OrvikLow Low/Tests OrvikHigh"),
                          "low_tests (OrvikLow) links OrvikHigh"),
            "library missing from the order": ({}, MANIFEST + "folder OrvikStray Stray\n", "OrvikStray is not in the layer order"),
        }
        for name, (changes, manifest, expected) in cases.items():
            with self.subTest(name):
                code, out = self.run_check(changes=changes, manifest=manifest)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
