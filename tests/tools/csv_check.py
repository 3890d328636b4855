#!/usr/bin/python3
"""Reads a delimited export with Python's csv module, as a spreadsheet's import would split it, and compares
its rows with expected values.

usage: csv_check.py FILE DELIMITER EXPECTED.json   rows must equal the JSON list of lists of strings
DELIMITER is one character, or "tab". Line ends may be CR LF or LF; a line that ends with the delimiter has
an empty last field."""
import csv
import json
import sys


def main():
    delimiter = "\t" if sys.argv[2] == "tab" else sys.argv[2]
    with open(sys.argv[1], encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter=delimiter, quotechar='"', doublequote=True, strict=True))
    with open(sys.argv[3], encoding="utf-8") as f:
        expected = json.load(f)
    if rows == expected:
        return 0
    print(f"{len(rows)} rows read, {len(expected)} expected")
    for i, (got, want) in enumerate(zip(rows, expected)):
        if got != want:
            print(f"row {i + 1}: read {got!r}\n       expected {want!r}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
