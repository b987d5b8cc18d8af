#!/usr/bin/env python3
"""Writes a synthetic KLADR 4.0 release: KLADR.DBF, STREET.DBF, DOMA.DBF,
ALTNAMES.DBF and SOCRBASE.DBF (dBase III, CP866) into one folder.

At --scale 1.0 the release has the shape of a real one: 85 actual regions of
very uneven size, about 220 000 objects, 1.2 million streets, 2.6 million house
records and a few thousand code changes. Smaller scales shrink every count
(and below 0.01 the number of regions). The output depends only on --seed,
--scale and --date.

Every release carries the features a conversion has to cope with: records
sorted by code, deleted dBase records (left out with --no-deleted), region
records that are no longer actual, vanished regions (only non-actual records
left, with objects below them), code changes that link two regions, a region without streets, a region
without houses and code changes, a name with ";" and one with a double quote.

    tools/make_release.py --out /tmp/release --scale 1.0 --seed 1
    tools/make_release.py --verify /tmp/release
"""

import argparse
import math
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import release_vocabulary as vocab  # noqa: E402
from dbf_writer import DbfWriter, encode_field  # noqa: E402

KLADR_FIELDS = [("NAME", 40), ("SOCR", 10), ("CODE", 13), ("INDEX", 6), ("GNINMB", 4),
                ("UNO", 4), ("OCATD", 11), ("STATUS", 1)]
STREET_FIELDS = [("NAME", 40), ("SOCR", 10), ("CODE", 17), ("INDEX", 6), ("GNINMB", 4),
                 ("UNO", 4), ("OCATD", 11)]
DOMA_FIELDS = [("NAME", 40), ("KORP", 10), ("SOCR", 10), ("CODE", 19), ("INDEX", 6),
               ("GNINMB", 4), ("UNO", 4), ("OCATD", 11)]
ALTNAMES_FIELDS = [("OLDCODE", 19), ("NEWCODE", 19), ("LEVEL", 1)]
SOCRBASE_FIELDS = [("LEVEL", 5), ("SCNAME", 10), ("SOCRNAME", 29), ("KOD_T_ST", 3)]

# Record counts of a full release.
FULL_OBJECTS = 220_000
FULL_STREETS = 1_200_000
FULL_HOUSES = 2_600_000
FULL_REGION_COUNT = 85

# Share of objects and streets that leave an older, non-actual record behind.
OBJECT_CHANGE_RATE = 0.010
STREET_CHANGE_RATE = 0.0015
# Share of region 50's re-subordinated settlements that went to region 77.
MOVED_SHARE = 0.10
# Object weight of a vanished region (relative to the region weights above).
VANISHED_OBJECT_WEIGHT = 0.12

NUM4 = [b"%04d" % i for i in range(10000)]
MAX_STREETS_PER_PLACE = 9999
MAX_HOUSE_RECORDS_PER_STREET = 9999


def choose_weighted(rng, table, count):
    """A list of `count` values drawn from (value, weight) pairs."""
    values = [v for v, _ in table]
    weights = [w for _, w in table]
    return rng.choices(values, weights, k=count)


def allocate(total, weights, cap):
    """Splits `total` into integers proportional to `weights`, none above `cap`.
    Deterministic; what the caps cannot hold is dropped."""
    result = [0] * len(weights)
    active = [i for i, w in enumerate(weights) if w > 0]
    remaining = total
    while active and remaining > 0:
        weight_sum = sum(weights[i] for i in active)
        capped = [i for i in active if remaining * weights[i] / weight_sum >= cap]
        if capped:
            for i in capped:
                result[i] = cap
                remaining -= cap
            capped_set = set(capped)
            active = [i for i in active if i not in capped_set]
            continue
        shares = [(remaining * weights[i] / weight_sum, i) for i in active]
        given = 0
        for share, i in shares:
            result[i] = int(share)
            given += int(share)
        left = remaining - given
        shares.sort(key=lambda s: (int(s[0]) - s[0], s[1]))
        for share, i in shares[:left]:
            result[i] += 1
        break
    return result


class Place:
    """One classifier object below region level (or the region itself when it
    holds streets directly)."""

    __slots__ = ("code11", "level", "socr", "name", "index", "gninmb", "uno", "ocatd",
                 "status", "street_weight")

    def __init__(self, code11, level, socr, name, index, gninmb, uno, ocatd, status, street_weight):
        self.code11 = code11
        self.level = level
        self.socr = socr
        self.name = name
        self.index = index
        self.gninmb = gninmb
        self.uno = uno
        self.ocatd = ocatd
        self.status = status
        self.street_weight = street_weight


class NameMaker:
    """Russian-looking names of places and the encoded name pools of streets and houses."""

    def __init__(self, rng):
        self.rng = rng
        self.street_pool = self._street_pool()
        self.house_pool = self._house_pool(4096)

    def _stem(self):
        return self.rng.choice(vocab.PLACE_STEMS)

    def settlement(self):
        rng = self.rng
        prefix = rng.choice(vocab.PLACE_PREFIXES)
        stem = self._stem()
        if prefix:
            stem = stem.lower()
        return prefix + stem + rng.choice(vocab.SETTLEMENT_ENDINGS)

    def district(self):
        return self._stem() + self.rng.choice(vocab.DISTRICT_ENDINGS)

    def city(self):
        return self._stem() + self.rng.choice(vocab.CITY_ENDINGS)

    def _street_pool(self):
        names = list(vocab.STREET_NAMES)
        for base in ("Линия", "Садовая", "Парковая", "Заводская", "Проезд"):
            names.extend(f"{base} {n}-я" for n in range(1, 16))
        names.extend(f"Квартал {n}" for n in range(1, 31))
        return [encode_field(n, 40) for n in names]

    def _house_pool(self, size):
        rng = self.rng
        pool = []
        for _ in range(size):
            shape = rng.random()
            if shape < 0.15:
                start = rng.randrange(1, 120)
                parity = "Н" if start % 2 else "Ч"
                name = f"{parity}({start}-{start + 2 * rng.randrange(2, 60)})"
            elif shape < 0.25:
                name = str(rng.randrange(1, 200)) + rng.choice(["", "к1", "к2", "стр1", "А", "/1"])
            else:
                number = rng.randrange(1, 150)
                parts = []
                while True:
                    part = str(number)
                    roll = rng.random()
                    if roll < 0.08:
                        part += rng.choice(vocab.HOUSE_LETTERS)
                    elif roll < 0.13:
                        part += "к" + str(rng.randrange(1, 4))
                    elif roll < 0.16:
                        part += "/" + str(rng.randrange(1, 30))
                    if len(",".join(parts + [part])) > 40:
                        break
                    parts.append(part)
                    number += rng.choice([1, 2, 2, 2])
                    if len(parts) >= 2 and rng.random() < 0.08:
                        break
                name = ",".join(parts)
            pool.append(encode_field(name, 40))
        return pool


class Release:
    def __init__(self, seed, scale, out_dir, date, deleted=True):
        self.seed = seed
        self.deleted = deleted        # deleted dBase copies of some records
        self.scale = scale
        self.out_dir = out_dir
        self.date = date
        self.pending_changes = []     # (oldcode, target region, level, kind)
        self.objects_by_region = {}   # region -> {level: [code13, ...]}
        self.streets_by_region = {}   # region -> [code17 sample]
        self.names = NameMaker(random.Random(f"{seed}:names"))
        self.stats = {}

    def rng(self, *parts):
        return random.Random(":".join([str(self.seed)] + [str(p) for p in parts]))

    # ---- what goes into the release --------------------------------------------------

    def plan(self):
        if self.scale >= 0.01:
            count = FULL_REGION_COUNT
        else:
            count = max(6, round(FULL_REGION_COUNT * self.scale / 0.01))
        by_code = {r[0]: r for r in vocab.REGIONS}
        order = list(vocab.REGION_PRIORITY) + [c for c in by_code if c not in vocab.REGION_PRIORITY]
        chosen = sorted(order[:count])
        self.actual = [by_code[c] for c in chosen]
        vanished = [v for v in vocab.VANISHED_REGIONS if v[3] in chosen]
        if count < 20:
            vanished = vanished[:1]
        self.vanished = vanished
        self.renamed = [r for r in vocab.RENAMED_REGIONS if r[0] in chosen]

        objects_total = FULL_OBJECTS * self.scale
        streets_total = round(FULL_STREETS * self.scale)
        houses_total = round(FULL_HOUSES * self.scale)
        jitter = self.rng("sizes")
        object_weights = {r[0]: r[3] * r[4] for r in self.actual}
        object_weights.update({v[0]: VANISHED_OBJECT_WEIGHT for v in self.vanished})
        street_weights = {r[0]: 0.0 if r[0] == vocab.REGION_WITHOUT_STREETS else r[3]
                          for r in self.actual}
        house_weights = {r[0]: 0.0 if r[0] == vocab.REGION_WITHOUT_HOUSES_AND_CHANGES
                         else r[3] * jitter.lognormvariate(0, 0.25) for r in self.actual}
        region_records = len(self.actual) + len(self.renamed) + sum(len(v[4]) for v in self.vanished)
        codes = sorted(object_weights)
        objects = allocate(max(0, round(objects_total) - region_records),
                           [object_weights[c] for c in codes], 10 ** 9)
        self.object_counts = {c: max(1, n) for c, n in zip(codes, objects)}
        codes = sorted(street_weights)
        streets = allocate(streets_total, [street_weights[c] for c in codes], 10 ** 9)
        self.street_counts = {c: n for c, n in zip(codes, streets)}
        houses = allocate(houses_total, [house_weights[c] for c in codes], 10 ** 9)
        self.house_counts = {c: n for c, n in zip(codes, houses)}
        for c in codes:
            if c != vocab.REGION_WITHOUT_STREETS and self.street_counts[c] == 0:
                self.street_counts[c] = 1
            if c != vocab.REGION_WITHOUT_HOUSES_AND_CHANGES and self.house_counts[c] == 0:
                self.house_counts[c] = 1

    # ---- objects of one region --------------------------------------------------------

    def build_places(self, region_code, count, city_region, rng):
        """The region's objects below region level, in code order."""
        names = self.names
        index_base = (int(region_code) * 37) % 800 + 100
        okato = (int(region_code) * 53 + 7) % 90 + 10
        settlement_types = list(vocab.SETTLEMENT_TYPES) + vocab.COSSACK_REGIONS.get(region_code, [])
        district_socr = "у" if region_code == "14" else "р-н"
        places = []

        def add(district, city, settlement, level, socr, name, status, weight):
            code11 = f"{region_code}{district:03d}{city:03d}{settlement:03d}"
            index = "" if level == 2 else f"{index_base}{rng.randrange(1000):03d}"
            inspection = f"{region_code}{(district % 40) + 1:02d}"
            uno = f"{inspection}" if rng.random() < 0.15 else ""
            ocatd = f"{okato:02d}{district:03d}{city:03d}{rng.randrange(1000):03d}"
            places.append(Place(code11, level, socr, name, index, inspection, uno, ocatd,
                                status, weight))

        def add_settlements(district, city, how_many):
            types = choose_weighted(rng, settlement_types, how_many)
            for number, socr in enumerate(types, start=1):
                weight = {"с": 1.3, "ст-ца": 3.0, "мкр": 2.5, "пгт": 6.0, "рп": 5.0,
                          "снт": 0.8}.get(socr, 0.7)
                add(district, city, number, 4, socr, names.settlement(), "0", weight)

        if count <= 0:
            return places
        if city_region:
            cities = min(5, count // 40)
            direct = min(999, count - cities)
            add_settlements(0, 0, direct)
            for city in range(1, cities + 1):
                add(0, city, 0, 3, "г", names.city(), "0", 40.0)
            return places

        region_cities = min(40, max(1, round(count * 0.004)))
        rest = count - region_cities
        city_settlements = allocate(round(rest * 0.04), [1.0] * region_cities, 999)
        rest -= sum(city_settlements)
        for city in range(1, region_cities + 1):
            add(0, city, 0, 3, "г", names.city(), "2" if city == 1 else "0",
                400.0 if city == 1 else 40.0)
            add_settlements(0, city, city_settlements[city - 1])
        if rest <= 0:
            return places
        districts = max(1, min(99, round(rest / 150)))
        budgets = allocate(rest - districts, [rng.lognormvariate(0, 0.5) for _ in range(districts)],
                           1200)
        for district in range(1, districts + 1):
            budget = budgets[district - 1]
            add(district, 0, 0, 2, district_socr, names.district(), "0", 0.0)
            towns = min(4, budget // 60 + (1 if budget >= 10 and rng.random() < 0.5 else 0))
            town_settlements = allocate(round(budget * 0.03), [1.0] * towns, 999) if towns else []
            direct = min(999, budget - towns - sum(town_settlements))
            add_settlements(district, 0, direct)
            for town in range(1, towns + 1):
                socr = choose_weighted(rng, [("г", 6), ("пгт", 3), ("рп", 2)], 1)[0]
                add(district, town, 0, 3, socr, names.city(), "1" if town == 1 else "0",
                    25.0 if socr == "г" else 8.0)
                add_settlements(district, town, town_settlements[town - 1])
        return places

    # ---- records ----------------------------------------------------------------------

    @staticmethod
    def kladr_record(name, socr, code13, index, gninmb, uno, ocatd, status):
        return b"".join((b" ", encode_field(name, 40), encode_field(socr, 10), code13.encode(),
                         encode_field(index, 6), encode_field(gninmb, 4), encode_field(uno, 4),
                         encode_field(ocatd, 11), encode_field(status, 1)))

    def region_record(self, code, name, socr, actuality):
        okato = (int(code) * 53 + 7) % 90 + 10
        return self.kladr_record(name, socr, f"{code}00000000000"[:11] + actuality, "",
                                 f"{code}00", "", f"{okato:02d}000000000", "0")

    def write_actual_region(self, region, tables):
        code, name, socr, _, factor = region
        rng = self.rng("region", code)
        city_region = factor < 1.0
        records = [self.region_record(code, name, socr, "00")]
        for renamed in self.renamed:
            if renamed[0] == code:
                records.append(self.region_record(code, renamed[2], renamed[3], renamed[1]))
                self.pending_changes.append((f"{code}000000000{renamed[1]}", code, "1", "object"))

        places = self.build_places(code, self.object_counts[code], city_region, rng)
        changes_allowed = code != vocab.REGION_WITHOUT_HOUSES_AND_CHANGES
        moved_from, moved_to = vocab.MOVED_SETTLEMENTS
        by_level = {}
        first_change = changes_allowed  # every region with changes shows one object twice
        moved_yet = False
        for number, place in enumerate(places, start=1):
            by_level.setdefault(place.level, []).append(place.code11 + "00")
            records.append(self.kladr_record(place.name, place.socr, place.code11 + "00",
                                             place.index, place.gninmb, place.uno,
                                             place.ocatd, place.status))
            if not changes_allowed:
                continue
            # One settlement (or, in a tiny release, the last object) moves for sure.
            must_move = (code == moved_from and not moved_yet and moved_to in self.object_counts
                         and (place.level == 4 or number == len(places)))
            if first_change:
                actualities = ["01", "51"]
                first_change = False
            elif must_move:
                actualities = ["51"]
            elif rng.random() < OBJECT_CHANGE_RATE:
                actualities = [rng.choice(["01", "02", "51", "51", "51", "99"])]
            else:
                continue
            for actuality in actualities:
                old_name = {2: self.names.district, 3: self.names.city}.get(
                    place.level, self.names.settlement)()
                records.append(self.kladr_record(old_name, place.socr, place.code11 + actuality,
                                                 place.index, place.gninmb, place.uno,
                                                 place.ocatd, place.status))
                if actuality != "51":
                    continue
                target = code
                if must_move or (code == moved_from and place.level == 4
                                 and moved_to in self.object_counts
                                 and rng.random() < MOVED_SHARE):
                    target = moved_to
                    moved_yet = True
                self.pending_changes.append((place.code11 + actuality, target,
                                             str(place.level), "object"))
        self.objects_by_region[code] = by_level
        tables["KLADR"].write(records)

        if city_region and self.street_counts[code] > 0:
            okato = (int(code) * 53 + 7) % 90 + 10
            places.insert(0, Place(f"{code}000000000", 1, socr, name, "", f"{code}01", "",
                                   f"{okato:02d}000000000", "0", 5000.0))
        self.write_streets_and_houses(code, places, rng, tables)

    def write_vanished_region(self, vanished, tables):
        code, name, socr, successor, actualities = vanished
        rng = self.rng("vanished", code)
        records = [self.region_record(code, name, socr, a) for a in actualities]
        for actuality in actualities:
            if actuality == "51":
                self.pending_changes.append((f"{code}000000000{actuality}", successor, "1", "object"))
        for place in self.build_places(code, self.object_counts[code], False, rng):
            records.append(self.kladr_record(place.name, place.socr, place.code11 + "51",
                                             place.index, place.gninmb, place.uno,
                                             place.ocatd, place.status))
            self.pending_changes.append((place.code11 + "51", successor, str(place.level), "object"))
        tables["KLADR"].write(records)

    def write_streets_and_houses(self, code, places, rng, tables):
        rnd = rng.random
        street_total = self.street_counts[code]
        house_total = self.house_counts[code]
        holders = [p for p in places if p.street_weight > 0]
        weights = [p.street_weight * rng.lognormvariate(0, 0.6) for p in holders]
        per_holder = allocate(street_total, weights, MAX_STREETS_PER_PLACE)

        # House records hang off streets, and off places without streets.
        slots = []
        for holder, streets in zip(holders, per_holder):
            if streets == 0:
                slots.append(0.4 * rnd())
            else:
                slots.extend(rng.lognormvariate(0, 0.9) for _ in range(streets))
        houses = allocate(house_total, slots, MAX_HOUSE_RECORDS_PER_STREET)

        street_names = self.names.street_pool
        house_names = self.names.house_pool
        house_count = len(house_names)
        name_count = len(street_names)
        street_socr = [encode_field(s, 10) for s in
                       choose_weighted(rng, vocab.STREET_TYPES, 997)]
        house_socr = encode_field("ДОМ", 10)
        no_korp = encode_field("", 10)
        korpuses = [encode_field(k, 10) for k in ("1", "2", "А", "Б")]
        changes_allowed = code != vocab.REGION_WITHOUT_HOUSES_AND_CHANGES
        street_sample = []
        quirks = self.stats.setdefault("quirk_names", [])
        street_records = []
        house_records = []
        slot = 0
        for holder, streets in zip(holders, per_holder):
            holder_code = holder.code11.encode()
            tail = (encode_field(holder.index, 6) + encode_field(holder.gninmb, 4)
                    + encode_field(holder.uno, 4) + encode_field(holder.ocatd, 11))
            if streets == 0:
                n = houses[slot]
                slot += 1
                if n:
                    head = house_socr + holder_code + b"0000"
                    house_records.extend([b"".join((b" ", house_names[int(rnd() * house_count)],
                                                     no_korp, head, NUM4[i], tail))
                                          for i in range(1, n + 1)])
                continue
            for number in range(1, streets + 1):
                prefix = holder_code + NUM4[number]
                name = street_names[int(rnd() * name_count)]
                if len(quirks) < 2:
                    quirk = ("Промзона; участок 2", "тер") if not quirks else \
                            ('Совхоз "Красный Октябрь"', "тер")
                    quirks.append(quirk[0])
                    record = b"".join((b" ", encode_field(quirk[0], 40), encode_field(quirk[1], 10),
                                       prefix, b"00", tail))
                else:
                    record = b"".join((b" ", name, street_socr[int(rnd() * 997)], prefix, b"00",
                                       tail))
                street_records.append(record)
                if len(street_sample) < 500 or rnd() < 0.002:
                    street_sample.append(prefix.decode() + "00")
                if changes_allowed and rnd() < STREET_CHANGE_RATE:
                    street_records.append(b"".join((b" ", street_names[int(rnd() * name_count)],
                                                    record[41:51], prefix, b"51", tail)))
                    self.pending_changes.append((prefix.decode() + "51", code, "5", "street"))
                n = houses[slot]
                slot += 1
                if n:
                    head = house_socr + prefix
                    if rnd() < 0.03:
                        korp = korpuses[int(rnd() * 4)]
                        house_records.extend([b"".join((b" ", house_names[int(rnd() * house_count)],
                                                         korp, head, NUM4[i], tail))
                                              for i in range(1, n + 1)])
                    else:
                        house_records.extend([b"".join((b" ", house_names[int(rnd() * house_count)],
                                                         no_korp, head, NUM4[i], tail))
                                              for i in range(1, n + 1)])
            if len(house_records) > 200_000:
                tables["DOMA"].write(house_records)
                house_records = []
        self.streets_by_region[code] = street_sample
        tables["STREET"].write(street_records)
        tables["DOMA"].write(house_records)

    def changes(self):
        """ALTNAMES records: every pending old code gets a new code in its target region."""
        rng = self.rng("changes")
        rows = []
        for oldcode, target, level, kind in self.pending_changes:
            if kind == "street" and self.streets_by_region.get(target):
                newcode = rng.choice(self.streets_by_region[target])
            else:
                by_level = self.objects_by_region.get(target, {})
                candidates = by_level.get(int(level)) or [c for codes in by_level.values()
                                                          for c in codes]
                newcode = rng.choice(candidates) if candidates else f"{target}00000000000"
                if level == "1":
                    newcode = f"{target}00000000000"
            rows.append((oldcode, newcode, level))
        rows.sort()
        return [b"".join((b" ", encode_field(o, 19), encode_field(n, 19), l.encode()))
                for o, n, l in rows]

    def socrbase(self):
        records = []
        for level in sorted(vocab.SOCRBASE):
            for number, (short, full) in enumerate(vocab.SOCRBASE[level], start=1):
                records.append(b"".join((b" ", encode_field(level, 5), encode_field(short, 10),
                                         encode_field(full, 29),
                                         encode_field(f"{level}{number:02d}", 3))))
        return records

    # ---- the whole release ------------------------------------------------------------

    def write(self):
        os.makedirs(self.out_dir, exist_ok=True)
        self.plan()
        path = lambda name: os.path.join(self.out_dir, name)  # noqa: E731
        every = (lambda n: n) if self.deleted else (lambda n: 0)  # noqa: E731
        tables = {
            "KLADR": DbfWriter(path("KLADR.DBF"), KLADR_FIELDS, self.date,
                               delete_every=every(30_000), first_delete=5),
            "STREET": DbfWriter(path("STREET.DBF"), STREET_FIELDS, self.date,
                                delete_every=every(150_000), first_delete=7),
            "DOMA": DbfWriter(path("DOMA.DBF"), DOMA_FIELDS, self.date,
                              delete_every=every(300_000), first_delete=11),
        }
        regions = [(r[0], "actual", r) for r in self.actual] + \
                  [(v[0], "vanished", v) for v in self.vanished]
        for _, kind, region in sorted(regions):
            if kind == "actual":
                self.write_actual_region(region, tables)
            else:
                self.write_vanished_region(region, tables)
        for writer in tables.values():
            writer.close()

        changes = self.changes()
        altnames = DbfWriter(path("ALTNAMES.DBF"), ALTNAMES_FIELDS, self.date,
                             delete_every=every(2_000), first_delete=min(3, max(0, len(changes) // 2)))
        altnames.write(changes)
        altnames.close()
        socrbase = DbfWriter(path("SOCRBASE.DBF"), SOCRBASE_FIELDS, self.date)
        socrbase.write(self.socrbase())
        socrbase.close()
        tables["ALTNAMES"] = altnames
        tables["SOCRBASE"] = socrbase
        return tables


def parse_date(text):
    year, month, day = (int(p) for p in text.split("-"))
    return year, month, day


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", help="folder to write the five tables into")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="1.0 is a full-size release; 0.0001 gives a few hundred records")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--date", default="2014-01-15", help="table date (yyyy-mm-dd)")
    parser.add_argument("--no-deleted", action="store_true",
                        help="write no deleted dBase records (a release whose control values all match)")
    parser.add_argument("--verify", metavar="DIR",
                        help="parse the tables in DIR back and print their record counts")
    args = parser.parse_args(argv)

    if args.verify:
        from release_check import check_release
        return check_release(args.verify)
    if not args.out:
        parser.error("--out or --verify is needed")
    if not 0 < args.scale <= 4:
        parser.error("--scale must lie in (0, 4]")

    started = time.monotonic()
    release = Release(args.seed, args.scale, args.out, parse_date(args.date), deleted=not args.no_deleted)
    tables = release.write()
    elapsed = time.monotonic() - started
    for name in ("KLADR", "STREET", "DOMA", "ALTNAMES", "SOCRBASE"):
        writer = tables[name]
        size = os.path.getsize(os.path.join(args.out, f"{name}.DBF"))
        print(f"{name}.DBF: {writer.count} records ({writer.deleted} deleted), {size} bytes")
    print(f"regions: {len(release.actual)} actual, {len(release.vanished)} vanished; "
          f"written in {elapsed:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
