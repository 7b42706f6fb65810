#!/usr/bin/python3
"""Reads with openpyxl a workbook that the engine wrote (argument: the path) and checks what the
engine test put into it. Exits with a message on the first difference."""
import datetime
import math
import sys

import openpyxl


def expect(what, got, want):
    if isinstance(want, float) and isinstance(got, (int, float)):
        ok = math.isclose(got, want, rel_tol=1e-15, abs_tol=0)
    else:
        ok = got == want
    if not ok:
        sys.exit(f"{what}: got {got!r}, expected {want!r}")


wb = openpyxl.load_workbook(sys.argv[1])
expect("sheet order", wb.sheetnames, ["Valores", "Relatório"])
ws = wb["Valores"]
expect("text", ws["A1"].value, "Área útil")
expect("integer", ws["B1"].value, 42)
expect("integer type", type(ws["B1"].value), int)
expect("real", ws["C1"].value, 0.1 + 0.2)
expect("negative", ws["D1"].value, -123456.789)
expect("not finite", ws["E1"].value, "NaN")
expect("formula", ws["F1"].value, "=$B$1*2")
expect("formula sum", ws["G1"].value, "=SUM(B1:C1)")
expect("date", ws["H1"].value, datetime.datetime(2021, 3, 5))
expect("date is date", ws["H1"].is_date, True)
expect("long text", ws["A2"].value, "x" * 5000)

# Styles: the current style rule carries one style to the other sheet.
a1 = ws["A1"]
expect("font name", a1.font.name, "Calibri")
expect("font size", a1.font.sz, 14.0)
expect("bold", a1.font.b, True)
expect("italic", a1.font.i, True)
expect("underline", a1.font.u, "single")
expect("font colour", a1.font.color.rgb[-6:], "3F3F76")
expect("fill", a1.fill.fgColor.rgb[-6:], "FFCC99")
expect("fill kind", a1.fill.fill_type, "solid")
expect("top border", a1.border.top.style, "thin")
expect("right border", a1.border.right.style, None)
expect("border colour", a1.border.top.color.rgb[-6:], "7F7F7F")
expect("horizontal", a1.alignment.horizontal, "center")
expect("vertical", a1.alignment.vertical, "center")
expect("wrap", a1.alignment.wrap_text, True)
expect("number format", ws["C1"].number_format, "###,###,###0.00")

rep = wb["Relatório"]
expect("style on other sheet", rep["B2"].font.b, True)
expect("style on other sheet, fill", rep["B2"].fill.fgColor.rgb[-6:], "FFCC99")
expect("merges", sorted(str(r) for r in rep.merged_cells.ranges), ["B15:C15", "D3:F3"])
expect("merged text", rep["D3"].value, "Grau")
# The file stores the width in characters plus the cell padding (22 shows as 22.71).
expect("width", int(rep.column_dimensions["C"].width), 22)
expect("height", rep.row_dimensions[9].height, 76)
expect("percent", rep["D9"].number_format, "0%")
expect("percent value", rep["D9"].value, 0.1)

charts = ws._charts
expect("one chart", len(charts), 1)
chart = charts[0]
expect("chart kind", type(chart).__name__, "ScatterChart")
expect("no legend", chart.legend, None)
expect("series", len(chart.series), 1)
s = chart.series[0]
expect("x values", s.xVal.numRef.f, "Valores!$D$4:$D$12")
expect("y values", s.yVal.numRef.f, "Valores!$G$4:$G$12")
t = s.trendline
expect("trend kind", t.trendlineType, "linear")
expect("equation shown", t.dispEq, True)
expect("R2 shown", t.dispRSqr, True)
expect("x minimum", chart.x_axis.scaling.min, 0.5)
expect("x maximum", chart.x_axis.scaling.max, 2.5)

# Chart and plot area borders and fills are not kept by openpyxl's reader: look at the part itself.
import re
import zipfile

xml = zipfile.ZipFile(sys.argv[1]).read("xl/charts/chart1.xml").decode()
plot = re.search(r"<c:plotArea>.*</c:plotArea>", xml, re.S).group(0)
space = xml[xml.index("</c:chart>"):]
expect("plot area fill", '<a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln' in plot, True)
expect("chart area fill and border", re.search(
    r'<c:spPr><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln w="\d+"><a:solidFill>'
    r'<a:srgbClr val="808080"/>', space) is not None, True)
expect("no legend", "<c:legend>" in xml, False)
print("chart parts ok")
