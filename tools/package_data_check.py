#!/usr/bin/env python3
"""Reads a package's data files back and compares every field with the release's
tables, independently of the program that wrote them:

    package_data_check.py RELEASE_FOLDER PACKAGE.tar.gz

The tables are read with release_check.py's own dBase reader; what each data
file must hold is derived here from the tables by the conversion's rules (which
records go where, in which order, which columns). Every data file under source/
is compared field by field, so a swapped or shifted column anywhere fails; so
do a missing, an extra or a misplaced file and a wrong size in regions.csv.
log.txt is not compared (it is checked by the program's own tests).
Prints one line per difference; exit status 0 when there is none, 1 otherwise.
"""
import csv
import io
import os
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from release_check import LAYOUTS, read_table  # noqa: E402

COLUMNS = {
    "kladr": ("KLADR.DBF", ["NAME", "SOCR", "CODE", "INDEX", "GNINMB", "UNO", "OCATD", "STATUS"]),
    "street": ("STREET.DBF", ["NAME", "SOCR", "CODE", "INDEX", "GNINMB", "UNO", "OCATD"]),
    "doma": ("DOMA.DBF", ["NAME", "KORP", "SOCR", "CODE", "INDEX", "GNINMB", "UNO", "OCATD"]),
    "altnames": ("ALTNAMES.DBF", ["OLDCODE", "NEWCODE", "LEVEL"]),
}
REGION_FIELDS = ["NAME", "SOCR", "CODE", "INDEX", "GNINMB", "UNO", "OCATD", "STATUS"]
LATIN = dict(zip("абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                 ["a", "b", "v", "g", "d", "e", "e", "g", "z", "i", "y", "k", "l", "m", "n", "o", "p", "r",
                  "s", "t", "u", "f", "h", "c", "ch", "sh", "sch", "", "i", "", "e", "yu", "ya"]))
LATIN.update({k.upper(): v.capitalize() for k, v in list(LATIN.items())})


def records(folder, table):
    """The visible records of a table, in record order, as {field: text}."""
    return [values for deleted, values in read_table(os.path.join(folder, table), LAYOUTS[table]) if not deleted]


def as_written(text):
    """A text as the data files carry it: characters Windows-1251 lacks are left out."""
    return text.encode("cp1251", errors="ignore").decode("cp1251")


def compare_no_case_ascii(a, b):
    a, b = a.encode("utf-8"), b.encode("utf-8")
    for i in range(max(len(a), len(b)) + 1):
        x = a[i] if i < len(a) else 0
        y = b[i] if i < len(b) else 0
        if x != y:
            x = x - 0x20 if 0x61 <= x <= 0x7A else x
            y = y - 0x20 if 0x61 <= y <= 0x7A else y
            if x != y:
                return x - y
        if i >= len(a) and i >= len(b):
            return 0
    return 0


def exchange_sorted(items, key):
    items = list(items)
    for i in range(len(items) - 1):
        for j in range(i + 1, len(items)):
            if compare_no_case_ascii(key(items[i]), key(items[j])) > 0:
                items[i], items[j] = items[j], items[i]
    return items


def transliterated(text):
    return "".join(LATIN.get(c, c) for c in text)


def parse_csv(data, name, problems):
    try:
        text = data.decode("cp1251")
    except UnicodeDecodeError as error:
        problems.append(f"{name}: not Windows-1251: {error}")
        return []
    if text and not text.endswith("\n"):
        problems.append(f"{name}: the last line has no line end")
    return [row for row in csv.reader(io.StringIO(text, newline=""), delimiter=";", quotechar='"', strict=True)]


def compare_rows(name, actual, expected, problems):
    if len(actual) != len(expected):
        problems.append(f"{name}: {len(actual)} lines, the tables give {len(expected)}")
    for number, (got, want) in enumerate(zip(actual, expected), 1):
        want = [as_written(v) for v in want]
        if got != want:
            problems.append(f"{name}: line {number}: {got!r}, the tables give {want!r}")
            return  # the first difference says enough


def check(folder, package_path):
    kladr = records(folder, "KLADR.DBF")
    tables = {kind: records(folder, table) for kind, (table, _) in COLUMNS.items() if kind != "kladr"}
    tables["kladr"] = kladr
    socrbase = exchange_sorted(records(folder, "SOCRBASE.DBF"), lambda e: e["LEVEL"] + e["SOCRNAME"])

    actual = [r for r in kladr if r["CODE"][2:13] == "0" * 11]
    deleted = [r for r in kladr if r["CODE"][2:11] == "0" * 9 and r["CODE"][11:13] != "00"]
    regions = exchange_sorted(actual, lambda r: r["NAME"])

    with tarfile.open(package_path, "r:gz") as tar:
        members = [m for m in tar.getmembers() if m.isfile() and "/source/" in m.name]
        prefix = members[0].name[:members[0].name.index("/source/") + len("/source/")] if members else ""
        files = {m.name[len(prefix):]: tar.extractfile(m).read() for m in members}
        order = [m.name[len(prefix):] for m in members]
    problems = []

    expected_order = []
    region_lines = []
    for region in regions:
        code = region["CODE"][:2]
        sizes = []
        for kind, (_, columns) in COLUMNS.items():
            name = f"region_{code}_{kind}.csv"
            if kind == "kladr":
                rows = [r for r in kladr if r["CODE"][:2] == code and r["CODE"][2:11] != "0" * 9]
            elif kind == "altnames":
                rows = [r for r in tables[kind] if code in (r["OLDCODE"][:2], r["NEWCODE"][:2])]
            else:
                rows = [r for r in tables[kind] if r["CODE"][:2] == code]
            if not rows and kind in ("doma", "altnames"):
                if name in files:
                    problems.append(f"{name}: stored, but region {code} has no {kind} records")
                sizes.append("0")
                continue
            expected_order.append(name)
            sizes.append(str(len(files.get(name, b""))))
            if name not in files:
                problems.append(f"{name}: missing")
                continue
            compare_rows(name, parse_csv(files[name], name, problems),
                         [[r[c] for c in columns] for r in rows], problems)
        region_lines.append([code] + [region[f] for f in REGION_FIELDS] + sizes)

    expected_order.append("regions.csv")
    head = parse_csv(files.get("regions.csv", b""), "regions.csv", problems)
    if len(head) < 4 or [len(line) for line in head[:4]] != [1, 1, 1, 1] or not head[0][0].isdigit() \
            or head[1] != ["1.0.0"] \
            or not head[2][0].startswith("Для обновления базы данных КЛАДР необходимо обновление модуля ") \
            or not head[3][0].startswith("This database update required newer version of ") \
            or "<a href='" not in head[2][0] or "<a href='" not in head[3][0]:
        problems.append(f"regions.csv: lines 1 to 4 are not the time stamp, 1.0.0 and the two messages: {head[:4]!r}")
    compare_rows("regions.csv (region lines)", head[4:], region_lines, problems)
    if deleted:
        expected_order.append("deleted_regions.csv")
        compare_rows("deleted_regions.csv", parse_csv(files.get("deleted_regions.csv", b""), "deleted_regions.csv",
                                                      problems),
                     [[r["CODE"][:2]] + [r[f] for f in REGION_FIELDS] for r in deleted], problems)
    expected_order.append("socrbase.csv")
    compare_rows("socrbase.csv", parse_csv(files.get("socrbase.csv", b""), "socrbase.csv", problems),
                 [[e["LEVEL"], e["SCNAME"], e["SOCRNAME"], e["KOD_T_ST"]] for e in socrbase], problems)
    for name, full in (("sale_standard_loc.csv", False), ("sale_standard_loc_full.csv", True)):
        expected_order.append(name)
        rows = [["en"], ["S", "en", "Russia", "ru", "Россия"]]
        for region in regions:
            kind = region["SOCR"]
            if full:
                kind = next((e["SOCRNAME"] for e in socrbase if e["SCNAME"] == region["SOCR"]), "")
            russian = region["NAME"] + " " + kind
            rows.append(["T", "en", transliterated(russian), "ru", russian])
        compare_rows(name, parse_csv(files.get(name, b""), name, problems), rows, problems)
    expected_order.append("log.txt")
    if order != expected_order:
        problems.append(f"data files {order}, the tables give {expected_order}")
    if not problems:
        print(f"{len(order)} data files, {len(regions)} regions: every field as the tables give it")
    return problems


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    problems = check(argv[1], argv[2])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
