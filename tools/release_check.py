"""Reads a classifier release back from its bytes and checks it, independently of
the writer: header, field descriptors, record count from the file size, end
marker, deletion flags, CP866 text, code shapes and order. Prints the record
counts per table and the features that the conversion cares about."""

import os
import struct
import sys

LAYOUTS = {
    "KLADR.DBF": [("NAME", 40), ("SOCR", 10), ("CODE", 13), ("INDEX", 6), ("GNINMB", 4),
                  ("UNO", 4), ("OCATD", 11), ("STATUS", 1)],
    "STREET.DBF": [("NAME", 40), ("SOCR", 10), ("CODE", 17), ("INDEX", 6), ("GNINMB", 4),
                   ("UNO", 4), ("OCATD", 11)],
    "DOMA.DBF": [("NAME", 40), ("KORP", 10), ("SOCR", 10), ("CODE", 19), ("INDEX", 6),
                 ("GNINMB", 4), ("UNO", 4), ("OCATD", 11)],
    "ALTNAMES.DBF": [("OLDCODE", 19), ("NEWCODE", 19), ("LEVEL", 1)],
    "SOCRBASE.DBF": [("LEVEL", 5), ("SCNAME", 10), ("SOCRNAME", 29), ("KOD_T_ST", 3)],
}
CODE_FIELD = {"KLADR.DBF": ("CODE", 13), "STREET.DBF": ("CODE", 17), "DOMA.DBF": ("CODE", 19),
              "ALTNAMES.DBF": ("OLDCODE", None)}


class CheckError(Exception):
    pass


def read_table(path, layout):
    """Checks the file's frame and yields (deleted, {field: text}) per record."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 32:
        raise CheckError(f"{path}: shorter than a header")
    version, _, _, _, stated, header_length, record_length = struct.unpack_from("<BBBBIHH", data)
    language = data[29]
    if version != 0x03 or language != 0x26:
        raise CheckError(f"{path}: version {version:#x}, language driver {language:#x}")
    fields = []
    pos = 32
    while pos < header_length and data[pos] != 0x0D:
        raw_name, kind, length, decimals = struct.unpack_from("<11sc4xBB", data, pos)
        name = raw_name.split(b"\0", 1)[0].decode("ascii")
        if name != name.upper() or kind != b"C" or decimals != 0:
            raise CheckError(f"{path}: bad descriptor {raw_name!r} {kind!r}")
        fields.append((name, length))
        pos += 32
    if fields != layout:
        raise CheckError(f"{path}: fields {fields} differ from {layout}")
    if data[pos] != 0x0D or header_length != pos + 1:
        raise CheckError(f"{path}: descriptor terminator or header length wrong")
    if record_length != 1 + sum(width for _, width in fields):
        raise CheckError(f"{path}: record length {record_length}")
    count, rest = divmod(len(data) - header_length, record_length)
    if rest != 1 or data[-1] != 0x1A:
        raise CheckError(f"{path}: file does not end with one end-of-file byte after whole records")
    if count != stated:
        raise CheckError(f"{path}: header states {stated} records, file holds {count}")
    offsets = []
    start = 1
    for name, width in fields:
        offsets.append((name, start, start + width))
        start += width
    for n in range(count):
        record = data[header_length + n * record_length: header_length + (n + 1) * record_length]
        flag = record[0:1]
        if flag not in (b" ", b"*"):
            raise CheckError(f"{path}: record {n + 1} has deletion flag {flag!r}")
        yield flag == b"*", {name: record[a:b].rstrip(b" ").decode("cp866") for name, a, b in offsets}


class TableFacts:
    """What one pass over a table learns."""

    def __init__(self):
        self.records = 0
        self.deleted = 0
        self.regions = set()        # region codes of visible records
        self.semicolons = 0
        self.quotes = 0
        self.region_records = []    # KLADR: codes of region level
        self.below = {}             # KLADR: records below region level per region
        self.pairs = []             # ALTNAMES: (old region, new region) of visible records
        self.socr_levels = {}       # SOCRBASE: abbreviation -> levels


def scan_table(folder, table):
    facts = TableFacts()
    code_field, length = CODE_FIELD.get(table, (None, None))
    previous = ""
    for deleted, values in read_table(os.path.join(folder, table), LAYOUTS[table]):
        facts.records += 1
        if code_field:
            code = values[code_field]
            if not code.isdigit() or (length and len(code) != length):
                raise CheckError(f"{table}: record {facts.records} has code {code!r}")
            if code < previous:
                raise CheckError(f"{table}: record {facts.records} breaks the code order")
            previous = code
        if deleted:
            facts.deleted += 1
            continue
        name = values.get("NAME", "")
        facts.semicolons += ";" in name
        facts.quotes += '"' in name
        if table == "ALTNAMES.DBF":
            pair = (values["OLDCODE"][:2], values["NEWCODE"][:2])
            facts.pairs.append(pair)
            facts.regions.update(pair)
        elif table == "SOCRBASE.DBF":
            facts.socr_levels.setdefault(values["SCNAME"], []).append(values["LEVEL"])
        else:
            code = values["CODE"]
            facts.regions.add(code[:2])
            if table == "KLADR.DBF":
                if code[2:11] == "0" * 9:
                    facts.region_records.append(code)
                else:
                    facts.below[code[:2]] = facts.below.get(code[:2], 0) + 1
    return facts


def check_release(folder):
    try:
        facts = {table: scan_table(folder, table) for table in sorted(LAYOUTS)}
    except (CheckError, OSError, UnicodeDecodeError) as error:
        print(f"check failed: {error}", file=sys.stderr)
        return 1
    for table, f in facts.items():
        print(f"{table}: {f.records} records ({f.deleted} deleted)")
    describe(facts)
    return 0


def describe(facts):
    """Prints what a conversion will meet: regions, vanished regions, quirks."""
    kladr = facts["KLADR.DBF"]
    actual = sorted({c[:2] for c in kladr.region_records if c[11:] == "00"})
    non_actual = [c for c in kladr.region_records if c[11:] != "00"]
    vanished = sorted({c[:2] for c in non_actual} - set(actual))
    below_vanished = sum(kladr.below.get(r, 0) for r in vanished)
    pairs = facts["ALTNAMES.DBF"].pairs
    cross = sum(1 for a, b in pairs if a != b)
    cross_actual = sum(1 for a, b in pairs if a != b and a in actual and b in actual)
    missing = {t: " ".join(r for r in actual if r not in facts[t].regions) or "-"
               for t in ("STREET.DBF", "DOMA.DBF", "ALTNAMES.DBF")}
    tables = ("KLADR.DBF", "STREET.DBF", "DOMA.DBF")
    semicolons = sum(facts[t].semicolons for t in tables)
    quotes = sum(facts[t].quotes for t in tables)
    print(f"actual regions: {len(actual)}; non-actual region records: {len(non_actual)}; "
          f"vanished regions: {' '.join(vanished) or '-'} ({below_vanished} records below them)")
    print(f"ALTNAMES linking two regions: {cross} ({cross_actual} between two actual regions)")
    print(f"regions without streets: {missing['STREET.DBF']}; without houses: {missing['DOMA.DBF']}; "
          f"without code changes: {missing['ALTNAMES.DBF']}")
    print(f"names with ';': {semicolons}, with '\"': {quotes}; abbreviation г at levels "
          f"{','.join(facts['SOCRBASE.DBF'].socr_levels.get('г', []))}")
