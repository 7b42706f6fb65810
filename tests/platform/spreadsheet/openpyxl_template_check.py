#!/usr/bin/python3
"""Checks that a workbook written by openpyxl (tests/fixtures/spreadsheet/write_xlsx.py sample), read
and written again by the engine, kept its values and its look (argument: the engine's copy)."""
import datetime
import sys

import openpyxl


def expect(what, got, want):
    if got != want:
        sys.exit(f"{what}: got {got!r}, expected {want!r}")


wb = openpyxl.load_workbook(sys.argv[1])
expect("sheets", wb.sheetnames, ["Dados", "Outra"])
ws = wb["Dados"]
expect("header", [c.value for c in ws[1]][:4], ["Nome", "Valor", "Área", "Data"])
expect("integer", ws["A2"].value, 42)
expect("real", ws["B2"].value, 2.5)
expect("date", ws["D2"].value, datetime.datetime(2021, 3, 5))
expect("date and time", ws["D3"].value, datetime.datetime(1999, 12, 31, 23, 30))
expect("formula", ws["E5"].value, "=SUM(A2:A3)")
expect("font", (ws["A2"].font.name, ws["A2"].font.sz, ws["A2"].font.b), ("Arial", 14.0, True))
expect("font colour", ws["A2"].font.color.rgb[-6:], "FF0000")
expect("fill", (ws["B2"].fill.fill_type, ws["B2"].fill.fgColor.rgb[-6:]), ("solid", "00FF00"))
expect("number format", ws["B2"].number_format, "0.00")
expect("merge", [str(r) for r in ws.merged_cells.ranges], ["A7:C8"])
expect("merged text", ws["A7"].value, "bloco")
expect("width", int(ws.column_dimensions["C"].width), 30)  # 30 plus the cell padding
expect("height", ws.row_dimensions[7].height, 40)
expect("other sheet", wb["Outra"]["B2"].value, "fim")
print("ok")
