// exchangeforms <engine library> <folder>: writes the exchange templates into the folder.

#include "exchange/ExportarExcelModelo.h"
#include "exchange/LayoutExportacao.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <cstdio>
#include <string>

namespace {

// toStdString encodes as UTF-8, so accented titles and column names keep their letters.
std::string s(const QString& q)
{
    return q.toStdString();
}

void title(ISpreadsheetWorkbook& wb, ISpreadsheetWorksheet& sheet)
{
    (void)wb;
    auto st = sheet.CreateStyle();
    st->Font()->SetBold(true);
    st->SetPattern(PatternSolid, 0xD9E1F2);
    st->Apply();
}

void plain(ISpreadsheetWorksheet& sheet)
{
    auto st = sheet.CreateStyle();
    st->Apply();
}

// Sheets are addressed by their place in NomesPlanilhas(): 0 holds the version, 1 the list of
// types, 2 the company and 3 to 12 the types, so that list must have at least thirteen names in
// this order. The flag own changes just two texts, the software name and the suffix of the type
// titles.
void writeProperty(ISpreadsheetEngine& engine, const std::string& path, bool own)
{
    auto wb = engine.Create(path);
    wb->SetOption(5);
    const auto& names = exchange::NomesPlanilhas();
    std::vector<SpreadsheetWorksheetPtr> sheets;
    for (const QString& n : names)
        sheets.push_back(wb->AddWorksheet(s(n)));

    auto& versao = *sheets[0];
    title(*wb, versao);
    versao.PutText(1, 1, "Versão");
    versao.PutText(3, 1, "Software");
    plain(versao);
    // Columns 2 to 5 of row 1 receive 1, 0, 0, 1.
    for (int c = 0; c < 4; ++c)
        versao.PutInteger(1, 2 + c, c == 0 || c == 3 ? 1 : 0);
    versao.PutText(3, 2, own ? "Quoral" : "Fidora");

    auto& header = *sheets[1];
    title(*wb, header);
    for (int tp = 1; tp <= 10; ++tp)
        header.PutText(tp, 1, exchange::LayoutOf(tp)->sheetTitle);
    auto& empresa = *sheets[2];
    const char* const campos[] = {"Razão social", "Nome fantasia", "CREA", "Mês", "Ano"};
    for (int r = 0; r < 5; ++r)
        empresa.PutText(r + 1, 1, campos[r]);
    header.Columns("A:A")->SetWidth(22);
    empresa.Columns("A:A")->SetWidth(18);
    empresa.Columns("B:B")->SetWidth(40);

    for (int tp = 1; tp <= 10; ++tp) {
        const exchange::TypeLayout& layout = *exchange::LayoutOf(tp);
        // Type 1 goes to sheet 3 and type 10 to sheet 12, after the three general sheets.
        auto& sheet = *sheets[std::size_t(tp + 2)];
        title(*wb, sheet);
        sheet.PutText(1, 1, std::string(layout.sheetTitle) + (own ? " - formato Quoral" : " - formato Fidora"));
        sheet.PutText(3, 1, "Imóvel");
        sheet.PutText(5, 1, "Id");
        const QString table = QString::fromLatin1(layout.table);
        for (const auto& cell : layout.own)
            sheet.PutText(5, cell.col, s(exchange::ColumnName(table, cell.ordinal)));
        // Inside a block the column numbers are offsets: with first 29, a cell whose col is 2
        // lands in column 31. The block title stands in row 3 above the first listed cell, so a
        // block must have at least one cell.
        auto block = [&sheet](const exchange::LinkedBlock& b, int first) {
            sheet.PutText(3, first + b.cells.front().col, b.title);
            const QString t = QString::fromLatin1(b.table);
            for (const auto& cell : b.cells) {
                QString name = exchange::ColumnName(t, cell.ordinal);
                // A negative lookup marks a plain column; otherwise the looked-up field follows
                // the name in parentheses.
                if (cell.lookup >= 0)
                    name += QStringLiteral(" (") + QString::fromLatin1(exchange::LookupOf(cell.lookup).field) + u')';
                sheet.PutText(5, first + cell.col, s(name));
            }
        };
        // The first three blocks start at the same column for every type; the last two depend on
        // the type's layout.
        block(exchange::BlocoEndereco(), 1);
        block(exchange::BlocoEvento(), 29);
        block(exchange::BlocoCondominio(), 38);
        block(exchange::BlocoVistoria(), layout.colVistoria);
        block(exchange::BlocoLaudo(), layout.colLaudo);
        sheet.PutText(3, 64, "Dados do imóvel");
        plain(sheet);
    }
    wb->Close();
}

void writeModel(ISpreadsheetEngine& engine, const std::string& folder, int tp)
{
    auto wb = engine.Create(folder + "/" + s(CExportarExcelModelo::NomeTemplate(tp)));
    wb->SetOption(5);
    auto sheet = wb->AddWorksheet("Consulta");
    title(*wb, *sheet);
    const QStringList titles = CExportarExcelModelo::Titulos(tp);
    // The order of Titulos() becomes the order of the columns, shifted by one because sheet
    // columns count from 1.
    for (int c = 0; c < titles.size(); ++c)
        sheet->PutText(1, c + 1, s(titles[c]));
    wb->Close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: exchangeforms <engine library> <folder>\n");
        return 2;
    }
    SpreadsheetLibrary lib;
    if (!lib.Load(argv[1])) {
        std::fprintf(stderr, "exchangeforms: %s\n", lib.Error().c_str());
        return 1;
    }
    // Declared after lib, so it is destroyed first, while lib still exists.
    SpreadsheetEnginePtr engine = lib.CreateEngine();
    const std::string folder = argv[2];
    try {
        // An exception stops the run at the failing workbook with status 1; workbooks closed
        // before it stay in the folder.
        writeProperty(*engine, folder + "/BD_QUORAL.xlsx", true);
        writeProperty(*engine, folder + "/BD_FIDORA.xlsx", false);
        for (int tp = 1; tp <= 10; ++tp)
            writeModel(*engine, folder, tp);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exchangeforms: %s\n", e.what());
        return 1;
    }
    return 0;
}
