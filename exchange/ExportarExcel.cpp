/*
 * Fills a workbook opened from a template with the records of one property type, a row per record,
 * each joined by the linked rows its columns point to. Exportar drives it: it loads the lookup
 * tables, opens the template, creates the styles and has writeRecords go through the ids, with
 * writeCell turning each database value into a cell according to its kind. Photos met on the way
 * are only noted in Impl::fotos; they are copied after the last row, then the workbook is written,
 * and only then are the copies committed. A stop or a failure leaves through an exception, and a
 * common tail undoes the photo work.
 */
#include "ExportarExcel.h"
#include "ExportarExcelModelo.h"

#include "LayoutExportacao.h"
#include "Tabelas.h"

#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"
#include "framework/ProgramFolder.h"
#include "framework/ProgressDialog.h"
#include "platform/database/Connection.h"
#include "platform/database/Types.h"
#include "platform/database/WriteRefusal.h"
#include "platform/files/Reason.h"
#include "platform/threads/Stop.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <stdexcept>

namespace {

// Stands in for a lookup id that has no row in its table; a NULL id doesn't get this text, as its
// cell stays empty.
const QString kNaoInformado = QStringLiteral("Não informado");

// Carries a stop request out of the nested writing up to Exportar. It is also a std::exception, so
// its handler has to come before the general one.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

std::string utf8(const QString& s)
{
    return s.toStdString();
}

} // namespace

// The state of a single export, made anew by each Exportar call, so lookups, cell kinds and noted
// photos don't carry over to the next. It holds the company data by reference, which must outlive
// it.
struct CExportarExcel::Impl {
    const DadosEmpresa& empresa;
    // The photo folder, and the photos named so far: stored name -> file in that folder.
    QString pastaFotos;
    QString subpasta; // the photos' folder beside the workbook, by its name
    // Keyed by stored name, so a photo that several records name is copied once.
    std::map<QString, QString> fotos;
    sql::Connection conn;
    SpreadsheetWorkbookPtr wb;
    // sheet2 takes the record count, sheet3 the company data and sheet the records; sheet is set
    // only when the type has a layout.
    SpreadsheetWorksheetPtr sheet2, sheet3, sheet;
    SpreadsheetStylePtr plain, date, count, company;
    // One id-to-text map per lookup, at the same index that LookupOf and a cell's lookup number
    // use.
    std::array<QHash<qint64, QString>, exchange::LkCount> lookups;

    explicit Impl(const DadosEmpresa& e) : empresa(e) {}

    // Reads each lookup table whole before any record is written, so that writeCell finds its
    // texts in memory instead of running a query per cell.
    void loadLookups()
    {
        for (int l = 0; l < exchange::LkCount; ++l) {
            const exchange::LookupSource& src = exchange::LookupOf(l);
            // Table and field names can't be bound as parameters, so they go into the text as
            // quoted identifiers.
            sql::Statement st = conn.prepare(QStringLiteral("SELECT \"Id\", \"%1\" FROM \"%2\"")
                                                 .arg(QLatin1String(src.field), QLatin1String(src.table)));
            while (st.step())
                if (!st.isNull(0))
                    lookups[std::size_t(l)].insert(st.columnInt(0), st.columnText(1));
        }
    }

    // Creates the styles through the first sheet, though they are applied for cells on the others.
    void createStyles(ISpreadsheetWorksheet& sheet1)
    {
        // With full unset, only the font family is set; name, size and colour are left as the new
        // style has them.
        auto font = [](const SpreadsheetStylePtr& s, bool full) {
            auto f = s->Font();
            if (full) {
                f->SetName("Calibri");
                f->SetSize(11);
                f->SetColor(0);
            }
            f->SetFamily(2);
        };
        plain = sheet1.CreateStyle();
        font(plain, true);
        plain->SetHorizontalAlignment(HAlignLeft);
        plain->SetVerticalAlignment(VAlignCenter);
        date = sheet1.CreateStyle();
        font(date, true);
        // Shows the day alone, although writeCell stores the time of day in the cell as well.
        date->SetNumberFormat("dd/mm/yyyy");
        date->SetHorizontalAlignment(HAlignCenter);
        date->SetVerticalAlignment(VAlignCenter);
        date->SetWrap(false);
        count = sheet1.CreateStyle();
        font(count, false);
        count->SetNumberFormat("#,##0");
        count->SetHorizontalAlignment(HAlignRight);
        count->SetVerticalAlignment(VAlignCenter);
        count->SetWrap(false);
        // Three equal bytes, hence a light grey whichever end the red is read from.
        count->SetPattern(PatternSolid, 0xC0C0C0);
        count->SetOption(0);
        company = sheet1.CreateStyle();
        font(company, false);
        company->SetWrap(false);
        company->SetPattern(PatternSolid, 0xC0C0C0);
        company->SetOption(0);
    }

    // n is the number of ids asked for, not of records found. The type is the row on the count
    // sheet: type 3 puts its count in row 3, column 2. Plain is applied last because the record
    // cells that follow expect it.
    void gravarCabecalho(int tpImovel, int n)
    {
        count->Apply();
        sheet2->PutInteger(tpImovel, 2, n);
        plain->Apply();
        company->Apply();
        sheet3->PutText(1, 2, utf8(empresa.m_strRazaoSocial));
        sheet3->PutText(2, 2, utf8(empresa.m_strCNPJ));
        sheet3->PutText(3, 2, utf8(empresa.m_strCREA));
        sheet3->PutInteger(4, 2, empresa.m_nMes);
        sheet3->PutInteger(5, 2, empresa.m_nAno);
        plain->Apply();
    }

    // The row of a table by its Id; empty when there is none.
    static std::vector<QVariant> fetch(sql::Statement& st, qint64 id)
    {
        std::vector<QVariant> row;
        // The same statement serves every record, so it is reset before the new id is bound and
        // again after reading, which leaves no read open between records.
        st.reset();
        st.bindInt(1, id);
        if (st.step()) {
            row.reserve(std::size_t(st.columnCount()));
            // Values keep the order of the SELECT list; the column with ordinal 1 ends up at index
            // 0.
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.value(c));
        }
        st.reset();
        return row;
    }

    // The kinds of a list of cells, resolved once per export.
    std::unordered_map<const void*, std::vector<exchange::Cell>> kinds;
    // The cache key is the address of the cell list, so a list must stay in place during the
    // export and belong to a single table. The result runs parallel to the list, kind c for cell
    // c. The reference remains valid when further lists are added, since an unordered_map doesn't
    // move its elements.
    const std::vector<exchange::Cell>& kindsOf(const char* table, const std::vector<exchange::ExportCell>& cells)
    {
        auto it = kinds.find(&cells);
        if (it == kinds.end()) {
            std::vector<exchange::Cell> k;
            for (const exchange::ExportCell& c : cells)
                k.push_back(exchange::ResolveKind(QString::fromLatin1(table), c));
            it = kinds.emplace(&cells, std::move(k)).first;
        }
        return it->second;
    }

    // Writes one value at an absolute row and column. Callers have the plain style applied
    // beforehand, and it is in force again on return.
    void writeCell(exchange::Cell kind, const exchange::ExportCell& cell, int row, int col,
                   const std::vector<QVariant>& values)
    {
        // Ordinals count from 1. An ordinal of 0 would turn into a huge index and fail the range
        // test below, leaving the cell empty.
        const std::size_t i = std::size_t(cell.ordinal - 1);
        if (i >= values.size() || values[i].isNull())
            return; // a NULL column leaves its cell empty
        const QVariant& v = values[i];
        switch (kind) {
        case exchange::Cell::Auto:
        case exchange::Cell::Int:
            sheet->PutInteger(row, col, std::int32_t(v.toLongLong()));
            break;
        case exchange::Cell::Real:
        case exchange::Cell::IntAsReal:
            sheet->PutReal(row, col, v.toDouble());
            break;
        // Any non-zero value becomes 1, whereas StoredFlag keeps the number: a stored -1 is
        // written as 1 here and as -1 there.
        case exchange::Cell::Flag:
            sheet->PutInteger(row, col, v.toLongLong() != 0 ? 1 : 0);
            break;
        case exchange::Cell::StoredFlag:
            sheet->PutInteger(row, col, std::int32_t(v.toLongLong()));
            break;
        case exchange::Cell::Text:
            sheet->PutText(row, col, utf8(v.toString()));
            break;
        case exchange::Cell::Photo: {
            // A photo that is in the photo folder goes beside the workbook, and the cell names it
            // from there; one that is not keeps its stored name (the import then reports it).
            const QString name = v.toString();
            if (name.isEmpty())
                return;
            // Looked at aside: a photo folder on a share that stops answering holds that thread, and
            // the export's stop gives the look up (the export then ends at its next step).
            const auto achada = std::make_shared<QString>();
            // The thread may outlive this call, so it gets its own copies of folder and name and
            // shares ownership of the result.
            const bool olhada = thr::waitAside([pasta = pastaFotos, name, achada](const std::function<bool()>&) {
                const QString path = PhotoPathInFolder(pasta, name);
                if (!path.isEmpty() && QFileInfo(path).isFile())
                    *achada = path;
            });
            // The result is read only if the look finished; after an abandoned one the thread
            // could still be writing to it.
            const QString source = olhada ? *achada : QString();
            if (source.isEmpty()) {
                sheet->PutText(row, col, utf8(name));
                break;
            }
            // Only noted here; Exportar copies the photos once all rows are written. A name
            // already noted keeps its first source.
            fotos.emplace(name, source);
            // The path is relative to the workbook, such as "lote_fotos/a.jpg" for a target
            // "lote.xlsx".
            sheet->PutText(row, col, utf8(subpasta + u'/' + name));
            break;
        }
        case exchange::Cell::Lookup: {
            const auto& map = lookups[std::size_t(cell.lookup)];
            const auto it = map.constFind(v.toLongLong());
            sheet->PutText(row, col, utf8(it == map.constEnd() ? kNaoInformado : *it));
            break;
        }
        case exchange::Cell::Date: {
            // Text that doesn't parse as a date leaves the cell empty, and returns before the
            // style is changed.
            const QDateTime dt = sql::fromDbDateTime(v.toString());
            if (!dt.isValid())
                return;
            date->Apply();
            sheet->PutDateTime(row, col, dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                               dt.time().minute(), dt.time().second());
            // Without this the cells after a date would carry its format and centring.
            plain->Apply();
            break;
        }
        }
    }

    // The columns of a block are relative: with first = 29, a cell whose col is 2 lands in column
    // 31. A type's own cells hold absolute columns and so bypass this method.
    void writeBlock(const exchange::LinkedBlock& block, int row, int first, const std::vector<QVariant>& values)
    {
        plain->Apply();
        const auto& k = kindsOf(block.table, block.cells);
        for (std::size_t c = 0; c < block.cells.size(); ++c)
            writeCell(k[c], block.cells[c], row, first + block.cells[c].col, values);
    }

    // Prepares the six queries once and runs them again for each id. Rows follow the order of ids,
    // and a stop is noticed only between records or during a photo look, and only when there is a
    // progress reporter.
    void writeRecords(const exchange::TypeLayout& layout, const std::vector<int>& ids, fw::ProgressReporter* progress)
    {
        const QString table = QString::fromLatin1(layout.table);
        // Layout ordinals count positions in ColumnList, so the select must use that list in its
        // order.
        auto select = [this](const QString& t) {
            return conn.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"Id\" = ?").arg(exchange::ColumnList(t), t));
        };
        sql::Statement stProp = select(table);
        sql::Statement stEnd = select(QStringLiteral("TabAux_Endereco"));
        sql::Statement stEvt = select(QStringLiteral("TabAux_Evento"));
        sql::Statement stCond = select(QStringLiteral("TabAux_Condominio"));
        sql::Statement stVist = select(QStringLiteral("TabAux_Vistoria"));
        sql::Statement stLaudo = select(QStringLiteral("TabAux_Laudo_Avaliacao"));

        const int n = int(ids.size());
        gravarCabecalho(layout.tpImovel, n);
        if (progress) {
            progress->setRange(0, n);
            progress->setText(QString::fromUtf8(layout.textoTotal).arg(n));
        }
        for (int i = 1; i <= n; ++i) {
            if (progress) {
                // Thrown rather than returned, so that Exportar can't go on to write a half-filled
                // workbook.
                if (progress->stopRequested())
                    throw Stopped();
                progress->setValue(i);
            }
            const int id = ids[std::size_t(i - 1)];
            const std::vector<QVariant> rec = fetch(stProp, id);
            if (rec.empty())
                continue; // row i + 5 stays empty; the rows after it keep their places
            // Counting starts at 1, so the first id goes to row 6 and the third to row 8.
            const int r = i + 5;
            plain->Apply();
            sheet->PutInteger(r, 1, id);
            const auto& k = kindsOf(layout.table, layout.own);
            for (std::size_t c = 0; c < layout.own.size(); ++c)
                writeCell(k[c], layout.own[c], r, layout.own[c].col, rec);
            // Reads the Id of a linked row from the record. NULL becomes 0, for which fetch
            // normally finds no row and the block stays empty. The index isn't checked, so the
            // layout's ordinals must lie within the column list.
            auto link = [&rec](int ordinal) -> qint64 {
                const QVariant& v = rec[std::size_t(ordinal - 1)];
                return v.isNull() ? 0 : v.toLongLong();
            };
            // Address, event and condominium have the same link ordinals and starting columns in
            // every type; for the inspection and the report both come from the layout.
            if (auto row = fetch(stEnd, link(2)); !row.empty())
                writeBlock(exchange::BlocoEndereco(), r, 1, row);
            if (auto row = fetch(stEvt, link(3)); !row.empty())
                writeBlock(exchange::BlocoEvento(), r, 29, row);
            if (auto row = fetch(stCond, link(4)); !row.empty())
                writeBlock(exchange::BlocoCondominio(), r, 38, row);
            if (auto row = fetch(stVist, link(layout.ordVistoria)); !row.empty())
                writeBlock(exchange::BlocoVistoria(), r, layout.colVistoria, row);
            // Written also without a service order: the import would otherwise make a report of
            // defaults in its place.
            if (auto row = fetch(stLaudo, link(layout.ordLaudo)); !row.empty())
                writeBlock(exchange::BlocoLaudo(), r, layout.colLaudo, row);
        }
    }
};

// A null engine is accepted here and reported by Exportar as an error.
CExportarExcel::CExportarExcel(SpreadsheetEnginePtr engine, const DadosEmpresa& empresa, bool formatoProprio,
                               QString photoFolder)
    : m_engine(std::move(engine)), m_empresa(empresa), m_bFormatoProprio(formatoProprio),
      m_strPastaFotos(std::move(photoFolder))
{
}

CExportarExcel::~CExportarExcel() = default;

// The flag chooses only the template; the writing is the same for both, so both need the same
// order of sheets and the same columns.
QString CExportarExcel::Template(bool formatoProprio)
{
    return fw::ProgramPath(formatoProprio ? QStringLiteral("form/BD_QUORAL.xlsx") : QStringLiteral("form/BD_FIDORA.xlsx"));
}

// Gives a folder name without a path, used for the folder on disk as well as in the photo cells,
// so the two agree. Only the last suffix is dropped: "lote.a.xlsx" gives "lote.a_fotos".
QString CExportarExcel::PastaFotos(const QString& target)
{
    return QFileInfo(target).completeBaseName() + QStringLiteral("_fotos");
}

// Returns true only once the workbook is written and the photos are committed. On false, m_erro
// holds the error, m_motivo a more precise reason where one is known, and m_erroModelo is set if
// the template couldn't be opened. For a type without a layout no database is opened and no
// records are written, but the workbook still is.
bool CExportarExcel::Exportar(const QString& target, int tpImovel, const std::vector<int>& ids,
                              const QString& connectionString, fw::ProgressReporter* progress)
{
    m_erro.clear();
    m_erroModelo.clear();
    m_motivo.clear();
    Impl impl(m_empresa);
    impl.pastaFotos = m_strPastaFotos;
    impl.subpasta = PastaFotos(target);
    // The photos go in before the workbook is written and go again when it is not.
    PhotoStaging fotos;
    const QDir pasta(QFileInfo(target).absoluteDir().filePath(impl.subpasta));
    // Set only when this export made the folder, so that one already there is not removed on
    // failure.
    bool pastaCriada = false;
    try {
        if (!m_engine)
            throw std::runtime_error("no spreadsheet engine");
        const exchange::TypeLayout* layout = exchange::LayoutOf(tpImovel);
        if (layout) {
            impl.conn.Open(connectionString);
            impl.loadLookups();
        }
        if (progress && layout)
            progress->setText(QString::fromUtf8(layout->textoInicio));
        try {
            impl.wb = m_engine->Open(utf8(Template(m_bFormatoProprio)), utf8(target));
        } catch (const SpreadsheetError& e) {
            // Kept apart from m_erro so that a template that won't open can be told from a later
            // spreadsheet error.
            m_erroModelo = QString::fromUtf8(e.what());
            throw;
        }
        impl.wb->SetOption(5);
        SpreadsheetWorksheetPtr sheet1 = impl.wb->Worksheet(1);
        impl.sheet2 = impl.wb->Worksheet(2);
        impl.sheet3 = impl.wb->Worksheet(3);
        impl.createStyles(*sheet1);
        if (layout) {
            // The record sheets come after the three fixed ones: type 1 is on sheet 4.
            impl.sheet = impl.wb->Worksheet(tpImovel + 3);
            impl.writeRecords(*layout, ids, progress);
        }
        // The photos and the workbook's writing are the export's last steps: a stop meanwhile
        // leaves the target as it was and takes back the photos copied.
        const auto stopped = [progress] { return progress && progress->stopRequested(); };
        if (!impl.fotos.empty()) {
            // Only the photos' own folder is made: a workbook folder that is missing fails below.
            // Made aside, as every step on the target's folder: a share that stops answering holds
            // that thread, not the export; a folder made after a stop is taken away again.
            enum { Existia, Criada, Falhou };
            // Shared with the thread, which may finish after the export has given up waiting and
            // gone.
            const auto pastaFeita = std::make_shared<int>(Existia);
            const auto erroPasta = std::make_shared<int>(0);
            if (!thr::waitAside(
                    [dir = QFileInfo(target).absolutePath(), sub = impl.subpasta, pastaFeita,
                     erroPasta](const std::function<bool()>& keep) {
                        const QDir d(dir);
                        if (d.exists(sub))
                            return;
                        // Cleared so that an old code isn't taken for this failure's; if mkdir
                        // leaves it at 0, the message falls back to EIO.
                        errno = 0;
                        if (!d.mkdir(sub)) {
                            *erroPasta = errno;
                            *pastaFeita = Falhou;
                            return;
                        }
                        // Tells whether the export is still waiting. If not, nobody would read the
                        // result, so the thread removes the folder itself.
                        if (keep())
                            *pastaFeita = Criada;
                        else
                            d.rmdir(sub);
                    },
                    std::chrono::milliseconds::max(), stopped))
                throw Stopped();
            if (*pastaFeita == Falhou) {
                m_motivo = QStringLiteral("a pasta \"%1\" não pôde ser criada: %2")
                               .arg(QDir::toNativeSeparators(pasta.path()),
                                    QString::fromStdString(files::reasonOf(*erroPasta ? *erroPasta : EIO)));
                throw std::runtime_error("cannot create " + utf8(pasta.path()));
            }
            pastaCriada = *pastaFeita == Criada;
        }
        for (const auto& [name, source] : impl.fotos) {
            // Asked before each photo, so a stop doesn't begin another copy.
            if (stopped())
                throw Stopped();
            if (!fotos.Place(source, pasta.filePath(name), false, stopped)) {
                // Place also returns false when it was stopped, so the question is asked again to
                // tell a stop from a copy that failed.
                if (stopped())
                    throw Stopped();
                m_motivo = QStringLiteral("a foto \"%1\" não pôde ser copiada para \"%2\": %3")
                               .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(pasta.path()),
                                    QString::fromStdString(files::reasonOf(fotos.LastError())));
                throw std::runtime_error("cannot copy the photo " + utf8(source));
            }
        }
        // Last chance to stop before the workbook is written to the target.
        if (stopped())
            throw Stopped();
        FecharGravando(*impl.wb, m_motivo);
        // Must follow the writing: if that throws, the photos are still uncommitted and the
        // rollback below can take them back.
        fotos.Commit();
        return true;
    } catch (const Stopped&) {
        m_erro = QStringLiteral("interrompida");
    } catch (const sql::Error& e) {
        // The database's own reason (a file another user left beside it, a disk fault), not the
        // generic "check the location" of an export that could not write its workbook.
        m_erro = e.description();
        // A reason already recorded is more specific and is kept.
        if (m_motivo.isEmpty())
            m_motivo = sql::readFailureReason(e);
    } catch (const std::exception& e) {
        m_erro = QString::fromUtf8(e.what());
    }
    // Reached by every handled failure and stop, but not by success, which has returned above.
    fotos.Rollback();
    // The folder goes once the photo steps left behind have undone themselves (only when empty).
    if (pastaCriada)
        fotos.WhenSettled([p = pasta.path()] { QDir().rmdir(p); });
    return false;
}
