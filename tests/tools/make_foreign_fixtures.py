#!/usr/bin/python3
"""Writes FoxPro tables with another program (python3-dbf) and the CSV that `kelvanectl dump` must print for
them. Run once by hand; the outputs are committed under tests/data/foreign."""
import os
import sys

import dbf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "foreign")


def csv_field(value):
    if any(c in value for c in ',"\r\n'):
        return '"' + value.replace('"', '""') + '"'
    return value


def write(name, spec, dbf_type, codepage, rows, deleted, expected_cells):
    path = os.path.join(out, name)
    table = dbf.Table(path, spec, dbf_type=dbf_type, codepage=codepage)
    table.open(mode=dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for index in deleted:
        dbf.delete(table[index])
    table.close()
    header = [f.split()[0].upper() for f in spec.split(";")]
    lines = [",".join(header)]
    for i, row in enumerate(expected_cells):
        if i in deleted:
            continue
        lines.append(",".join(csv_field(c) for c in row))
    with open(path + ".csv", "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(lines) + "\n")


rows = [
    ("Café Müller", 12, 3.5, True, "first line\r\nsecond line"),
    ("Zoë", 0, -1.25, False, ""),
    ("Deleted row", 1, 1.0, True, "this memo goes with its row"),
    ("Ñandú", 99999, 1234567.89, True, "price in €uro, \"quoted\""),
]
cells = [(r[0], str(r[1]), repr(float(r[2])).rstrip("0").rstrip(".") if r[2] != int(r[2]) else str(int(r[2])),
          "T" if r[3] else "F", r[4]) for r in rows]
write("foxpro_memo_cp1252", "name C(20); qty N(6,0); price N(10,2); active L; notes M", "fp", "cp1252",
      rows, [2], cells)

plain = [("alpha", 1), ("beta", -22), ("gamma", 333)]
write("dbase3_cp437", "word C(10); num N(5,0)", "db3", "cp437", plain, [1],
      [(w, str(n)) for w, n in plain])
