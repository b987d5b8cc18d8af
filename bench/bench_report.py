#!/usr/bin/env python3
"""Helpers of bench/run_benchmark.sh: facts about a release, the figures of
`/usr/bin/time -v` and of a Google Benchmark JSON file, and the final report.

    bench_report.py facts DIR            -> "regions=R records=N" (N: the four exported tables)
    bench_report.py time-v FILE...       -> "wall=S cpu=S rss_kb=K" (best wall of the files)
    bench_report.py gbench FILE NAME     -> "wall=S cpu=S" of benchmark NAME (best repetition)
    bench_report.py pairs A B N          -> medians of the pairs A.i.time / B.i.time, i = 1..N
    bench_report.py report RESULTS       -> the comparison table
"""

import json
import struct
import sys

EXPORTED_TABLES = ("KLADR.DBF", "STREET.DBF", "DOMA.DBF", "ALTNAMES.DBF")
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def table_record_count(path):
    """Record count from the file size, as the conversion counts it."""
    with open(path, "rb") as f:
        head = f.read(32)
        f.seek(0, 2)
        size = f.tell()
    header_length, record_length = struct.unpack_from("<HH", head, 8)
    return (size - header_length) // record_length


def actual_region_count(path):
    with open(path, "rb") as f:
        data = f.read()
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    # CODE follows NAME (40) and SOCR (10) after the deletion flag.
    count = 0
    for start in range(header_length, len(data) - record_length + 1, record_length):
        if data[start] != 0x2A and data[start + 53:start + 64] == b"0" * 11:
            count += 1
    return count


def facts(folder):
    records = sum(table_record_count(f"{folder}/{name}") for name in EXPORTED_TABLES)
    print(f"regions={actual_region_count(folder + '/KLADR.DBF')} records={records}")


def time_v_file(path):
    """(wall, cpu, rss_kb) from the output of `/usr/bin/time -v`."""
    wall = rss = None
    cpu = 0.0
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.strip()
        if line.startswith("Elapsed (wall clock) time"):
            seconds = 0.0
            for part in line.rsplit(" ", 1)[1].split(":"):
                seconds = seconds * 60 + float(part)
            wall = seconds
        elif line.startswith(("User time (seconds)", "System time (seconds)")):
            cpu += float(line.rsplit(" ", 1)[1])
        elif line.startswith("Maximum resident set size"):
            rss = int(line.rsplit(" ", 1)[1])
    if wall is None or rss is None:
        sys.exit(f"no timing in {path}")
    return wall, cpu, rss


def time_v(paths):
    """The run with the best wall time; the peak memory is the largest of all."""
    runs = [time_v_file(p) for p in paths]
    wall, cpu, _ = min(runs)
    print(f"wall={wall:.2f} cpu={cpu:.2f} rss_kb={max(r[2] for r in runs)}")


def gbench(path, name):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = [(run["real_time"] * TIME_UNITS[run["time_unit"]],
             run["cpu_time"] * TIME_UNITS[run["time_unit"]])
            for run in data["benchmarks"]
            if run["name"].split("/")[0] == name and run.get("run_type", "iteration") == "iteration"]
    if not runs:
        sys.exit(f"benchmark {name} not found in {path}")
    wall, cpu = min(runs)
    print(f"wall={wall:.3f} cpu={cpu:.3f}")


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def pairs(prefix_a, prefix_b, count):
    """Two commands timed in turn: the median of each one's figures and the
    median of the ratios a/b taken pair by pair (a drifting machine speed
    moves both halves of a pair alike)."""
    runs = [(time_v_file(f"{prefix_a}.{i}.time"), time_v_file(f"{prefix_b}.{i}.time"))
            for i in range(1, count + 1)]
    ratios = [a[0] / b[0] for a, b in runs]
    print(f"a_wall={median(a[0] for a, _ in runs):.2f}")
    print(f"a_cpu={median(a[1] for a, _ in runs):.2f}")
    print(f"a_rss_kb={max(a[2] for a, _ in runs)}")
    print(f"b_wall={median(b[0] for _, b in runs):.2f}")
    print(f"b_cpu={median(b[1] for _, b in runs):.2f}")
    print(f"ratio={median(ratios):.3f}")
    print(f"ratio_min={min(ratios):.3f}")
    print(f"ratio_max={max(ratios):.3f}")


def load_results(path):
    results = {}
    for line in open(path, encoding="utf-8"):
        if "=" in line:
            key, value = line.strip().split("=", 1)
            results[key] = value
    return results


def report(path):
    r = load_results(path)
    f = lambda key: float(r[key])  # noqa: E731
    scales = r["scales"].split()
    full = r["full"]
    l_scale = r["L.scale"]

    print()
    print(f"Whole run (A): kladr-pack, best of {r['repeat']}")
    print(f"  {'scale':>6} {'regions':>7} {'records':>10} {'wall s':>8} {'CPU s':>8} "
          f"{'peak RSS MB':>12} {'records/s':>10} {'wall per record vs ' + full:>25}")
    per_record_full = f(f"A.{full}.wall") / f(f"records.{full}")
    for s in scales:
        wall = f(f"A.{s}.wall")
        records = f(f"records.{s}")
        print(f"  {s:>6} {r['regions.' + s]:>7} {int(records):>10} {wall:>8.2f} "
              f"{f('A.' + s + '.cpu'):>8.2f} {f('A.' + s + '.rss_kb') / 1024:>12.1f} "
              f"{records / wall:>10.0f} {(wall / records) / per_record_full:>25.2f}")

    print()
    print(f"Floor (F) at scale {full}: compressing the uncompressed tar of A's package "
          f"({f('F.tar_bytes') / 1e6:.1f} MB)")
    print(f"  gzip -6 (one core)    wall {f('F.gzip.wall'):7.2f} s   CPU {f('F.gzip.cpu'):7.2f} s")
    print(f"  pigz -6 (two cores)   wall {f('F.pigz.wall'):7.2f} s   CPU {f('F.pigz.cpu'):7.2f} s")

    print()
    print(f"A and Z at scale {full} in {r['pairs']} pairs (A Z A Z ...), medians; Z: zlib's level-6 deflate "
          f"on one core (pigz -6 -p 1) over the same tar")
    print(f"  A  wall {f('AZ.a_wall'):7.2f} s   CPU {f('AZ.a_cpu'):7.2f} s   peak RSS "
          f"{f('AZ.a_rss_kb') / 1024:.1f} MB")
    print(f"  Z  wall {f('AZ.b_wall'):7.2f} s   CPU {f('AZ.b_cpu'):7.2f} s")
    print(f"  A / Z of the pairs: median {f('AZ.ratio'):.3f} (from {f('AZ.ratio_min'):.3f} to "
          f"{f('AZ.ratio_max'):.3f})")
    print(f"  the window's longest wait for its messages during A: {f('breathing.longest_gap_ms'):.0f} ms "
          f"(during \"{r['breathing.longest_gap_action']}\"); in the run's own CPU time "
          f"{f('breathing.longest_cpu_gap_ms'):.0f} ms")
    if "A1B1.ratio" in r:
        print(f"  on one core (taskset -c 0), A / the baseline build of the pairs: median "
              f"{f('A1B1.ratio'):.3f} (from {f('A1B1.ratio_min'):.3f} to {f('A1B1.ratio_max'):.3f}); "
              f"A {f('A1B1.a_wall'):.2f} s, baseline {f('A1B1.b_wall'):.2f} s")

    growth = (f(f"regions.{full}") * f(f"records.{full}")) / (
        f(f"regions.{l_scale}") * f(f"records.{l_scale}"))
    l_wall = f("L.wall") * growth
    l_cpu = f("L.cpu") * growth
    print()
    print("Literal export (L): the run with four full table scans per region")
    print(f"  measured at scale {l_scale} ({r['regions.' + l_scale]} regions, "
          f"{r['records.' + l_scale]} records): wall {f('L.wall'):.2f} s, CPU {f('L.cpu'):.2f} s")
    print(f"  same program with the grouped export: wall {f('G.wall'):.2f} s, CPU {f('G.cpu'):.2f} s; "
          f"kladr-pack there: wall {f('A.' + l_scale + '.wall'):.2f} s")
    print(f"  extrapolated to scale {full} (x{growth:.1f}, regions x records): "
          f"wall {l_wall:.0f} s ({l_wall / 60:.1f} min), CPU {l_cpu:.0f} s")

    a_wall = f(f"A.{full}.wall")
    a_cpu = f(f"A.{full}.cpu")
    print()
    print(f"Ratios at scale {full} (wall time; CPU time in brackets)")
    print(f"  A / F (gzip -6)           {a_wall / f('F.gzip.wall'):6.2f}  ({a_cpu / f('F.gzip.cpu'):.2f})")
    print(f"  A / pigz -6 (two cores)   {a_wall / f('F.pigz.wall'):6.2f}")
    print(f"  A / Z (median of pairs)   {f('AZ.ratio'):6.2f}")
    print(f"  L / A (extrapolated)      {l_wall / a_wall:6.1f}  ({l_cpu / a_cpu:.1f})")
    print(f"  L / A at scale {l_scale:<9}  {f('L.wall') / f('A.' + l_scale + '.wall'):6.1f}")
    print(f"  peak memory of A          {f('A.' + full + '.rss_kb') / 1024:6.1f} MB")


def main(argv):
    if len(argv) >= 2 and argv[0] == "facts":
        facts(argv[1])
    elif len(argv) >= 2 and argv[0] == "time-v":
        time_v(argv[1:])
    elif len(argv) >= 3 and argv[0] == "gbench":
        gbench(argv[1], argv[2])
    elif len(argv) >= 4 and argv[0] == "pairs":
        pairs(argv[1], argv[2], int(argv[3]))
    elif len(argv) >= 2 and argv[0] == "report":
        report(argv[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
