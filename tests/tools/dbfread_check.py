#!/usr/bin/python3
"""Reads a table with dbfread, an outside FoxPro reader, and compares its rows with expected values.

usage: dbfread_check.py TABLE.dbf EXPECTED.json   rows must equal the JSON list of objects
       dbfread_check.py TABLE.dbf                 the table must open and every row must read
Numbers are compared to 10 decimals."""
import json
import sys

from dbfread import DBF


def same(a, b):
    if a is None and b == "":
        return True  # an empty memo has no memo block; dbfread reads it as None
    if isinstance(a, float) or isinstance(b, float):
        return a is not None and b is not None and round(float(a), 10) == round(float(b), 10)
    return a == b


def main():
    table = DBF(sys.argv[1], encoding="utf-8", char_decode_errors="strict", lowernames=False)
    rows = [dict(r) for r in table]
    if len(sys.argv) < 3:
        print(f"{len(rows)} rows, columns {table.field_names}")
        return 0
    with open(sys.argv[2], encoding="utf-8") as f:
        expected = json.load(f)
    if len(rows) != len(expected):
        print(f"row count {len(rows)} != {len(expected)}")
        return 1
    bad = 0
    for i, (got, want) in enumerate(zip(rows, expected)):
        for key, value in want.items():
            if not same(got.get(key), value):
                print(f"row {i} column {key}: got {got.get(key)!r}, want {value!r}")
                bad += 1
    return 1 if bad else 0


sys.exit(main())
