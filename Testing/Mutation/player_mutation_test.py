#!/usr/bin/env python3
"""Tests of the player mutation harness: its mutants, and how it judges runs of
a stand-in player whose behaviour its "mainData" names."""

import os
import re
import shutil
import struct
import sys
import tempfile
import unittest

# Nothing is written into the source tree (no __pycache__ beside the module).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_mutation as pm  # noqa: E402

# Stand-in for OrvikPlayer: the first word of its mainData says what it does.
# It runs on the interpreter that runs these tests (a version switcher on PATH
# would add half a second to every start).
FAKE_PLAYER = "#!" + sys.executable + "\n" + r'''
import os, signal, sys, time
here = os.path.dirname(os.path.abspath(sys.argv[0]))
mode = open(os.path.join(here, "Contents/Resources/Data/mainData"), "rb").read().decode().split()[0]
log = sys.argv[sys.argv.index("-logfile") + 1]
if os.listdir(os.environ["HOME"]):
    sys.exit(3)  # a home left over from another run
open(os.path.join(os.environ["HOME"], "prefs"), "w").write("x")

def scene():
    with open(log, "a") as f:
        f.write("First scene loaded: mainData (6 game objects)\n")

def on_term(report, code):
    def handler(*_):
        sys.stderr.write(report)
        sys.stderr.flush()
        os._exit(code)
    signal.signal(signal.SIGTERM, handler)

if mode == "refuse":
    print("Failed to initialize engine", flush=True)
    sys.exit(1)
if mode == "needs-managed":
    # The runtime's assemblies beside the data, as the harness was given them.
    managed = os.path.join(here, "Contents/Resources/Data/Managed/Assembly-CSharp.dll")
    if not os.path.exists(managed) or open(managed).read() != "game code":
        print("Failed to initialize engine", flush=True)
        sys.exit(1)
    with open(log, "a") as f:
        f.write("- Completed reload, in 0.1 seconds\n")
    mode = "quit"
if mode in ("silent-exit1", "early-exit0"):
    sys.exit(1 if mode == "silent-exit1" else 0)
if mode == "quit":
    on_term("", 0)
elif mode == "slow-quit":
    signal.signal(signal.SIGTERM, lambda *_: (time.sleep(0.4), os._exit(0)))
elif mode == "ignore-term":
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
elif mode == "asan":
    on_term("==42==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n    #0 0x1 in Cleanup\n", 86)
elif mode == "leak":
    on_term("==42==ERROR: LeakSanitizer: detected memory leaks\n", 86)
elif mode == "ubsan":
    on_term("Time.cpp:10:5: runtime error: nan is outside the range of representable values\n", 86)
elif mode == "fatal-line":
    on_term("Receiving unhandled NULL exception\n", 134)
elif mode == "exit1-after-term":
    on_term("", 1)
scene()
if mode == "segv":
    os.kill(os.getpid(), signal.SIGSEGV)
while True:
    time.sleep(0.01)
'''


def header(metadata_size, file_size, version, data_offset):
    return struct.pack(">IIII", metadata_size, file_size, version, data_offset) + b"\0" * 4


class MutantTest(unittest.TestCase):
    def test_object_data_range_follows_the_header(self):
        new_layout = header(12, 48, 14, 32) + b"m" * 12 + b"d" * 16
        old_layout = header(9, 45, 8, 0) + b"d" * 16 + b"m" * 9
        cases = [
            (new_layout, (32, 48)),
            # Metadata at the end: the objects run from the header to it.
            (old_layout, (20, 36)),
            # A data offset past the file: the bytes after the header's metadata.
            (header(4, 40, 14, 4000) + b"x" * 20, (24, 40)),
            (b"short", (5, 5)),
        ]
        for data, expected in cases:
            self.assertEqual(pm.object_data_range(data), expected, data[:16])

    def test_sweep_sets_every_aligned_object_word_to_each_value_it_does_not_hold(self):
        data = header(4, 36, 14, 24) + b"m" * 4 + struct.pack("<III", 0xFFFFFFFF, 5, 0x7FFFFFFF)
        raw = pm.RAW_FILES[0]
        pristine = {"mainData": data, "sharedassets0.assets": header(0, 20, 14, 20), pm.DATA_FILES[2]: header(0, 20, 14, 20),
                    raw: struct.pack("<I", 0xFFFFFFFF) + b"\0" * 4}
        self.assertEqual(sorted(pm.sweep_entries(pristine)), sorted([
            ("mainData", 24, 0x7FFFFFFF),
            ("mainData", 28, 0x7FFFFFFF),
            ("mainData", 28, 0xFFFFFFFF),
            ("mainData", 32, 0xFFFFFFFF),
            # A raw file has no header: its words from the first on.
            (raw, 0, 0x7FFFFFFF),
            (raw, 4, 0x7FFFFFFF),
            (raw, 4, 0xFFFFFFFF),
        ]))
        # Only its first bytes are swept.
        pristine[raw] = b"\0" * (2 * pm.RAW_SWEEP_BYTES)
        self.assertEqual(max(o for n, o, _ in pm.sweep_entries(pristine) if n == raw), pm.RAW_SWEEP_BYTES - 4)

    def test_mutants_come_from_the_seed_and_index_alone(self):
        body = bytes(range(256)) * 4
        pristine = {"mainData": header(8, 20 + 8 + len(body), 14, 28) + b"m" * 8 + body,
                    "sharedassets0.assets": header(0, 28, 14, 20) + b"\1" * 8,
                    pm.DATA_FILES[2]: header(0, 28, 14, 20) + b"\2" * 8, pm.DATA_FILES[3]: b"\3" * 16}
        sweeps = pm.sweep_order(pristine, 7)
        self.assertEqual(sorted(sweeps), sorted(pm.sweep_entries(pristine)))
        self.assertNotEqual(sweeps, pm.sweep_order(pristine, 8))
        seen = set()
        for index in range(2 * len(sweeps) + 10):
            mutant = pm.make_mutant(pristine, sweeps, 7, index)
            again = pm.make_mutant(pristine, pm.sweep_order(pristine, 7), 7, index)
            self.assertEqual(mutant.files, again.files, index)
            self.assertEqual(mutant.edits, again.edits, index)
            self.assertTrue(mutant.edits, index)
            if mutant.kind == "sweep":
                self.assertEqual(index % 2, 1)
                changed = [(n, i) for n in pristine for i in range(len(pristine[n])) if mutant.files[n][i] != pristine[n][i]]
                name, offset, value = sweeps[index // 2]
                self.assertTrue(changed and all(n == name and offset <= i < offset + 4 for n, i in changed), index)
                self.assertEqual(struct.unpack_from("<I", mutant.files[name], offset)[0], value)
                seen.add((name, offset, value))
            else:
                self.assertEqual(len(mutant.files["mainData"]), len(pristine["mainData"]))
            # Indices 2 and 3 of every 4 run with the Managed folder; the
            # mutant's files are the data files alone (the assemblies stay).
            self.assertEqual(mutant.managed, index % 4 >= 2, index)
            self.assertEqual(set(mutant.files), set(pm.DATA_FILES), index)
        # Odd indices use up the whole sweep, then random edits follow.
        self.assertEqual(seen, set(sweeps))
        self.assertEqual(pm.make_mutant(pristine, sweeps, 7, 2 * len(sweeps) + 1).kind, "random")
        self.assertNotEqual(pm.make_mutant(pristine, sweeps, 7, 0).files, pm.make_mutant(pristine, sweeps, 8, 0).files)


class JudgeTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mutation-harness-test.")
        self.addCleanup(shutil.rmtree, self.work)
        player = os.path.join(self.work, "player.py")
        with open(player, "w") as f:
            f.write(FAKE_PLAYER)
        os.chmod(player, 0o755)
        self.slot = os.path.join(self.work, "slot")
        pm.prepare_slot(self.slot, player)

    def judge(self, mode, term_grace=1.0, managed=None):
        files = {"mainData": mode.encode() + b"\n", "sharedassets0.assets": b""}
        run = pm.run_player(self.slot, files, run_time=0.05, startup_limit=5.0, term_grace=term_grace, managed=managed)
        return run, pm.classify(run)

    def test_the_managed_folder_goes_beside_the_data_unchanged_and_only_when_asked(self):
        managed = os.path.join(self.work, "Managed")
        os.makedirs(managed)
        for name, text in (("Assembly-CSharp.dll", "game code"), ("OrvikEngine.dll", "engine code")):
            with open(os.path.join(managed, name), "w") as f:
                f.write(text)
        run, (outcome, _) = self.judge("needs-managed", managed=managed)
        self.assertEqual(outcome, "quit", run.output)
        self.assertIn(pm.RUNTIME_STARTED_LINE, run.log)
        target = os.path.join(self.slot, pm.DATA_FOLDER, pm.MANAGED_FOLDER)
        self.assertEqual(sorted(os.listdir(target)), ["Assembly-CSharp.dll", "OrvikEngine.dll"])
        # The next run without it finds none left over.
        _, (outcome, details) = self.judge("needs-managed")
        self.assertEqual((outcome, details), ("refused", ["Failed to initialize engine"]))
        self.assertFalse(os.path.exists(target))
        with open(os.path.join(managed, "Assembly-CSharp.dll")) as f:
            self.assertEqual(f.read(), "game code")

    def test_outcomes(self):
        cases = [
            ("quit", "quit", None),
            ("slow-quit", "quit", None),
            ("refuse", "refused", "Failed to initialize engine"),
            ("ignore-term", "hang", "alive 1.0 s after SIGTERM"),
            ("asan", "asan:heap-use-after-free", "ERROR: AddressSanitizer: heap-use-after-free"),
            ("leak", "leak", "detected memory leaks"),
            ("ubsan", "ubsan:float-cast-overflow", "runtime error: nan is outside"),
            ("fatal-line", "crash", "Receiving unhandled NULL exception"),
            ("segv", "crash", "killed by SIGSEGV"),
            ("silent-exit1", "bad-exit", "exit status 1 before SIGTERM"),
            ("early-exit0", "bad-exit", "exit status 0 before SIGTERM"),
            ("exit1-after-term", "bad-exit", "exit status 1 after SIGTERM"),
        ]
        for mode, outcome, first_line in cases:
            run, (got, details) = self.judge(mode)
            self.assertEqual(got, outcome, "%s: %s %s" % (mode, details, run.output))
            if first_line is not None:
                self.assertIn(first_line, details[0], mode)
            self.assertEqual(outcome in pm.PASSING, mode in ("quit", "slow-quit", "refuse"), mode)

    def test_a_hang_reports_the_main_thread(self):
        _, (outcome, details) = self.judge("ignore-term", term_grace=0.3)
        self.assertEqual(outcome, "hang")
        # The fake sleeps in a loop: on a loaded machine it may be caught just awake.
        self.assertTrue(any(re.match(r"main thread state [SR]\b", line) for line in details), details)

    def test_a_player_whose_main_thread_ended_is_waited_for(self):
        # The system may take a while to take down a process whose main thread has
        # ended; the harness waits for it instead of calling it a hang.
        state = pm._main_thread_state
        try:
            for main_state, outcome in (("Z", "quit"), ("S", "hang")):
                pm._main_thread_state = lambda pid, main_state=main_state: main_state
                _, (got, details) = self.judge("slow-quit", term_grace=0.1)
                self.assertEqual(got, outcome, "%s: %s" % (main_state, details))
        finally:
            pm._main_thread_state = state

    def test_gdb_frames_lose_their_arguments(self):
        cases = [
            ("Sync (this=0x6110, rate=(float)1e-08) at Runtime/Input/TimeManager.cpp:212", "Sync at Runtime/Input/TimeManager.cpp:212"),
            ("(anonymous namespace)::RunFrames (batchMode=true) at PlayerMain.cpp:95", "(anonymous namespace)::RunFrames at PlayerMain.cpp:95"),
            ("__nanosleep ()", "__nanosleep"),
        ]
        for frame, expected in cases:
            self.assertEqual(pm._frame(frame), expected)

    def test_a_slot_runs_the_player_it_is_prepared_with(self):
        newer = os.path.join(self.work, "newer.py")
        with open(newer, "w") as f:
            f.write(FAKE_PLAYER.replace('print("Failed to initialize engine"', 'print("Failed to initialize engine graphics"'))
        os.chmod(newer, 0o755)
        pm.prepare_slot(self.slot, newer)
        _, (outcome, details) = self.judge("refuse")
        self.assertEqual((outcome, details), ("refused", ["Failed to initialize engine graphics"]))

    def test_each_run_gets_a_fresh_home_and_a_hang_is_killed(self):
        # The stand-in exits 3 when its HOME holds a file from an earlier run.
        for mode in ("quit", "quit", "ignore-term", "quit"):
            run, (outcome, _) = self.judge(mode, term_grace=0.3)
            self.assertEqual(outcome, "hang" if mode == "ignore-term" else "quit", run.returncode)
        self.assertLess(run.seconds, 3.0)


class SymbolizerTest(unittest.TestCase):
    def setUp(self):
        self.bin = tempfile.mkdtemp(prefix="mutation-harness-symbolizer.")

    def tearDown(self):
        shutil.rmtree(self.bin, ignore_errors=True)

    def tool(self, name, body):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)
        return path

    def test_the_symbolizer_is_the_named_one_else_the_first_on_path_that_answers(self):
        answers = self.tool("llvm-symbolizer-14", "read line; echo '??'; echo '??:0:0'")
        named = self.tool("named-symbolizer", "read line; echo '??'")
        broken = self.tool("broken-symbolizer", "exit 1")
        silent = self.tool("silent-symbolizer", "read line")
        empty = os.path.join(self.bin, "empty")
        os.mkdir(empty)
        cases = [
            ({"PATH": self.bin}, answers),
            ({"PATH": self.bin, "ASAN_SYMBOLIZER_PATH": named}, named),
            ({"PATH": empty}, None),
            ({"PATH": self.bin, "ASAN_SYMBOLIZER_PATH": broken}, None),
            ({"PATH": self.bin, "ASAN_SYMBOLIZER_PATH": silent}, None),
            ({"PATH": self.bin, "ASAN_SYMBOLIZER_PATH": os.path.join(empty, "missing")}, None),
        ]
        for environ, expected in cases:
            self.assertEqual(pm.find_symbolizer(environ), expected, environ)


if __name__ == "__main__":
    unittest.main()
