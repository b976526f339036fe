#!/usr/bin/env python3
"""Pairs "<label>/<case>/engine" with "<label>/<case>/<peer>" benchmarks."""
import json
import sys

def main(path):
    data = json.load(open(path))
    times = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b["name"]
        parts = name.split("/")
        # Google Benchmark appends options such as "threads:4" or "real_time";
        # they belong to the case, not to who ran it.
        suffix = []
        while parts and (":" in parts[-1] or parts[-1] in ("real_time", "process_time")):
            suffix.insert(0, parts.pop())
        if len(parts) < 3:
            continue
        label, case, who = parts[0], "/".join(parts[1:-1] + suffix), parts[-1]
        unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        ns = float(b["real_time"]) * unit
        times.setdefault((label, case), {})[who] = ns
    for (label, case), whos in sorted(times.items()):
        engine = whos.get("engine")
        if engine is None:
            continue
        for peer, ns in sorted(whos.items()):
            if peer == "engine":
                continue
            ratio = engine / ns if ns else float("inf")
            print(f"BENCH {label}/{case} engine={engine:.1f} peer={peer}:{ns:.1f} ratio={ratio:.3f}")

if __name__ == "__main__":
    main(sys.argv[1])
