#!/usr/bin/env python3
"""Prints an .xlsx workbook as openpyxl reads it, as JSON (ASCII) on standard output, for the report
tests: a list of [sheet name, rows] in the workbook's order; each row a list of cells from column A,
rows from row 1; each cell null (empty), a string (a text cell), {"number": "<repr>"} (a number cell,
repr being the shortest form that reads back as the same double) or {"other": "<repr>"} (anything else:
a date, a boolean, a formula).

With --charts after the file: the charts instead, read from the archive's own chart parts
(xl/charts/chart*.xml), as a list of [title, series], each series [name, x reference, y reference] as
the chart's XML gives them ("Figures!$C$2:$C$3")."""
import json
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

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


CHART = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
DRAWING = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def text_of(element):
    if element is None:
        return None
    parts = [t.text or "" for t in element.iter(CHART + "v")] + [t.text or "" for t in element.iter(DRAWING + "t")]
    return "".join(parts)


def reference(element):
    if element is None:
        return None
    formula = element.find(".//" + CHART + "f")
    return None if formula is None else formula.text


def charts(path):
    result = []
    with zipfile.ZipFile(path) as archive:
        names = sorted((n for n in archive.namelist() if re.fullmatch(r"xl/charts/chart\d+\.xml", n)),
                       key=lambda n: int(re.search(r"(\d+)", n).group(1)))
        for name in names:
            root = ElementTree.fromstring(archive.read(name))
            title = text_of(root.find(".//" + CHART + "title"))
            series = [[text_of(ser.find(CHART + "tx")), reference(ser.find(CHART + "xVal")),
                       reference(ser.find(CHART + "yVal"))] for ser in root.iter(CHART + "ser")]
            result.append([title, series])
    return result


def main():
    if len(sys.argv) > 2 and sys.argv[2] == "--charts":
        json.dump(charts(sys.argv[1]), sys.stdout, ensure_ascii=True)
        return
    workbook = openpyxl.load_workbook(sys.argv[1])
    sheets = []
    for sheet in workbook.worksheets:
        rows = [[cell_json(cell.value) for cell in row] for row in sheet.iter_rows(min_row=1, min_col=1)]
        sheets.append([sheet.title, rows])
    json.dump(sheets, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
