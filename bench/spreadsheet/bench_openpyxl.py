#!/usr/bin/python3
"""The peer of spreadsheet_bench: openpyxl writes and reads the same workbook.
Arguments: path, rows, numeric columns, text rows, text columns. Prints the wall and processor
times of writing and reading, and what was read."""
import sys
import time

import openpyxl

path, rows, cols, trows, tcols = sys.argv[1], *map(int, sys.argv[2:6])

t0 = time.perf_counter()
p0 = time.process_time()
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Numeros"
for r in range(1, rows + 1):
    ws.append([r * 1.5 + c / 7.0 for c in range(1, cols + 1)])
ts = wb.create_sheet("Textos")
for r in range(1, trows + 1):
    ts.append([f"texto {r} {c}" for c in range(1, tcols + 1)])
wb.save(path)
t1 = time.perf_counter()
p1 = time.process_time()

wb = openpyxl.load_workbook(path, read_only=True)
total = 0.0
length = 0
for row in wb["Numeros"].iter_rows(values_only=True):
    total += sum(row)
for row in wb["Textos"].iter_rows(values_only=True):
    length += sum(len(v) for v in row)
wb.close()
t2 = time.perf_counter()
p2 = time.process_time()
print(f"write {t1 - t0:.3f} read {t2 - t1:.3f} cpu-write {p1 - p0:.3f} cpu-read {p2 - p1:.3f} sum {total!r} chars {length}")
