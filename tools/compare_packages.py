#!/usr/bin/env python3
"""Compares two packages of the same release and moment, entry for entry.

    compare_packages.py REFERENCE.tar.gz OTHER.tar.gz

Entries must come in the same order with the same name, type, mode, owner and
size, and with the same bytes. Only the time stamps of the entries and the
execution-time line of log.txt may differ (both depend on the moment of the run).
Exit status 0 when the packages match, 1 otherwise.
"""
import sys
import tarfile

ELAPSED_LINE = "Время выполнения: ".encode("cp1251")


def without_elapsed_time(log: bytes) -> bytes:
    return b"\r\n".join(line for line in log.split(b"\r\n") if not line.startswith(ELAPSED_LINE))


def entries(path):
    with tarfile.open(path, "r:gz") as tar:
        result = []
        for member in tar.getmembers():
            data = tar.extractfile(member).read() if member.isfile() else b""
            result.append((member, data))
        return result


def main(reference_path, other_path):
    reference, other = entries(reference_path), entries(other_path)
    problems = []
    if [m.name for m, _ in reference] != [m.name for m, _ in other]:
        problems.append("entry names or order differ:\n  %s\n  %s"
                        % ([m.name for m, _ in reference], [m.name for m, _ in other]))
    data_files = 0
    for (a, a_data), (b, b_data) in zip(reference, other):
        for field in ("name", "type", "mode", "uid", "gid", "uname", "gname", "size", "linkname"):
            if getattr(a, field) != getattr(b, field):
                problems.append("%s: %s %r != %r" % (a.name, field, getattr(a, field), getattr(b, field)))
        if a.name.endswith("/source/log.txt"):
            if not a_data.count(ELAPSED_LINE) == b_data.count(ELAPSED_LINE) == 1:
                problems.append("%s: not exactly one execution-time line" % a.name)
            a_data, b_data = without_elapsed_time(a_data), without_elapsed_time(b_data)
        elif "/source/" in a.name and a.isfile():
            data_files += 1
        if a_data != b_data:
            at = next((i for i, (x, y) in enumerate(zip(a_data, b_data)) if x != y), min(len(a_data), len(b_data)))
            problems.append("%s: content differs from byte %d: %r != %r"
                            % (a.name, at, a_data[at:at + 40], b_data[at:at + 40]))
    if problems:
        print("packages differ: %s vs %s" % (reference_path, other_path))
        for problem in problems:
            print("  " + problem)
        return 1
    print("identical: %d entries, %d data files byte for byte" % (len(reference), data_files))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
