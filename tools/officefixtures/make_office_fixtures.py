#!/usr/bin/python3
"""Makes the workbooks of the engine's office-suite tests with the office suite itself.

    make_office_fixtures.py [folder]

The folder (tests/fixtures/spreadsheet/office by default) holds the hand-made sources:
    celulas.fods, grafico.fods   flat OpenDocument spreadsheets, written by hand
    relatorio.xlsx               a model report workbook as the program writes it
The script writes beside them, with `soffice --headless --convert-to`:
    celulas.ods, celulas.xlsx, celulas.xls, grafico.ods, grafico.xlsx, grafico.xls, relatorio.xls
and, for each of those workbooks and for relatorio.xlsx, <workbook>.txt with what the office suite
shows of it:
    line 1       the office suite's version
    sheet<TAB>N  starts each sheet, in the workbook's order
    A1<TAB>shown<TAB>value
                 one line per cell that is not empty: the text that the cell's format shows, and
                 the cell's text without its format (numbers in full, dates and times in the
                 suite's standard notation), as the suite exports each sheet to CSV; a backslash,
                 a tab and a line feed in them are written \\, \t and \n.

Only this script needs the office suite (Debian's libreoffice-calc-nogui); the tests read what it
wrote. The suite runs with a profile of its own and the English (United States) locale, so that the
texts do not depend on the machine it runs on.
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

SOURCES = ["celulas.fods", "grafico.fods"]
FORMATS = ["ods", "xlsx", "xls"]
REPORT = "relatorio.xlsx"

# CSV filter options: comma, double quote, UTF-8, from row 1, formulas' results, texts as shown
# (or not), every sheet to a file of its own.
SHOWN = "44,34,76,1,,1033,false,true,true,false,false,-1"
VALUE = "44,34,76,1,,1033,false,true,false,false,false,-1"


class Suite:
    def __init__(self, work):
        self.profile = os.path.join(work, "profile")
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", LANGUAGE="en_US")

    def convert(self, source, target, outdir):
        os.makedirs(outdir, exist_ok=True)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + self.profile, "--headless",
                        "--convert-to", target, "--outdir", outdir, source],
                       check=True, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def version(self):
        out = subprocess.run(["soffice", "--version"], check=True, env=self.env, capture_output=True, text=True)
        return out.stdout.strip()


def column_letters(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(ord("A") + r) + s
    return s


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def sheet_names(suite, workbook, work):
    """The sheets in the workbook's order, from the suite's flat OpenDocument of it."""
    out = os.path.join(work, "order")
    shutil.rmtree(out, ignore_errors=True)
    suite.convert(workbook, "fods", out)
    base = os.path.splitext(os.path.basename(workbook))[0]
    ns = {"office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
          "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0"}
    root = ElementTree.parse(os.path.join(out, base + ".fods")).getroot()
    # The sheets only: charts hold tables of their own.
    tables = root.findall("office:body/office:spreadsheet/table:table", ns)
    return [t.get("{%s}name" % ns["table"]) for t in tables]


def exported(suite, workbook, options, work):
    """Each sheet's cells as the suite exports them: {sheet: rows of texts}."""
    out = os.path.join(work, "csv")
    shutil.rmtree(out, ignore_errors=True)
    suite.convert(workbook, "csv:Text - txt - csv (StarCalc):" + options, out)
    base = os.path.splitext(os.path.basename(workbook))[0]
    sheets = {}
    for name in os.listdir(out):
        if name.startswith(base + "-") and name.endswith(".csv"):
            with open(os.path.join(out, name), encoding="utf-8", newline="") as f:
                sheets[name[len(base) + 1:-4]] = list(csv.reader(f))
    return sheets


def describe(suite, workbook, work):
    names = sheet_names(suite, workbook, work)
    shown = exported(suite, workbook, SHOWN, work)
    value = exported(suite, workbook, VALUE, work)
    lines = [suite.version()]
    for name in names:
        lines.append("sheet\t" + name)
        rows_shown, rows_value = shown.get(name, []), value.get(name, [])
        for r in range(max(len(rows_shown), len(rows_value))):
            a = rows_shown[r] if r < len(rows_shown) else []
            b = rows_value[r] if r < len(rows_value) else []
            for c in range(max(len(a), len(b))):
                s = a[c] if c < len(a) else ""
                v = b[c] if c < len(b) else ""
                if s or v:
                    lines.append("%s%d\t%s\t%s" % (column_letters(c + 1), r + 1, escape(s), escape(v)))
    with open(workbook + ".txt", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../tests/fixtures/spreadsheet/office")
    folder = os.path.abspath(folder)
    with tempfile.TemporaryDirectory() as work:
        suite = Suite(work)
        made = []
        for source in SOURCES:
            base = os.path.splitext(source)[0]
            for fmt in FORMATS:
                # "MS Excel 97" is the suite's .xls filter, the one its users save with.
                suite.convert(os.path.join(folder, source), fmt + (":MS Excel 97" if fmt == "xls" else ""), folder)
                made.append(os.path.join(folder, base + "." + fmt))
        # The report as the program wrote it, and as the suite saves it again.
        suite.convert(os.path.join(folder, REPORT), "xls:MS Excel 97", folder)
        made += [os.path.join(folder, REPORT), os.path.join(folder, os.path.splitext(REPORT)[0] + ".xls")]
        for workbook in made:
            describe(suite, workbook, work)
            print(os.path.relpath(workbook, folder), os.path.getsize(workbook), "bytes")


if __name__ == "__main__":
    main()
