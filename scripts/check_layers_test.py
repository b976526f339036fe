#!/usr/bin/env python3
"""Tests of check_layers.py on a small made-up tree: it passes on a tree whose
libraries and folders point only downward and fails on each kind of upward
step; and on the tree's own layer and folder order."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

ARCHITECTURE = """# Architecture

```layers
OrvikLow    # the bottom
OrvikTool   # a test tool on the bottom library
OrvikPlanned Future/Planned  # (not built yet) placed by its folder
OrvikLater  Future/Later  # (not built yet) with no folder yet
OrvikHigh
```

```folders OrvikHigh
base  High/Base
top   High Other/moved
allow High/Base/d.cpp High/b.h  # a reason
```
"""

MANIFEST = """folder OrvikLow Low
file OrvikLow Low/a.cpp
folder OrvikHigh High
folder OrvikHigh Other
file OrvikHigh High/b.cpp
file OrvikHigh Other/moved.cpp
file OrvikHigh High/Base/c.cpp
file OrvikHigh High/Base/d.cpp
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
    "Low/README.md": "# Low\n\nOrvikLow: the bottom.\n",
    "Low/a.cpp": '#include "Low/a.h"\n#include "External/Kit/kit.h"\n#include "External/Boxed/include/boxed.h"\n',
    "High/b.h": '#pragma once\n#include "Low/a.h"\n',
    "High/b.cpp": '#include "High/b.h"\n#include "High/Base/c.h"\n#include "Future/Planned/p.h"\n',
    "High/README.md": "# High\n\nOrvikHigh, on OrvikLow.\n",
    "Other/moved.h": "#pragma once\n",
    "Other/moved.cpp": '#include "Other/moved.h"\n#include "High/b.h"\n',
    "Tool/writer.h": '#pragma once\n#include "Low/a.h"\n',
    "Tool/writer.cpp": '#include "Tool/writer.h"\n',
    "Tool/README.md": "# Tool\n\nOrvikTool, a test tool.\n",
    "Low/Tests/a_tests.cpp": '#include "Low/a.h"\n#include "Tool/writer.h"\n#include "External/Kit/kit_testing.h"\n',
    "High/Tests/b_tests.cpp": '#include "High/b.h"\n#include "High/Tests/helper.h"\n',
    "High/Tests/helper.h": "#pragma once\n",
    "High/Base/c.h": '#pragma once\n#include "Low/a.h"\n',
    "High/Base/c.cpp": '#include "High/Base/c.h"\n',
    "High/Base/d.cpp": '#include "High/b.h"\n',
    "Future/Planned/p.h": '#pragma once\n#include "Low/a.h"\n',
    "Future/Planned/p.cpp": '#include "Future/Planned/p.h"\n',
    # A kit with a public list in its README and one with an include/ folder.
    "External/Kit/README.md": "# Kit\n\nPublic headers: `kit.h`,\n`more.h`.\n\nTest headers: `kit_testing.h`.\n",
    "External/Kit/kit.h": '#pragma once\n#include "External/Kit/internal.h"\n',
    "External/Kit/more.h": "#pragma once\n",
    "External/Kit/kit_testing.h": "#pragma once\n",
    "External/Kit/internal.h": "#pragma once\n",
    "External/Boxed/include/boxed.h": "#pragma once\n",
    "External/Boxed/boxed_internal.h": "#pragma once\n",
}


class Fixture(unittest.TestCase):
    def make_tree(self, changes=None, manifest=MANIFEST, architecture=ARCHITECTURE):
        root = tempfile.mkdtemp()
        build = os.path.join(root, "build")
        os.makedirs(build)
        with open(os.path.join(root, "ARCHITECTURE.md"), "w") as f:
            f.write(architecture)
        with open(os.path.join(build, "orvik_layers.txt"), "w") as f:
            f.write(manifest)
        files = dict(FILES)
        files.update(changes or {})
        for path, text in files.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return root, build

    def run_check(self, **kwargs):
        root, build = self.make_tree(**kwargs)
        result = subprocess.run([sys.executable, CHECK, build, root], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckLayers(Fixture):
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
            "include into a library not built yet": (
                {"Low/a.cpp": '#include "Future/Planned/p.h"\n'},
                MANIFEST,
                "Low/a.cpp:1 (OrvikLow) includes Future/Planned/p.h (OrvikPlanned), which is above it",
            ),
            "include from a library not built yet": (
                {"Future/Planned/p.cpp": '#include "High/b.h"\n'},
                MANIFEST,
                "Future/Planned/p.cpp:1 (OrvikPlanned) includes High/b.h (OrvikHigh), which is above it",
            ),
            "built while marked as not built yet": (
                {},
                MANIFEST + "folder OrvikPlanned Future/Planned\nfile OrvikPlanned Future/Planned/p.cpp\n",
                "OrvikPlanned is built",
            ),
            "include into a higher folder tier": (
                {"High/Base/c.cpp": '#include "High/Base/c.h"\n#include "Other/moved.h"\n'},
                MANIFEST,
                "High/Base/c.cpp:2 (base) includes Other/moved.h (top)",
            ),
            "source outside its library's folders": (
                {"High/stray.cpp": '#include "Low/a.h"\n'},
                MANIFEST + "file OrvikLow High/stray.cpp\n",
                "High/stray.cpp builds into OrvikLow but lies in the folder High (OrvikHigh)",
            ),
            "header beside a source of another library": (
                {"High/stray.h": "#pragma once\n", "High/stray.cpp": '#include "High/stray.h"\n'},
                MANIFEST + "file OrvikLow High/stray.cpp\n",
                "High/stray.h builds into OrvikLow but lies in the folder High (OrvikHigh)",
            ),
            "source in no library's folder": (
                {"Loose/l.cpp": '#include "Low/a.h"\n'},
                MANIFEST + "file OrvikLow Loose/l.cpp\n",
                "Loose/l.cpp builds into OrvikLow but lies in no library's folder",
            ),
            "kit header outside its public list": (
                {"Low/a.cpp": '#include "Low/a.h"\n#include "External/Kit/internal.h"\n'},
                MANIFEST,
                "Low/a.cpp:2 includes External/Kit/internal.h, not a public header of the kit",
            ),
            "kit header outside its include folder": (
                {"High/b.cpp": '#include "External/Boxed/boxed_internal.h"\n'},
                MANIFEST,
                "High/b.cpp:1 includes External/Boxed/boxed_internal.h, not a public header of the kit",
            ),
            "kit test header in a library": (
                {"Low/a.cpp": '#include "External/Kit/kit_testing.h"\n'},
                MANIFEST,
                "Low/a.cpp:1 includes External/Kit/kit_testing.h, a test header of the kit",
            ),
            "file of an ordered library without a tier": (
                {"Stray/s.cpp": '#include "High/b.h"\n'},
                MANIFEST + "file OrvikHigh Stray/s.cpp\n",
                "Stray/s.cpp (OrvikHigh) has no tier",
            ),
        }
        for name, (changes, manifest, expected) in cases.items():
            with self.subTest(name):
                code, out = self.run_check(changes=changes, manifest=manifest)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


class KitHeaders(Fixture):
    """Every public header of the list may be included, over several lines of
    the paragraph; tests may include the test headers too."""

    def test_listed_headers_pass(self):
        code, out = self.run_check(
            changes={
                "High/b.h": '#pragma once\n#include "Low/a.h"\n#include "External/Kit/more.h"\n',
                "High/Tests/b_tests.cpp": '#include "High/b.h"\n#include "External/Kit/kit_testing.h"\n',
            }
        )
        self.assertEqual(code, 0, out)


class AllowedIncludes(Fixture):
    """The exceptions of a folder order: each needs a reason and an include."""

    def run_with(self, allow_line, changes=None):
        architecture = ARCHITECTURE.replace("allow High/Base/d.cpp High/b.h  # a reason\n", allow_line)
        return self.run_check(changes=changes, architecture=architecture)

    def test_without_its_exception_the_include_is_refused(self):
        code, out = self.run_with("", changes={})
        self.assertEqual(code, 1, out)
        self.assertIn("High/Base/d.cpp:1 (base) includes High/b.h (top)", out)

    def test_exceptions_need_a_reason_and_an_include(self):
        cases = {
            "no reason": ("allow High/Base/d.cpp High/b.h\n", {}, "needs a file, a header and a reason"),
            "stale": ("allow High/Base/d.cpp High/b.h  # a reason\n", {"High/Base/d.cpp": "\n"}, "which it does not"),
        }
        for name, (line, changes, expected) in cases.items():
            with self.subTest(name):
                code, out = self.run_with(line, changes=changes)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


class Docs(Fixture):
    """The map stays a map: every library's README names it, and no README
    but the top one, nor ARCHITECTURE.md, grows past its size."""

    def test_the_top_readme_may_be_longer(self):
        code, out = self.run_check(changes={"README.md": "x" * 7000})
        self.assertEqual(code, 0, out)

    def test_missing_and_oversized_documents_fail(self):
        cases = {
            "no README": ({"Low/README.md": None}, ARCHITECTURE, "OrvikLow has no README.md in its folders (Low) that names it"),
            "a README that does not name its library": (
                {"High/README.md": "# High\n\nOrvikHighest, a longer name.\n"},
                ARCHITECTURE,
                "OrvikHigh has no README.md in its folders (High, Other) that names it",
            ),
            "a README over its size": ({"Tool/README.md": "OrvikTool\n" + "x" * 6135}, ARCHITECTURE, "Tool/README.md is 6145 bytes, over 6144"),
            "a README of a folder without a library": ({"Future/README.md": "y" * 6145}, ARCHITECTURE, "Future/README.md is 6145 bytes"),
            "ARCHITECTURE.md over its size": ({}, ARCHITECTURE + "z" * (20001 - len(ARCHITECTURE)), "ARCHITECTURE.md is 20001 characters, over 20000"),
        }
        for name, (changes, architecture, expected) in cases.items():
            with self.subTest(name):
                code, out = self.run_check(changes=changes, architecture=architecture)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


class HookList(Fixture):
    """The hooks left outside the module registry: each declared in a header
    outside the tests is listed with its reason, and each listed one exists."""

    HOOKS = "```hooks\nSetLowHook  # a reason\nOther::s_LowQuery  # a reason\n```\n"
    FILES = {
        "Low/hooks.h": "#pragma once\nvoid SetLowHook(void (*hook)());\nstruct Other\n{\n    static bool (*s_LowQuery)();\n};\n",
        # A call in a header and a hook of a test header need no line.
        "High/c.h": '#pragma once\n#include "Low/hooks.h"\ninline bool Use()\n{\n    SetHighHook(nullptr);\n    return SetHighHook(nullptr);\n}\n',
        "High/Tests/helper.h": "#pragma once\nvoid SetTestOnlyHooks(int);\n",
    }

    def run_with(self, hooks, changes=None):
        files = dict(self.FILES)
        files.update(changes or {})
        return self.run_check(changes=files, architecture=ARCHITECTURE + hooks)

    def test_a_listed_hook_passes(self):
        code, out = self.run_with(self.HOOKS)
        self.assertEqual(code, 0, out)

    def test_refusals(self):
        cases = {
            "a hook missing from the list": (
                self.HOOKS,
                {"High/b.h": '#pragma once\n#include "Low/a.h"\nstatic void SetHighHooks(const int& hooks);\n'},
                "High/b.h:3 declares SetHighHooks, which is not in the hook list",
            ),
            "a listed name no header has": (
                self.HOOKS.replace("```\n", "Gone::SetGoneHook  # a reason\n```\n", 1),
                {},
                "names Gone::SetGoneHook, which no header outside the tests declares",
            ),
            "a line without its reason": (self.HOOKS.replace("SetLowHook  # a reason", "SetLowHook"), {}, "'SetLowHook' needs one name and a reason"),
        }
        for name, (hooks, changes, expected) in cases.items():
            with self.subTest(name):
                code, out = self.run_with(hooks, changes)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


class RealFloors(unittest.TestCase):
    """The layer and folder order of the tree's own ARCHITECTURE.md on a small
    tree: a camera file may include a mesh header but not the reverse, nothing
    in the rendering group may include the bindings on top, and a library not
    built yet (the 3D physics module) already has its place."""

    MANIFEST = """folder OrvikRendering Runtime/Graphics/Mesh
file OrvikRendering Runtime/Graphics/Mesh/Mesh.cpp
folder OrvikRendering Runtime/Camera
file OrvikRendering Runtime/Camera/Camera.cpp
folder OrvikExport Runtime/Export
file OrvikExport Runtime/Export/CameraBindings.cpp
dep OrvikExport OrvikRendering
"""

    FILES = {
        "Runtime/Graphics/Mesh/Mesh.cpp": '#include "Runtime/Graphics/Mesh/Mesh.h"\n',
        "Runtime/Graphics/Mesh/Mesh.h": "#pragma once\n",
        "Runtime/Camera/Camera.h": "#pragma once\n",
        "Runtime/Camera/README.md": "OrvikRendering's cameras.\n",
        "Runtime/Camera/Camera.cpp": '#include "Runtime/Camera/Camera.h"\n#include "Runtime/Graphics/Mesh/Mesh.h"\n',
        "Runtime/Export/CameraBindings.cpp": '#include "Runtime/Camera/Camera.h"\n',
        "Runtime/Export/CameraBindings.h": "#pragma once\n",
        "Runtime/Export/README.md": "OrvikExport: the internal calls.\n",
        "Runtime/Dynamics/PhysicsManager.h": "#pragma once\n",
        "Runtime/Dynamics/PhysicsManager.cpp": '#include "Runtime/Dynamics/PhysicsManager.h"\n#include "Runtime/Camera/Camera.h"\n',
    }

    def run_check(self, changes):
        root = tempfile.mkdtemp()
        build = os.path.join(root, "build")
        os.makedirs(build)
        source = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "ARCHITECTURE.md")
        with open(source) as f, open(os.path.join(root, "ARCHITECTURE.md"), "w") as out:
            # The exceptions and the hooks name files this small tree does not have.
            text = re.sub(r"```hooks\n.*?```\n", "", f.read(), flags=re.S)
            out.write("".join(line for line in text.splitlines(True) if not line.startswith("allow ")))
        with open(os.path.join(build, "orvik_layers.txt"), "w") as f:
            f.write(self.MANIFEST)
        files = dict(self.FILES)
        files.update(changes)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, build, root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_the_small_tree_passes(self):
        code, out = self.run_check({})
        self.assertEqual(code, 0, out)

    def test_upward_includes_are_refused(self):
        cases = {
            "a mesh file includes a camera header": (
                "Runtime/Graphics/Mesh/Mesh.cpp",
                '#include "Runtime/Graphics/Mesh/Mesh.h"\n#include "Runtime/Camera/Camera.h"\n',
                "Runtime/Graphics/Mesh/Mesh.cpp:2 (meshes) includes Runtime/Camera/Camera.h (cameras), a higher tier of OrvikRendering",
            ),
            "the rendering group includes the bindings": (
                "Runtime/Graphics/Mesh/Mesh.cpp",
                '#include "Runtime/Export/CameraBindings.h"\n',
                "Runtime/Graphics/Mesh/Mesh.cpp:1 (OrvikRendering) includes Runtime/Export/CameraBindings.h (OrvikExport)",
            ),
            "the physics module includes the bindings": (
                "Runtime/Dynamics/PhysicsManager.cpp",
                '#include "Runtime/Dynamics/PhysicsManager.h"\n#include "Runtime/Export/CameraBindings.h"\n',
                "Runtime/Dynamics/PhysicsManager.cpp:2 (OrvikDynamics) includes Runtime/Export/CameraBindings.h (OrvikExport)",
            ),
            "a camera file includes the physics module": (
                "Runtime/Camera/Camera.cpp",
                '#include "Runtime/Camera/Camera.h"\n#include "Runtime/Dynamics/PhysicsManager.h"\n',
                "Runtime/Camera/Camera.cpp:2 (OrvikRendering) includes Runtime/Dynamics/PhysicsManager.h (OrvikDynamics)",
            ),
        }
        for name, (path, text, expected) in cases.items():
            with self.subTest(name):
                code, out = self.run_check({path: text})
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
