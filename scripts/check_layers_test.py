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


class RealFloors(unittest.TestCase):
    """The layer order of the tree's own ARCHITECTURE.md: folders of the
    rendering group may include one another, and nothing in it may include the
    bindings on top."""

    MANIFEST = """folder OrvikRendering Runtime/Graphics/Mesh
file OrvikRendering Runtime/Graphics/Mesh/Mesh.cpp
folder OrvikRendering Runtime/Camera
file OrvikRendering Runtime/Camera/Camera.cpp
folder OrvikExport Runtime/Export
file OrvikExport Runtime/Export/CameraBindings.cpp
dep OrvikExport OrvikRendering
"""

    def run_check(self, mesh_source):
        root = tempfile.mkdtemp()
        build = os.path.join(root, "build")
        os.makedirs(build)
        source = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "ARCHITECTURE.md")
        with open(source) as f, open(os.path.join(root, "ARCHITECTURE.md"), "w") as out:
            out.write(f.read())
        with open(os.path.join(build, "orvik_layers.txt"), "w") as f:
            f.write(self.MANIFEST)
        files = {
            "Runtime/Graphics/Mesh/Mesh.cpp": mesh_source,
            "Runtime/Camera/Camera.h": "#pragma once\n",
            "Runtime/Camera/Camera.cpp": '#include "Runtime/Camera/Camera.h"\n#include "Runtime/Graphics/Mesh/Mesh.h"\n',
            "Runtime/Graphics/Mesh/Mesh.h": "#pragma once\n",
            "Runtime/Export/CameraBindings.cpp": '#include "Runtime/Camera/Camera.h"\n',
            "Runtime/Export/CameraBindings.h": "#pragma once\n",
        }
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, build, root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_a_mesh_file_may_include_a_camera_header(self):
        code, out = self.run_check('#include "Runtime/Graphics/Mesh/Mesh.h"\n#include "Runtime/Camera/Camera.h"\n')
        self.assertEqual(code, 0, out)

    def test_the_rendering_group_may_not_include_the_bindings(self):
        code, out = self.run_check('#include "Runtime/Export/CameraBindings.h"\n')
        self.assertEqual(code, 1, out)
        self.assertIn("Runtime/Graphics/Mesh/Mesh.cpp:1", out)


if __name__ == "__main__":
    unittest.main()
