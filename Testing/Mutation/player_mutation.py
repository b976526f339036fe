#!/usr/bin/env python3
"""Mutation test of the whole player.

Makes mutants of the demo game's data files ("mainData",
"sharedassets0.assets", the built-in resources file beside the data folder,
"orvik default resources", and the clips' resource file "audioclips.resource",
written by DemoGameBuilder) and runs the player on each
as a tester would: `OrvikPlayer -batchmode -logfile <file>` in a game folder of
its own, for a moment once the first scene is in, then SIGTERM.

Mutant <index> of a seed is made from the seed and the index alone:
  - odd indices are word sweeps: one aligned 32-bit word of a file's object
    data set to 0xFFFFFFFF or 0x7FFFFFFF (every such word and value, in an
    order shuffled by the seed; once they are used up, random edits follow);
  - even indices are random edits: a few bytes, bits, words or floats of one
    file overwritten, in its object data or anywhere in it;
  - half of each (indices 2 and 3 of every 4) run with the game's "Managed"
    folder beside the data, so that the scripting runtime starts and the
    script components read their stored fields from the mutated data. The
    assemblies themselves are never mutated: they are code the game ships,
    which the runtime trusts.

Outcomes that pass: "quit" (ran, and exited 0 on SIGTERM), "refused" (exited 1
by itself with a start-up error line), "terminated" (died of the SIGTERM sent).
Failures: a sanitizer report ("asan:<kind>", "leak", "ubsan[:<kind>]"), "crash" (death
by another signal, or the player's own fatal-signal line), "hang" (alive
2 s after SIGTERM), "bad-exit" (any other exit).

Exit status: 0 when every mutant passed, 1 when one failed, 2 when the
unmutated demo game does not quit cleanly or no symbolizer runs (nothing else
was run then).
"""

import argparse
import concurrent.futures
import os
import queue
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

# Names relative to the data folder.
DATA_FILES = ("mainData", "sharedassets0.assets", os.path.join(os.pardir, "orvik default resources"), "audioclips.resource")
# Files that are not serialized files (the clips' sound bytes): all of a raw
# file counts as its object data; its word sweep covers its first bytes alone
# (the headers of the first clip), not every sample.
RAW_FILES = ("audioclips.resource",)
# The baked real-time GI data of the GI scene: every file under it is raw and
# is mutated like the named files.
LIGHTMAPS_FOLDER = "Lightmaps"
RAW_SWEEP_BYTES = 4096
MANAGED_FOLDER = "Managed"
# A line the player logs once the scripting runtime has loaded the game's assemblies.
RUNTIME_STARTED_LINE = "- Completed reload"
DATA_FOLDER = os.path.join("Game", "Contents", "Resources", "Data")
SWEEP_VALUES = (0xFFFFFFFF, 0x7FFFFFFF)
HEADER_SIZE = 20
FIRST_METADATA_AFTER_HEADER = 9

FIRST_SCENE_LINE = "First scene loaded:"
FATAL_SIGNAL_LINE = "Receiving unhandled NULL exception"
STARTUP_ERROR_LINES = (
    "Failed to locate data folder",
    "Failed to initialize engine",
    "Orvik could not switch resolutions",
)
PASSING = ("quit", "refused", "terminated")
SANITIZER_EXIT_CODE = 86
SANITIZER_ENV = {
    # intercept_tls_get_addr=0: as in scripts/test (the runtime misreads the
    # GL driver's dynamic TLS blocks and the leak check crashes on them).
    "ASAN_OPTIONS": "detect_leaks=1:halt_on_error=1:abort_on_error=0:intercept_tls_get_addr=0:exitcode=%d"
                    % SANITIZER_EXIT_CODE,
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1:exitcode=%d" % SANITIZER_EXIT_CODE,
    "LSAN_OPTIONS": "exitcode=%d" % SANITIZER_EXIT_CODE,
}
# The symbolizer the sanitizer runtime calls to name the frames of its
# reports, found as scripts/test finds it (scripts/symbolizer.sh).
SYMBOLIZER_NAMES = ("llvm-symbolizer", "llvm-symbolizer-14")


def find_symbolizer(environ=None):
    """The symbolizer ASAN_SYMBOLIZER_PATH names, else the first of
    SYMBOLIZER_NAMES on PATH, once it has answered one address; None when
    there is none or it does not run."""
    environ = os.environ if environ is None else environ
    path = environ.get("ASAN_SYMBOLIZER_PATH") or next(
        (found for found in (shutil.which(name, path=environ.get("PATH", os.defpath)) for name in SYMBOLIZER_NAMES) if found), None)
    if not path:
        return None
    try:
        answer = subprocess.run([path, "--obj=" + path], input=b"0x0\n", stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return path if answer.returncode == 0 and answer.stdout.strip() else None


def sanitizer_env(symbolizer):
    """SANITIZER_ENV with the symbolizer named explicitly."""
    env = dict(SANITIZER_ENV)
    env["ASAN_SYMBOLIZER_PATH"] = symbolizer
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        env[name] += ":external_symbolizer_path=" + symbolizer
    return env


# Values a random word or float edit writes (little-endian, as the files are).
INTERESTING_WORDS = (0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 1000, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                     0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF)
INTERESTING_FLOATS = (float("nan"), float("inf"), float("-inf"), -1.0, 0.0, 1e-45, 3.4e38, -3.4e38)


# ---------------------------------------------------------------------------
# Mutants


def object_data_range(data):
    """The [start, end) byte range of a serialized file's object data.

    The header holds (big-endian u32 each) the metadata size, the file size,
    the format version and the data offset. From version 9 on the metadata
    follows the header and the objects run from the data offset to the file's
    end; older files keep the metadata at the end, and the objects between the
    header and it. A header
    that makes no sense gives the bytes after it and its metadata size.
    """
    if len(data) < HEADER_SIZE:
        return (len(data), len(data))
    metadata_size, file_size, version, data_offset = struct.unpack(">IIII", data[:16])
    end = min(file_size, len(data))
    if version >= FIRST_METADATA_AFTER_HEADER:
        start = data_offset
    else:
        start, end = HEADER_SIZE, file_size - metadata_size
    if not HEADER_SIZE <= start <= end <= len(data):
        start = min(len(data), HEADER_SIZE + metadata_size)
        end = len(data)
    return (start, end)


def is_raw_file(name):
    return name in RAW_FILES or name.startswith(LIGHTMAPS_FOLDER + os.sep)


def data_names(pristine):
    """The named data files the game has, then its GI data files in order."""
    return [n for n in DATA_FILES if n in pristine] + sorted(n for n in pristine if n.startswith(LIGHTMAPS_FOLDER + os.sep))


def data_range_of(name, data):
    """object_data_range, or the whole of a raw file."""
    return (0, len(data)) if is_raw_file(name) else object_data_range(data)


def sweep_entries(pristine):
    """Every (file, offset, value) of the word sweep: each aligned word of each
    file's object data and each sweep value it does not already hold."""
    entries = []
    for name in data_names(pristine):
        data = pristine[name]
        start, end = data_range_of(name, data)
        if is_raw_file(name):
            end = min(end, RAW_SWEEP_BYTES)
        offset = (start + 3) & ~3
        while offset + 4 <= end:
            (old,) = struct.unpack_from("<I", data, offset)
            for value in SWEEP_VALUES:
                if old != value:
                    entries.append((name, offset, value))
            offset += 4
    return entries


def sweep_order(pristine, seed):
    entries = sweep_entries(pristine)
    random.Random("orvik-mutation-sweep:%d" % seed).shuffle(entries)
    return entries


def runs_with_managed(index):
    """Whether mutant <index> runs with the game's Managed folder."""
    return index % 4 >= 2


class Mutant:
    def __init__(self, seed, index, kind, files, edits):
        self.seed = seed
        self.index = index
        self.kind = kind  # "sweep" or "random"
        self.files = files  # name -> bytes, every data file
        self.edits = edits  # one line per edit
        self.managed = runs_with_managed(index)  # with the scripting runtime

    def describe(self):
        return "; ".join(self.edits) + (" (with Managed)" if self.managed else "")


def _where(name, offset, data_range):
    start, end = data_range
    if start <= offset < end:
        return "%s+0x%x (object data +0x%x)" % (name, offset, offset - start)
    return "%s+0x%x" % (name, offset)


def _random_edit(rng, name, data, data_range):
    start, end = data_range
    if rng.random() < 0.6 and end - start >= 4:
        lo, hi = start, end
    else:
        lo, hi = 0, len(data)
    op = rng.choice(("byte", "bit", "word", "float"))
    if op in ("byte", "bit"):
        offset = rng.randrange(lo, hi)
        old = data[offset]
        new = rng.randrange(256) if op == "byte" else old ^ (1 << rng.randrange(8))
        data[offset] = new
        return "%s %s: 0x%02x -> 0x%02x" % (_where(name, offset, data_range), op, old, new)
    offset = rng.randrange(lo, max(lo + 1, hi - 3))
    if op == "float":
        offset &= ~3
    if offset + 4 > len(data):
        offset = len(data) - 4
    (old,) = struct.unpack_from("<I", data, offset)
    if op == "word":
        new = rng.choice(INTERESTING_WORDS)
        struct.pack_into("<I", data, offset, new)
        shown = "0x%08x" % new
    else:
        value = rng.choice(INTERESTING_FLOATS)
        struct.pack_into("<f", data, offset, value)
        shown = repr(value)
    return "%s %s: 0x%08x -> %s" % (_where(name, offset, data_range), op, old, shown)


def make_mutant(pristine, sweeps, seed, index):
    """Mutant <index> of the seed; sweeps is sweep_order(pristine, seed)."""
    files = {name: bytearray(data) for name, data in pristine.items()}
    if index % 2 == 1 and index // 2 < len(sweeps):
        name, offset, value = sweeps[index // 2]
        data = files[name]
        (old,) = struct.unpack_from("<I", data, offset)
        struct.pack_into("<I", data, offset, value)
        edit = "%s word: 0x%08x -> 0x%08x" % (_where(name, offset, data_range_of(name, pristine[name])), old, value)
        return Mutant(seed, index, "sweep", {n: bytes(d) for n, d in files.items()}, [edit])

    rng = random.Random("orvik-mutation:%d:%d" % (seed, index))
    names = data_names(pristine)
    pick = rng.random()
    # 80 % mainData, 12 % the shared assets, 5 % the built-in resources, 3 % the rest.
    bounds = (0.8, 0.92, 0.97)
    slot = next((i for i, bound in enumerate(bounds) if pick < bound), len(bounds))
    name = names[min(slot, len(names) - 1)]
    if slot == len(bounds) and len(names) > len(bounds) + 1:
        name = names[len(bounds) + rng.randrange(len(names) - len(bounds))]
    data = files[name]
    data_range = data_range_of(name, pristine[name])
    count = 1 + min(7, int(rng.expovariate(0.7)))
    edits = [_random_edit(rng, name, data, data_range) for _ in range(count)]
    return Mutant(seed, index, "random", {n: bytes(d) for n, d in files.items()}, edits)


# ---------------------------------------------------------------------------
# Running the player


class Run:
    """What one player run did."""

    def __init__(self):
        self.returncode = None  # negative: killed by that signal
        self.scene_loaded = False  # the first-scene line appeared before SIGTERM
        self.sent_term = False
        self.hung = False  # still alive term_grace seconds after SIGTERM
        self.term_grace = 0.0
        self.hang_stack = []  # of a hung player: its main thread's state and stack
        self.output = ""  # standard output and error
        self.log = ""  # the -logfile file
        self.seconds = 0.0


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def _link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def prepare_slot(slot, player):
    """A game folder <slot>/Game holding the player; reused run after run.
    The player is placed anew: one left by an earlier harness run may be an
    older build."""
    game = os.path.join(slot, "Game")
    os.makedirs(game, exist_ok=True)
    exe = os.path.join(game, "OrvikPlayer")
    if os.path.lexists(exe):
        os.unlink(exe)
    _link_or_copy(player, exe)
    return exe


def reset_slot(slot, files, managed=None):
    """Leaves only the player in the game folder, writes the data files (and,
    when given, links the Managed folder's files beside them, unchanged) and
    gives the run an empty HOME (preferences live there)."""
    game = os.path.join(slot, "Game")
    for entry in os.listdir(game):
        if entry != "OrvikPlayer":
            path = os.path.join(game, entry)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.unlink(path)
    for entry in ("home", "output.txt", "player.log"):
        path = os.path.join(slot, entry)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.unlink(path)
    os.makedirs(os.path.join(slot, "home"))
    data_folder = os.path.join(slot, DATA_FOLDER)
    os.makedirs(data_folder)
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(data_folder, name)), exist_ok=True)
        with open(os.path.join(data_folder, name), "wb") as f:
            f.write(data)
    if managed:
        target = os.path.join(data_folder, MANAGED_FOLDER)
        os.makedirs(target)
        for name in sorted(os.listdir(managed)):
            _link_or_copy(os.path.join(managed, name), os.path.join(target, name))


# How long a process whose main thread has ended may take to disappear.
TEARDOWN_LIMIT = 30.0


def _main_thread_state(pid):
    """The state letter of a process's main thread, or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


def main_thread_stack(pid, frames=10):
    """The state (R: running, S: sleeping, ...) and, when gdb is at hand, the
    innermost frames of a process's main thread, one line each."""
    state = _main_thread_state(pid)
    if state is None:
        return []
    lines = ["main thread state %s" % state]
    gdb = shutil.which("gdb")
    if gdb is None:
        return lines
    try:
        trace = subprocess.run([gdb, "-p", str(pid), "-batch", "-nx", "-ex", "thread apply 1 bt %d" % frames],
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return lines
    for line in trace.splitlines():
        match = re.match(r"^#\d+\s+(?:0x[0-9a-f]+ in )?(.*)$", line)
        # The C library's own frames (a sleep's, a lock's) say little.
        if match and "/sysdeps/" not in match.group(1):
            lines.append("  in " + _frame(match.group(1)))
    return lines


def _frame(text):
    """"f (a=1, b=2) at file.cpp:3" -> "f at file.cpp:3": a gdb frame without its arguments."""
    text, at, location = text.rpartition(" at ") if " at " in text else (text, "", "")
    depth = 0
    for i in range(len(text) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(text[i], 0)
        if depth == 0 and text[i] == "(" and i > 0 and text[i - 1] == " ":
            text = text[:i - 1]
            break
    return text + (at + location if at else "")


def run_player(slot, files, run_time=0.3, startup_limit=10.0, term_grace=2.0, managed=None, sanitizer=None):
    """Runs <slot>/Game/OrvikPlayer on the files (with the Managed folder when
    given) in the sanitizer environment (SANITIZER_ENV when none is given):
    waits for the first scene (or its exit, or startup_limit), lets it run
    run_time more, sends SIGTERM and waits term_grace for it to end; kills it
    when it does not."""
    reset_slot(slot, files, managed)
    exe = os.path.join(slot, "Game", "OrvikPlayer")
    output_path = os.path.join(slot, "output.txt")
    log_path = os.path.join(slot, "player.log")
    env = dict(os.environ)
    env.update(SANITIZER_ENV if sanitizer is None else sanitizer)
    env["HOME"] = os.path.join(slot, "home")
    run = Run()
    run.term_grace = term_grace
    begin = time.monotonic()
    with open(output_path, "wb") as out:
        process = subprocess.Popen([exe, "-batchmode", "-logfile", log_path, "-demo-stay"], cwd=slot, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True)
    try:
        deadline = begin + startup_limit
        while process.poll() is None and time.monotonic() < deadline:
            if FIRST_SCENE_LINE in _read(log_path):
                run.scene_loaded = True
                break
            time.sleep(0.01)
        if run.scene_loaded:
            stop = time.monotonic() + run_time
            while process.poll() is None and time.monotonic() < stop:
                time.sleep(0.01)
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            run.sent_term = True
            try:
                process.wait(timeout=term_grace)
            except subprocess.TimeoutExpired:
                # A main thread that has ended (state Z) means the player quit and the
                # system is still taking the process down (slow for a sanitizer build's
                # mappings on a loaded machine): that is no hang, wait for the end.
                if _main_thread_state(process.pid) == "Z":
                    try:
                        process.wait(timeout=TEARDOWN_LIMIT)
                    except subprocess.TimeoutExpired:
                        pass
                if process.poll() is None:
                    run.hung = True
                    run.hang_stack = main_thread_stack(process.pid)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    run.seconds = time.monotonic() - begin
    run.returncode = process.returncode
    run.output = _read(output_path)
    run.log = _read(log_path)
    return run


# ---------------------------------------------------------------------------
# Outcomes

_SANITIZER_ERROR = re.compile(r"^.*==\d+==ERROR: (\w+)Sanitizer:? ?([\w-]*)", re.M)
_UBSAN_ERROR = re.compile(r"^.*runtime error: (.*)$", re.M)
# The kind of an UndefinedBehaviorSanitizer report, from its message.
_UBSAN_KINDS = (
    ("does not point to an object of type", "vptr"),
    ("outside the range of representable values", "float-cast-overflow"),
    ("signed integer overflow", "signed-integer-overflow"),
    ("division by zero", "division-by-zero"),
    ("shift", "shift"),
    ("null pointer", "null"),
    ("misaligned", "alignment"),
    ("is not a valid value for type", "invalid-value"),
    ("out of bounds", "bounds"),
    ("pointer overflow", "pointer-overflow"),
)


def _lines_from(text, start, count):
    return text[start:].splitlines()[:count]


def classify(run, report_lines=8):
    """(outcome, detail lines) of a run; see the module's description."""
    text = run.output + "\n" + run.log
    match = _SANITIZER_ERROR.search(text)
    if match:
        tool, kind = match.group(1), match.group(2)
        if tool == "Leak":
            outcome = "leak"
        elif tool == "Address":
            outcome = "asan:" + (kind or "error")
        else:
            outcome = tool.lower() + (":" + kind if kind else "")
        return outcome, _lines_from(text, match.start(), report_lines)
    match = _UBSAN_ERROR.search(text)
    if match:
        kinds = [kind for part, kind in _UBSAN_KINDS if part in match.group(1)]
        return "ubsan" + (":" + kinds[0] if kinds else ""), _lines_from(text, match.start(), report_lines)
    index = text.find(FATAL_SIGNAL_LINE)
    if index >= 0:
        return "crash", _lines_from(text, index, report_lines)
    if run.hung:
        return "hang", ["alive %.1f s after SIGTERM%s" % (run.term_grace, "" if run.scene_loaded else ", first scene never loaded")] + \
            run.hang_stack + ["last log lines:"] + run.log.splitlines()[-3:]
    code = run.returncode
    if code is not None and code < 0:
        if code == -signal.SIGTERM and run.sent_term:
            return "terminated", []
        return "crash", ["killed by %s" % signal.Signals(-code).name] + run.log.splitlines()[-4:]
    if code == 0 and run.sent_term:
        return "quit", []
    errors = [line for line in text.splitlines() if any(e in line for e in STARTUP_ERROR_LINES)]
    if code == 1 and errors:
        return "refused", errors[:1]
    return "bad-exit", ["exit status %s%s; last lines:" % (code, " after SIGTERM" if run.sent_term else " before SIGTERM")] + \
        text.strip().splitlines()[-4:]


# ---------------------------------------------------------------------------
# The whole run


def build_pristine(builder, work, type_trees=True, builder_options=()):
    """The demo game's data files (name -> bytes), and its Managed folder
    (None when the builder wrote none); builder_options are handed to the
    builder as they stand."""
    folder = os.path.join(work, "pristine")
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    subprocess.run([builder, folder] + ([] if type_trees else ["--no-type-trees"]) + list(builder_options), check=True,
                   stdout=subprocess.DEVNULL)
    pristine = {}
    for name in DATA_FILES:
        with open(os.path.join(folder, name), "rb") as f:
            pristine[name] = f.read()
    lightmaps = os.path.join(folder, LIGHTMAPS_FOLDER)
    for root, _, names in os.walk(lightmaps):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                pristine[os.path.relpath(path, folder)] = f.read()
    managed = os.path.join(folder, MANAGED_FOLDER)
    return pristine, (managed if os.path.isdir(managed) else None)


REPLAY_SCRIPT = """#!/usr/bin/env bash
# Runs the player on this mutant, as the mutation test did (stop it with Ctrl-C).
# usage: replay.sh <OrvikPlayer of the sanitizer build>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cp "${1:?path of OrvikPlayer}" "$here/Game/OrvikPlayer"
mkdir -p "$here/home"
cd "$here"
export HOME="$here/home" ASAN_OPTIONS='%s' UBSAN_OPTIONS='%s'
ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)}"
export ASAN_SYMBOLIZER_PATH
exec "$here/Game/OrvikPlayer" -batchmode -logfile "$here/replay.log"
""" % (SANITIZER_ENV["ASAN_OPTIONS"], SANITIZER_ENV["UBSAN_OPTIONS"])


def keep_mutant(keep, slot, mutant, outcome, details, type_trees):
    target = os.path.join(keep, "seed%d-%05d-%s" % (mutant.seed, mutant.index, outcome.replace(":", "-")))
    if os.path.isdir(target):
        shutil.rmtree(target)
    # The data folder and the built-in resources file beside it.
    resources = os.path.dirname(DATA_FOLDER)
    shutil.copytree(os.path.join(slot, resources), os.path.join(target, resources))
    for name in ("output.txt", "player.log"):
        if os.path.exists(os.path.join(slot, name)):
            shutil.copy2(os.path.join(slot, name), os.path.join(target, name))
    with open(os.path.join(target, "mutant.txt"), "w") as f:
        f.write("seed %d index %d (%s%s%s)\n%s\noutcome %s\n%s\n" % (
            mutant.seed, mutant.index, mutant.kind, ", files without type trees" if not type_trees else "",
            ", with the Managed folder" if mutant.managed else "", "\n".join(mutant.edits), outcome, "\n".join(details)))
    script = os.path.join(target, "replay.sh")
    with open(script, "w") as f:
        f.write(REPLAY_SCRIPT)
    os.chmod(script, 0o755)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--player", required=True, help="OrvikPlayer of a sanitizer build")
    parser.add_argument("--builder", required=True, help="DemoGameBuilder")
    parser.add_argument("--no-type-trees", action="store_true", help="mutate the demo game's files written without type trees")
    parser.add_argument("--builder-option", action="append", default=[],
                        help="an option for the builder (repeatable), e.g. --builder-option=--deferred-camera")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=400, help="mutants 0..count-1")
    parser.add_argument("--budget", type=float, help="seconds to spend: no mutant starts after them (the count run is printed)")
    parser.add_argument("--index", type=int, action="append", help="run only this mutant (repeatable)")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--run-time", type=float, default=0.3, help="seconds the player runs after the first scene")
    parser.add_argument("--startup-limit", type=float, default=10.0, help="seconds to wait for the first scene")
    parser.add_argument("--term-grace", type=float, default=2.0, help="seconds a SIGTERM may take")
    parser.add_argument("--term-grace-managed", type=float, default=15.0,
                        help="seconds a SIGTERM may take with the scripting runtime (its shutdown, and the leak check "
                        "over its heap, which symbolizes every leak stack, suppressed ones too, by forking a "
                        "symbolizer: seconds on a loaded machine)")
    parser.add_argument("--work", help="working folder (default: a temporary one, removed afterwards)")
    parser.add_argument("--keep", help="folder for the failing mutants (data, output, log, replay.sh); emptied first "
                        "unless --index is given")
    parser.add_argument("--examples", type=int, default=6, help="mutant indices listed per outcome")
    parser.add_argument("--report-lines", type=int, default=8, help="lines of each failure's report")
    args = parser.parse_args(argv)

    symbolizer = find_symbolizer()
    if symbolizer is None:
        print("mutation: the players' sanitizer reports need llvm-symbolizer (none of %s on PATH runs): run scripts/setup"
              % ", ".join(SYMBOLIZER_NAMES))
        return 2
    work = args.work or tempfile.mkdtemp(prefix="orvik-mutation.")
    if args.keep and not args.index and os.path.isdir(args.keep):
        shutil.rmtree(args.keep)
    os.makedirs(work, exist_ok=True)
    try:
        return _run(args, work, sanitizer_env(symbolizer))
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


def _run(args, work, sanitizer):
    started = time.monotonic()
    pristine, managed = build_pristine(args.builder, work, not args.no_type_trees, args.builder_option)
    sweeps = sweep_order(pristine, args.seed)
    indices = args.index if args.index else list(range(args.count))
    jobs = max(1, min(args.jobs, len(indices)))

    slots = queue.Queue()
    for i in range(jobs):
        slot = os.path.join(work, "slot%d" % i)
        prepare_slot(slot, args.player)
        slots.put(slot)

    def run_one(files, with_managed=False):
        slot = slots.get()
        try:
            grace = args.term_grace_managed if with_managed else args.term_grace
            run = run_player(slot, files, args.run_time, args.startup_limit, grace, managed if with_managed else None, sanitizer)
            return slot, run, classify(run, args.report_lines)
        except BaseException:
            slots.put(slot)
            raise

    # The unmutated game must run and quit cleanly, or every mutant would fail;
    # with its Managed folder, the scripting runtime must start too.
    for with_managed in (False, True) if managed else (False,):
        slot, run, (outcome, details) = run_one(pristine, with_managed)
        slots.put(slot)
        runtime_missing = with_managed and RUNTIME_STARTED_LINE not in run.log
        if outcome != "quit" or not run.scene_loaded or runtime_missing:
            print("mutation: the unmutated demo game%s does not run and quit: %s%s%s" % (
                " with its Managed folder" if with_managed else "", outcome, "" if run.scene_loaded else " (no first scene)",
                " (the scripting runtime did not start)" if runtime_missing else ""))
            for line in details or (run.output + run.log).splitlines()[-20:]:
                print("    | " + line)
            return 2

    print("mutation: seed %d%s, %d mutants, %d at a time, %d sweep words in the object data (%s), %.1f s a run" % (
        args.seed, (" (files without type trees)" if args.no_type_trees else "") +
        "".join(" " + o for o in args.builder_option), len(indices), jobs, len(sweeps), ", ".join("%s %d..%d" % ((n,) + data_range_of(n, pristine[n])) for n in data_names(pristine)),
        args.run_time))
    sys.stdout.flush()

    lock = threading.Lock()
    by_outcome = {}
    kinds = {}
    done = [0]
    progress_step = max(500, len(indices) // 10)

    skipped = [0]

    def one(index):
        # Mutants start in index order, so a budget cuts off the highest ones.
        if args.budget is not None and time.monotonic() - started > args.budget:
            with lock:
                skipped[0] += 1
            return
        mutant = make_mutant(pristine, sweeps, args.seed, index)
        slot, run, (outcome, details) = run_one(mutant.files, mutant.managed and managed is not None)
        try:
            failed = outcome not in PASSING
            if failed and args.keep:
                keep_mutant(args.keep, slot, mutant, outcome, details, not args.no_type_trees)
        finally:
            slots.put(slot)
        with lock:
            by_outcome.setdefault(outcome, []).append(index)
            kind = mutant.kind + (" with Managed" if mutant.managed and managed else "")
            kinds[kind] = kinds.get(kind, 0) + 1
            done[0] += 1
            if done[0] % progress_step == 0 and done[0] < len(indices):
                failing = sum(len(v) for k, v in by_outcome.items() if k not in PASSING)
                print("mutation: %d of %d run, %d failing, %.0f s" % (done[0], len(indices), failing, time.monotonic() - started))
            if failed:
                print("FAIL %s  seed=%d index=%d (%s, %.1f s): %s" % (outcome, args.seed, index, mutant.kind, run.seconds,
                                                                    mutant.describe()))
                for line in details:
                    print("    | " + line)
                sys.stdout.flush()

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for future in [pool.submit(one, index) for index in indices]:
            future.result()

    failures = sum(len(v) for k, v in by_outcome.items() if k not in PASSING)
    ran = len(indices) - skipped[0]
    if skipped[0]:
        print("mutation: the budget of %.0f s was spent after %d of %d mutants" % (args.budget, ran, len(indices)))
    print("mutation: %d mutants (%s) in %.1f s, seed %d" % (
        ran, ", ".join("%d %s" % (kinds[k], k) for k in sorted(kinds)), time.monotonic() - started, args.seed))
    order = [k for k in PASSING if k in by_outcome] + sorted(k for k in by_outcome if k not in PASSING)
    for outcome in order:
        found = sorted(by_outcome[outcome])
        label = ("   " if outcome in PASSING else "FAIL ") + outcome
        shown = "" if outcome in PASSING else "  e.g. index " + ", ".join(str(i) for i in found[:args.examples])
        print("  %-32s %6d%s" % (label, len(found), shown))
    if failures and args.keep:
        print("mutation: failing mutants kept in %s (each with replay.sh)" % args.keep)
    print("mutation: %s (%d failing)" % ("FAILED" if failures else "passed", failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
