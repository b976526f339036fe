#!/usr/bin/env python3
"""Tests of bench_report.py's pairing on made-up Google Benchmark results."""
import json
import os
import re
import sys
import tempfile
import unittest

# Nothing is written into the source tree (no __pycache__ beside the module).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_report  # noqa: E402


def iteration(name, ns, unit="ns", **extra):
    entry = {"name": name, "run_name": name, "run_type": "iteration", "real_time": ns, "time_unit": unit}
    entry.update(extra)
    return entry


def aggregate(run_name, kind, ns):
    return {"name": f"{run_name}_{kind}", "run_name": run_name, "run_type": "aggregate", "aggregate_name": kind,
            "real_time": ns, "time_unit": "ns"}


class Pairing(unittest.TestCase):
    def test_names(self):
        # (engine name, peer names, the BENCH lines expected)
        cases = [
            ("math/float_to_half/engine", ["math/float_to_half/f16c"],
             ["BENCH math/float_to_half engine=200.0 peer=f16c:100.0 ratio=2.000"]),
            ("jobs/empty_jobs/engine/real_time", ["jobs/empty_jobs/tbb/real_time"],
             ["BENCH jobs/empty_jobs engine=200.0 peer=tbb:100.0 ratio=2.000"]),
            # Timing options on one side only.
            ("serialize/load_file_1m_objects/engine/iterations:3", ["serialize/load_file_1m_objects/memcpy"],
             ["BENCH serialize/load_file_1m_objects engine=200.0 peer=memcpy:100.0 ratio=2.000"]),
            ("misc/unload_unused_100k_half_unreachable/engine/iterations:10/manual_time",
             ["misc/unload_unused_100k_half_unreachable/naive/iterations:10/manual_time"],
             ["BENCH misc/unload_unused_100k_half_unreachable engine=200.0 peer=naive:100.0 ratio=2.000"]),
            ("misc/x/engine/min_time:0.500/min_warmup_time:0.100/repeats:3/process_time", ["misc/x/std/real_time"],
             ["BENCH misc/x engine=200.0 peer=std:100.0 ratio=2.000"]),
            # The thread count and arguments stay part of the case.
            ("allocator/mixed/engine/real_time/threads:8",
             ["allocator/mixed/glibc/real_time/threads:8", "allocator/mixed/glibc/real_time/threads:1"],
             ["BENCH allocator/mixed/threads:8 engine=200.0 peer=glibc:100.0 ratio=2.000"]),
            ("utilities/copy/engine/1024", ["utilities/copy/memcpy/1024", "utilities/copy/memcpy/64"],
             ["BENCH utilities/copy/1024 engine=200.0 peer=memcpy:100.0 ratio=2.000"]),
            ("utilities/copy/engine/size:64", ["utilities/copy/memcpy/size:64"],
             ["BENCH utilities/copy/size:64 engine=200.0 peer=memcpy:100.0 ratio=2.000"]),
            # A case with a slash in it, several peers sorted by name.
            ("allocator/small/bins/engine", ["allocator/small/bins/mimalloc", "allocator/small/bins/glibc"],
             ["BENCH allocator/small/bins engine=200.0 peer=glibc:100.0 ratio=2.000",
              "BENCH allocator/small/bins engine=200.0 peer=mimalloc:100.0 ratio=2.000"]),
            # No peer at all, and a peer that is not the same case.
            ("serialize/load/engine/iterations:1", [], ["BENCH serialize/load engine=200.0 peer=none"]),
            ("math/a/engine", ["math/b/glm"], ["BENCH math/a engine=200.0 peer=none"]),
        ]
        for engine, peers, expected in cases:
            with self.subTest(engine=engine):
                data = {"benchmarks": [iteration(engine, 200.0)] + [iteration(p, 100.0) for p in peers]}
                self.assertEqual(expected, bench_report.report_lines(data))

    def test_names_that_are_not_engine_peer_pairs_are_left_out(self):
        data = {"benchmarks": [iteration(n, 1.0) for n in ["plain", "two/parts", "two/engine/real_time", "only/glm/x"]]}
        self.assertEqual([], bench_report.report_lines(data))

    def test_repetitions_use_the_median_aggregate(self):
        engine, peer = "math/m/engine/real_time", "math/m/glm/real_time"
        data = {"benchmarks": [
            iteration(engine, 1000.0), iteration(engine, 10.0), iteration(engine, 12.0),
            aggregate(engine, "mean", 340.7), aggregate(engine, "median", 12.0), aggregate(engine, "stddev", 500.0),
            aggregate(peer, "mean", 9.0), aggregate(peer, "median", 6.0), aggregate(peer, "cv", 0.5),
        ]}
        self.assertEqual(["BENCH math/m engine=12.0 peer=glm:6.0 ratio=2.000"], bench_report.report_lines(data))

    def test_repetitions_without_aggregates_take_the_median_of_the_runs(self):
        data = {"benchmarks": [iteration("math/m/engine", t) for t in (30.0, 10.0, 1000.0)] +
                [iteration("math/m/glm", t) for t in (5.0, 6.0)]}
        self.assertEqual(["BENCH math/m engine=30.0 peer=glm:5.5 ratio=5.455"], bench_report.report_lines(data))

    def test_units_and_failed_runs(self):
        data = {"benchmarks": [
            iteration("math/f/engine", 2.0, unit="us"),
            iteration("math/f/f16c", 0.0, error_occurred=True, error_message="no F16C on this processor"),
            iteration("jobs/p/engine/real_time", 3.0, unit="ms"),
            iteration("jobs/p/tbb/real_time", 1.5, unit="s"),
        ]}
        self.assertEqual(["BENCH jobs/p engine=3000000.0 peer=tbb:1500000000.0 ratio=0.002",
                          "BENCH math/f engine=2000.0 peer=none"], bench_report.report_lines(data))


class Cases(unittest.TestCase):
    def test_each_case_gets_one_filter_that_selects_exactly_its_benchmarks(self):
        names = ["jobs/empty_jobs/engine/real_time", "allocator/mixed/engine/threads:8", "jobs/empty_jobs/tbb/real_time",
                 "allocator/mixed/jemalloc/threads:8", "allocator/mixed/engine/threads:1", "odd",
                 "virtualfilesystem/sequential-64KiB/engine", "a.b/c(1)/engine"]
        filters = bench_report.case_filters(names)
        self.assertEqual(6, len(filters))
        chosen = [[n for n in names + ["jobs/empty_jobs/engineX/real_time", "aXb/c(1)/engine"] if re.search(f, n)]
                  for f in filters]
        self.assertEqual([["jobs/empty_jobs/engine/real_time", "jobs/empty_jobs/tbb/real_time"],
                          ["allocator/mixed/engine/threads:8", "allocator/mixed/jemalloc/threads:8"],
                          ["allocator/mixed/engine/threads:1"], ["odd"],
                          ["virtualfilesystem/sequential-64KiB/engine"], ["a.b/c(1)/engine"]], chosen)

    def test_the_results_of_several_runs_pair_as_one(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for i, entries in enumerate([[iteration("jobs/p/engine", 200.0)], [iteration("jobs/p/tbb", 100.0)], []]):
                paths.append(os.path.join(folder, f"{i}.json"))
                with open(paths[-1], "w") as f:
                    json.dump({"context": {}, "benchmarks": entries}, f)
            self.assertEqual(["BENCH jobs/p engine=200.0 peer=tbb:100.0 ratio=2.000"],
                             bench_report.report_lines(bench_report.merge(paths)))


if __name__ == "__main__":
    unittest.main()
