#!/usr/bin/python3
"""Writes, with openpyxl, the workbook that the engine tests read back (argument: the path), and
with a second path one whose dates count from 1904."""
import datetime
import sys

import openpyxl
from openpyxl.styles import Font, PatternFill

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Dados"
ws.append(["Nome", "Valor", "Área", "Data"])
ws.append([42, 2.5, "Sala térrea", datetime.date(2021, 3, 5)])
ws.append([-7, 1e-3, None, datetime.datetime(1999, 12, 31, 23, 30, 0)])
ws["A2"].font = Font(name="Arial", size=14, bold=True, color="FF0000")
ws["B2"].fill = PatternFill("solid", fgColor="00FF00")
ws["B2"].number_format = "0.00"
ws["E5"] = "=SUM(A2:A3)"
ws.merge_cells("A7:C8")
ws["A7"] = "bloco"
ws.column_dimensions["C"].width = 30
ws.row_dimensions[7].height = 40
other = wb.create_sheet("Outra")
other["B2"] = "fim"
wb.save(sys.argv[1])

if len(sys.argv) > 2:
    mac = openpyxl.Workbook()
    mac.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    mac.active["A1"] = datetime.date(2021, 3, 5)
    mac.save(sys.argv[2])
