#!/usr/bin/env python3
"""Pairs "<label>/<case>/engine" with "<label>/<case>/<peer>" benchmarks of a
Google Benchmark JSON file and prints one BENCH line per pair:

    BENCH <label>/<case> engine=<ns> peer=<peer>:<ns> ratio=<engine/peer>
    BENCH <label>/<case> engine=<ns> peer=none        (an engine side with no peer)

Google Benchmark appends the options a benchmark was registered with to its
name ("/iterations:3", "/real_time", "/threads:8", ...). Options that only say
how it was timed are dropped from both sides before pairing; the thread count,
named arguments ("size:1024") and plain numeric arguments describe the data and
stay part of the case. With repetitions the median aggregate is used.

    bench_report.py RESULT.json [RESULT.json ...]   the BENCH lines of all of them
    bench_report.py --cases < NAMES                 one filter per case

--cases reads benchmark names (--benchmark_list_tests) and prints, for each
case in the order it first appears, an anchored regular expression that
selects exactly the listed benchmarks of that case: scripts/bench runs each
case in a process of its own, so that what one case leaves behind (the thread
an OpenGL context is current on, the job queue's worker count, a device set
as the current one) cannot change or fail another."""
import json
import re
import statistics
import sys

# How a run was timed, not what it ran.
TIMING_FLAGS = {"real_time", "process_time", "manual_time"}
TIMING_PREFIXES = ("iterations:", "repeats:", "min_time:", "min_warmup_time:")

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def is_timing_option(part):
    return part in TIMING_FLAGS or part.startswith(TIMING_PREFIXES)


def is_case_parameter(part):
    return ":" in part or re.fullmatch(r"-?[0-9]+", part) is not None


def split_name(name):
    """(label/case, who) of a benchmark name, or None when it is not
    "<label>/<case>/<who>" followed by options."""
    parts = [p for p in name.split("/") if not is_timing_option(p)]
    parameters = []
    while parts and is_case_parameter(parts[-1]):
        parameters.insert(0, parts.pop())
    if len(parts) < 3:
        return None
    return "/".join(parts[:-1] + parameters), parts[-1]


def to_ns(entry):
    return float(entry["real_time"]) * UNITS[entry.get("time_unit", "ns")]


def collect(data):
    """{label/case: {who: ns}} from the JSON of one run: the median aggregate of
    a benchmark when there is one, else the median of its iterations."""
    medians = {}
    iterations = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        run_name = b.get("run_name", b["name"])
        run_type = b.get("run_type", "iteration")
        if run_type == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[run_name] = to_ns(b)
        elif run_type == "iteration":
            iterations.setdefault(run_name, []).append(to_ns(b))
    times = {}
    for run_name in list(medians) + [n for n in iterations if n not in medians]:
        ns = medians[run_name] if run_name in medians else statistics.median(iterations[run_name])
        split = split_name(run_name)
        if split is None:
            continue
        case, who = split
        times.setdefault(case, {}).setdefault(who, ns)
    return times


def report_lines(data):
    lines = []
    for case, whos in sorted(collect(data).items()):
        engine = whos.get("engine")
        if engine is None:
            continue
        peers = sorted((who, ns) for who, ns in whos.items() if who != "engine")
        if not peers:
            lines.append(f"BENCH {case} engine={engine:.1f} peer=none")
        for peer, ns in peers:
            ratio = engine / ns if ns else float("inf")
            lines.append(f"BENCH {case} engine={engine:.1f} peer={peer}:{ns:.1f} ratio={ratio:.3f}")
    return lines


def case_filters(names):
    """One "^(name|name...)$" per case of names, in order of first appearance;
    a name that is not "<label>/<case>/<who>" is a case of its own."""
    cases = {}
    for name in names:
        split = split_name(name)
        cases.setdefault(split[0] if split is not None else name, []).append(name)
    return ["^(" + "|".join(escape(n) for n in group) + ")$" for group in cases.values()]


def escape(name):
    """name as a regular expression that matches only itself, in the syntax
    of both ECMAScript and POSIX extended expressions."""
    return "".join("\\" + c if c in ".[](){}*+?|^$\\" else c for c in name)


def merge(paths):
    """The benchmarks of several results files as one result."""
    merged = {"benchmarks": []}
    for path in paths:
        with open(path) as f:
            merged["benchmarks"].extend(json.load(f).get("benchmarks", []))
    return merged


def main(args):
    if args[:1] == ["--cases"]:
        for line in case_filters([n.strip() for n in sys.stdin if n.strip()]):
            print(line)
        return
    for line in report_lines(merge(args)):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
