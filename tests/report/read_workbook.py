#!/usr/bin/env python3
"""Prints an .xlsx workbook as openpyxl reads it, as JSON (ASCII) on standard output, for the report
tests: a list of [sheet name, rows] in the workbook's order; each row a list of cells from column A,
rows from row 1; each cell null (empty), a string (a text cell), {"number": "<repr>"} (a number cell,
repr being the shortest form that reads back as the same double) or {"other": "<repr>"} (anything else:
a date, a boolean, a formula)."""
import json
import sys

import openpyxl


def cell_json(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return {"other": repr(value)}
    if isinstance(value, (int, float)):
        return {"number": repr(float(value))}
    if isinstance(value, str):
        return value
    return {"other": repr(value)}


def main():
    workbook = openpyxl.load_workbook(sys.argv[1])
    sheets = []
    for sheet in workbook.worksheets:
        rows = [[cell_json(cell.value) for cell in row] for row in sheet.iter_rows(min_row=1, min_col=1)]
        sheets.append([sheet.title, rows])
    json.dump(sheets, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
