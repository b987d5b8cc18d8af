"""A streaming dBase III table writer for the synthetic releases.

Records are handed over as ready-made bytes (deletion flag included) in large
batches; the writer inserts an occasional deleted copy of a record, counts the
records and fixes the header's record count when the table is closed."""

import struct

VERSION_DBASE3 = 0x03
LANGUAGE_DRIVER_CP866 = 0x26
DESCRIPTOR_TERMINATOR = b"\x0d"
END_OF_FILE = b"\x1a"


def encode_field(text, width):
    """CP866 bytes of a text, padded with blanks to the field width."""
    data = text.encode("cp866")
    if len(data) > width:
        raise ValueError(f"{text!r} is longer than {width} bytes")
    return data.ljust(width, b" ")


def build_header(fields, record_count, date):
    """Header and field descriptors of a dBase III table of character fields.

    fields: list of (name, width); date: (year, month, day)."""
    record_length = 1 + sum(width for _, width in fields)
    header_length = 32 + 32 * len(fields) + 1
    year, month, day = date
    head = struct.pack("<BBBBIHH16xBB2x", VERSION_DBASE3, year - 1900, month, day,
                       record_count, header_length, record_length, 0, LANGUAGE_DRIVER_CP866)
    descriptors = []
    for name, width in fields:
        raw_name = name.upper().encode("ascii")
        if len(raw_name) > 10 or width > 254:
            raise ValueError(f"bad field {name} C{width}")
        descriptors.append(struct.pack("<11sc4xBB14x", raw_name, b"C", width, 0))
    return head + b"".join(descriptors) + DESCRIPTOR_TERMINATOR


class DbfWriter:
    """Writes one table. `delete_every` > 0 marks every so many records a
    deleted copy of the record just written (first one after `first_delete`)."""

    def __init__(self, path, fields, date, delete_every=0, first_delete=0):
        self.fields = fields
        self.date = date
        self.record_length = 1 + sum(width for _, width in fields)
        self.count = 0
        self.deleted = 0
        self.delete_every = delete_every
        self.next_delete = first_delete if delete_every > 0 else -1
        self._file = open(path, "wb")
        self._file.write(build_header(fields, 0, date))

    def write(self, records):
        """Appends a batch of complete records (each starting with b' ')."""
        if not records:
            return
        end = self.count + len(records)
        if 0 <= self.next_delete < end:
            records = self._with_deleted_copies(records)
            end = self.count + len(records)
        self._file.write(b"".join(records))
        self.count = end

    def _with_deleted_copies(self, records):
        out = []
        position = self.count
        for record in records:
            out.append(record)
            position += 1
            if position - 1 >= self.next_delete >= 0:
                out.append(b"*" + record[1:])
                position += 1
                self.deleted += 1
                self.next_delete = position + self.delete_every
        return out

    def close(self):
        self._file.write(END_OF_FILE)
        self._file.seek(4)
        self._file.write(struct.pack("<I", self.count))
        self._file.close()
