#!/usr/bin/python3
"""Writes a workbook of one sheet, "Numeros", whose column A holds a number in every row up to the
last (1 048 576 rows), as the office suite writes it: a row style on every row, each number with its
shown text, the package deflated. The numbers are r * 1.5 + 1 / 7 for row r, the same the bench
writes as .xlsx through the engine.

    write_tall_ods.py <path> [rows]
"""
import sys
import zipfile

NS = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
    'office:version="1.3"'
)


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1048576
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?>\n'
                   '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                   'manifest:version="1.3">\n'
                   ' <manifest:file-entry manifest:full-path="/" manifest:version="1.3" '
                   'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>\n'
                   ' <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>\n'
                   ' <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>\n'
                   '</manifest:manifest>\n')
        z.writestr("styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?>\n'
                   f'<office:document-styles {NS}><office:styles>'
                   '<style:default-style style:family="table-cell"><style:paragraph-properties/>'
                   '</style:default-style><style:style style:name="Default" style:family="table-cell"/>'
                   '</office:styles></office:document-styles>')
        with z.open("content.xml", "w", force_zip64=True) as out:
            out.write(('<?xml version="1.0" encoding="UTF-8"?>\n'
                       f'<office:document-content {NS}><office:scripts/><office:automatic-styles>'
                       '<style:style style:name="co1" style:family="table-column">'
                       '<style:table-column-properties fo:break-before="auto" style:column-width="0.889in"/>'
                       '</style:style><style:style style:name="ro1" style:family="table-row">'
                       '<style:table-row-properties style:row-height="0.178in" fo:break-before="auto" '
                       'style:use-optimal-row-height="true"/></style:style>'
                       '<style:style style:name="ta1" style:family="table" style:master-page-name="Default">'
                       '<style:table-properties table:display="true" style:writing-mode="lr-tb"/></style:style>'
                       '</office:automatic-styles><office:body><office:spreadsheet>'
                       '<table:table table:name="Numeros" table:style-name="ta1">'
                       '<table:table-column table:style-name="co1" table:default-cell-style-name="Default"/>'
                       ).encode())
            chunk = []
            for r in range(1, rows + 1):
                v = repr(r * 1.5 + 1 / 7)
                chunk.append(f'<table:table-row table:style-name="ro1"><table:table-cell office:value-type="float" '
                             f'office:value="{v}" calcext:value-type="float"><text:p>{v}</text:p>'
                             '</table:table-cell></table:table-row>')
                if len(chunk) == 65536:
                    out.write("".join(chunk).encode())
                    chunk = []
            out.write("".join(chunk).encode())
            out.write(b'</table:table></office:spreadsheet></office:body></office:document-content>')


if __name__ == "__main__":
    main()
