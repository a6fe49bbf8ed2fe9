#!/usr/bin/env python3
"""The closing table of scripts/bench.sh: one line per counter of every benchmark run
(benchmark, counter, value), read from the programs' JSON output, then the runs that
reported an error (a peer comparison whose results differ, a file that did not convert).
Exit status 1 when there is such a run."""

import json
import math
import os
import sys

# Keys of a run that are not counters.
NOT_COUNTERS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
    "error_occurred", "error_message", "aggregate_name", "aggregate_unit",
}


def fmt(value):
    if isinstance(value, float):
        if math.isnan(value) or math.isinf(value):
            return str(value)
        magnitude = abs(value)
        if magnitude != 0 and (magnitude >= 1e7 or magnitude < 1e-3):
            return f"{value:.4g}"
        if magnitude >= 1000:
            return f"{value:.0f}"
        return f"{value:.4g}"
    return str(value)


def main(paths):
    rows = []
    errors = []
    for path in paths:
        program = os.path.basename(path)
        if program.endswith(".json"):
            program = program[:-5]
        try:
            # A program none of whose benchmarks the filter names writes an empty file:
            # nothing ran, nothing failed (a program that fails is caught by its exit status).
            if os.path.getsize(path) == 0:
                continue
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            errors.append((program, "", f"no readable output: {e}"))
            continue
        for run in data.get("benchmarks", []):
            name = run.get("name", "?")
            if run.get("error_occurred"):
                errors.append((program, name, run.get("error_message", "")))
                continue
            unit = run.get("time_unit", "ns")
            rows.append((program, name, f"time_{unit}", fmt(run.get("real_time", float("nan")))))
            for key, value in run.items():
                if key in NOT_COUNTERS or not isinstance(value, (int, float)):
                    continue
                rows.append((program, name, key, fmt(value)))
    width = max([len(f"{p} {n}") for p, n, _, _ in rows] + [9])
    cwidth = max([len(c) for _, _, c, _ in rows] + [7])
    print(f"{'benchmark':<{width}}  {'counter':<{cwidth}}  value")
    for program, name, counter, value in rows:
        print(f"{program + ' ' + name:<{width}}  {counter:<{cwidth}}  {value}")
    if errors:
        print()
        print("runs that reported an error:")
        for program, name, message in errors:
            print(f"  {program} {name}: {message}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
