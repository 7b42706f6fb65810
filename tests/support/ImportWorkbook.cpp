/*
 * Runs the fixture script, reads row 6 of its apartment sheet into memory once, and writes those
 * cells again on each further row until the sheet holds the rows asked for.
 */
#include "ImportWorkbook.h"

#include "exchange/LayoutExportacao.h"

#include <QDir>
#include <QProcess>

#include <algorithm>
#include <string>
#include <vector>

QString LargeImportWorkbook(ISpreadsheetEngine& engine, const QString& folder, int linhas)
{
    if (QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}) != 0)
        return QString();
    const QString path = QDir(folder).filePath("grande.xlsx");
    auto wb = engine.Open((folder + "/firma.xlsx").toStdString(), path.toStdString());
    auto ap = wb->WorksheetByName("Apartamento");
    const int colunas = exchange::LastColumn(*exchange::LayoutOf(1));
    struct Celula {
        int coluna, tipo;
        double numero;
        std::string texto;
    };
    std::vector<Celula> linha;
    std::vector<int> fotos;
    // The block's columns are offsets, so colVistoria is added to get the sheet column the next
    // loop compares.
    for (const exchange::ExportCell& cell : exchange::BlocoVistoria().cells)
        if (cell.read == exchange::Read::Foto)
            fotos.push_back(exchange::LayoutOf(1)->colVistoria + cell.col);
    // Empty cells are skipped here, so the copies never write them.
    for (int c = 1; c <= colunas; ++c)
        if (const int tipo = ap->GetCellKind(6, c); tipo != CellEmpty && std::find(fotos.begin(), fotos.end(), c) == fotos.end())
            linha.push_back({c, tipo, tipo == CellText ? 0.0 : ap->GetReal(6, c), ap->GetText(6, c)});
    // Data starts at row 6 and the fixture fills 6 to 8: linhas = 5 adds rows 9 and 10, while 3 or
    // less adds none.
    for (int r = 9; r < 6 + linhas; ++r)
        for (const Celula& c : linha) {
            if (c.tipo == CellText)
                ap->PutText(r, c.coluna, c.texto);
            else
                ap->PutReal(r, c.coluna, c.numero);
        }
    wb->Close();
    return path;
}
