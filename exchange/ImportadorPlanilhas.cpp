#include "ImportadorPlanilhas.h"

#include "Tabelas.h"

#include "db/LookupHelpers.h"
#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"
#include "framework/Numbers.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/database/Types.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

std::string u8(const QString& s)
{
    return s.toStdString();
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A row that cannot be written: the row is rolled back and logged with the reason.
struct RowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("cancelada") {}
};

} // namespace

int TipoArquivo(const QString& path)
{
    const int dot = path.lastIndexOf(u'.');
    const QString ext = (dot < 0 ? path : path.mid(dot)).toLower();
    if (ext == u".xls")
        return 0;
    if (ext == u".xlsx")
        return 1;
    if (ext == u".ods")
        return 2;
    return 3;
}

QString NomeArquivo(const QString& path)
{
    const int sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return sep < 0 ? path : path.mid(sep + 1);
}

bool VersaoAceita(const QString& software, const QString& versao)
{
    return versao == u"1.0.0.1" && (software == u"Quoral" || software == u"DORAR" || software == u"ZEZAR");
}

void VerificarPlanilhaImportacao(ISpreadsheetEngine& engine, DadosPlanilhaImportacao& rec)
{
    rec.m_bFormatoProprio = rec.m_bFormatoUnidades = false;
    rec.m_nTotalTabelas = rec.m_nApartamentos = rec.m_nCasas = rec.m_nLotes = 0;
    rec.m_nApartamentosHeader = rec.m_nCasasHeader = rec.m_nLotesHeader = 0;
    rec.m_strEmpresa.clear();
    rec.m_strCNPJ.clear();
    rec.m_strCREA.clear();
    rec.m_strRepresentanteLegal.clear();
    rec.m_strResponsavelTecnico.clear();
    rec.m_strSoftware.clear();
    rec.m_strVersao.clear();
    rec.m_strErro.clear();
    if (rec.m_nTipoArquivo == 3) {
        rec.m_strErro = QStringLiteral("o arquivo não é uma planilha (.xls ou .xlsx)");
        return;
    }
    if (rec.m_nTipoArquivo > 1)
        return;

    SpreadsheetWorkbookPtr wb;
    try {
        wb = engine.Open(u8(rec.m_strCaminho));
        wb->SetOption(5);
        rec.m_nTotalTabelas = wb->WorksheetCount();
    } catch (const std::exception& e) {
        rec.m_strErro = QStringLiteral("não foi possível ler o arquivo como planilha: %1").arg(q(e.what()));
        return;
    }
    bool proprioPossivel = true, unidadesPossivel = true, empresaLida = true;
    auto versao = [&rec](ISpreadsheetWorksheet& s) {
        QStringList parts;
        for (int c = 2; c <= 5; ++c)
            parts << q(s.GetText(1, c));
        rec.m_strVersao = parts.join(u'.');
        rec.m_strSoftware = q(s.GetText(3, 2));
    };
    try {
        auto s = wb->WorksheetByName("Versão");
        versao(*s);
        rec.m_bFormatoProprio = rec.m_strSoftware == u"Quoral";
        unidadesPossivel = false;
    } catch (const std::exception&) {
        proprioPossivel = false;
    }
    try {
        auto s = wb->WorksheetByName("Versao");
        versao(*s);
        rec.m_bFormatoProprio = false;
        rec.m_bFormatoUnidades = true;
    } catch (const std::exception&) {
        unidadesPossivel = false;
    }
    try {
        auto s = wb->WorksheetByName("Header");
        rec.m_nApartamentosHeader = s->GetInteger(1, 2);
        rec.m_nCasasHeader = s->GetInteger(2, 2);
        rec.m_nLotesHeader = s->GetInteger(3, 2);
    } catch (const std::exception&) {
        return;
    }
    try {
        auto s = wb->WorksheetByName("Empresa");
        rec.m_strEmpresa = q(s->GetText(1, 2));
        rec.m_strCNPJ = q(s->GetText(2, 2));
        rec.m_strCREA = q(s->GetText(3, 2));
        s->GetInteger(4, 2);
        s->GetInteger(5, 2);
    } catch (const std::exception&) {
        empresaLida = false;
    }
    // Rows of the first sheet found among the names (its last used row less the five headings).
    auto medir = [&wb](std::initializer_list<const char*> names, int& out) -> int {
        int i = 0;
        for (const char* name : names) {
            try {
                auto s = wb->WorksheetByName(name);
                out = s->Dimensions()->LastRow() - 5;
                return i;
            } catch (const std::exception&) {
            }
            ++i;
        }
        return -1;
    };
    const int ap = medir({"Apartamento", "Uni_Predio"}, rec.m_nApartamentos);
    if (ap == 0)
        unidadesPossivel = false;
    else if (ap == 1)
        proprioPossivel = false;
    medir({"Casa", "Uni_Isolada"}, rec.m_nCasas);
    // The own layout's plots sheet is "Lote"; older workbooks call it "Terreno".
    medir({"Lote", "Terreno", "Uni_Isolada_Sem_Construcao"}, rec.m_nLotes);
    if (empresaLida && proprioPossivel)
        rec.m_bFormatoProprio = true;
    if (empresaLida && unidadesPossivel)
        rec.m_bFormatoUnidades = true;
}

std::vector<DadosPlanilhaImportacao> VerificarPlanilhas(ISpreadsheetEngine& engine, const QStringList& paths)
{
    std::vector<DadosPlanilhaImportacao> out;
    for (const QString& path : paths) {
        DadosPlanilhaImportacao rec;
        rec.m_strCaminho = path;
        rec.m_strNomeArquivo = NomeArquivo(path);
        rec.m_nTipoArquivo = TipoArquivo(path);
        VerificarPlanilhaImportacao(engine, rec);
        rec.m_bImportar = VersaoAceita(rec.m_strSoftware, rec.m_strVersao);
        out.push_back(rec);
    }
    return out;
}

QDateTime ParseDataTexto(const QString& input)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,2})[/.](\d{1,2})[/.](\d{4})|(\d{4})-(\d{1,2})-(\d{1,2}))(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(input);
    if (!m.hasMatch())
        return {};
    const bool iso = !m.captured(4).isEmpty();
    const QDate date(m.captured(iso ? 4 : 3).toInt(), m.captured(iso ? 5 : 2).toInt(), m.captured(iso ? 6 : 1).toInt());
    const QTime time(m.captured(7).isEmpty() ? 0 : m.captured(7).toInt(), m.captured(8).isEmpty() ? 0 : m.captured(8).toInt(),
                     m.captured(9).isEmpty() ? 0 : m.captured(9).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QStringList ListarPlanilhasPasta(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() && info.isDir())
            continue;
        // No link may lead the scan out of the chosen folder.
        if (info.isSymLink())
            continue;
        const int kind = TipoArquivo(info.fileName());
        if (info.fileName().contains(u'.') && kind <= 2)
            out << path;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------

struct CImportadorPlanilhas::Impl {
    CImportadorPlanilhas& owner;
    SpreadsheetEnginePtr engine;
    QString connStr;
    QString photoFolder;
    QChar sep;
    sql::Connection conn;
    std::unique_ptr<sql::Recordset> rsProf, rsEmp;
    std::map<QString, sql::Statement> inserts;
    // Company of the workbook being imported.
    QString empresa, cnpj, crea;
    // Photos copied for the workbook being imported; they go with its rows.
    PhotoStaging* fotos = nullptr;
    QString workbookName, sheetName;
    ResultadoImportacao res;

    Impl(CImportadorPlanilhas& o, SpreadsheetEnginePtr e, QString c, QString p, QChar s)
        : owner(o), engine(std::move(e)), connStr(std::move(c)), photoFolder(std::move(p)), sep(s)
    {
    }

    void log(const QString& line)
    {
        if (owner.onLog)
            owner.onLog(line);
    }

    // --- cell readers -------------------------------------------------------------------------
    static int kind(ISpreadsheetWorksheet& ws, int r, int c) { return ws.GetCellKind(r, c); }
    static int intIfSet(ISpreadsheetWorksheet& ws, int r, int c, int def = 0)
    {
        return kind(ws, r, c) != CellEmpty ? ws.GetInteger(r, c, def) : def;
    }
    double number(ISpreadsheetWorksheet& ws, int r, int c, double def = 0.0)
    {
        switch (kind(ws, r, c)) {
        case CellEmpty:
            return def;
        case CellInteger:
        case CellReal:
        case CellDate:
            return ws.GetReal(r, c, def);
        case CellText:
            return TextToDouble(q(ws.GetText(r, c)), sep);
        default:
            return def;
        }
    }
    static bool flag(ISpreadsheetWorksheet& ws, int r, int c) { return ws.GetInteger(r, c, 0) == 1; }
    static QString text(ISpreadsheetWorksheet& ws, int r, int c, int max)
    {
        return q(ws.GetText(r, c)).left(max);
    }
    QDateTime date(ISpreadsheetWorksheet& ws, int r, int c, bool trim, const char* what)
    {
        QString t = q(ws.GetDateText(r, c));
        if (t.isEmpty()) {
            t = q(ws.GetText(r, c));
            t.replace(u'.', u'/');
            if (trim)
                t = t.trimmed();
        }
        QDateTime dt = ParseDataTexto(t);
        if (!dt.isValid()) {
            dt = QDateTime::currentDateTime();
            dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
            log(QStringLiteral("%1, %2, linha %3: data inválida em %4 (\"%5\"); usada a data atual.")
                    .arg(workbookName, sheetName)
                    .arg(r)
                    .arg(QLatin1String(what), t));
        }
        return dt;
    }

    // --- inserts ------------------------------------------------------------------------------
    // A cleared record of the table: numbers, flags and codes 0, texts empty, dates NULL.
    static std::vector<QVariant> record(const QString& table)
    {
        const auto& cols = exchange::Columns(table);
        std::vector<QVariant> v(cols.size() + 1);
        for (const exchange::DbColumn& c : cols) {
            switch (c.kind) {
            case exchange::DbKind::WSTR:
                v[std::size_t(c.ordinal)] = QString();
                break;
            case exchange::DbKind::TS:
                break;
            case exchange::DbKind::R8:
            case exchange::DbKind::CUR:
                v[std::size_t(c.ordinal)] = 0.0;
                break;
            default:
                v[std::size_t(c.ordinal)] = 0;
            }
        }
        return v;
    }
    static QVariant yes(bool b) { return b ? -1 : 0; }

    qint64 insert(const QString& table, const std::vector<QVariant>& v)
    {
        auto it = inserts.find(table);
        if (it == inserts.end()) {
            const auto& cols = exchange::Columns(table);
            QStringList marks;
            for (std::size_t i = 1; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            it = inserts
                     .emplace(table, conn.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                                      .arg(table, exchange::ColumnList(table, 2), marks.join(u','))))
                     .first;
        }
        sql::Statement& st = it->second;
        st.reset();
        for (std::size_t ord = 2; ord < v.size(); ++ord) {
            const QVariant& value = v[ord];
            if (value.isNull())
                st.bindNull(int(ord - 1));
            else if (value.typeId() == QMetaType::QDateTime)
                st.bindText(int(ord - 1), sql::toDbDateTime(value.toDateTime()));
            else
                st.bind(int(ord - 1), value);
        }
        try {
            st.execute();
        } catch (const std::exception& e) {
            st.reset();
            throw RowError(QStringLiteral("%1 não pôde ser gravada: %2").arg(table, QString::fromUtf8(e.what())).toStdString());
        }
        st.reset();
        return conn.lastInsertId();
    }

    // Lookup codes found in this workbook; emptied whenever a rollback may have removed a row
    // that an earlier lookup added.
    QHash<QString, int> lookupCache;
    int lookup(int table, const QString& t, bool add)
    {
        if (t.isEmpty())
            return 0;
        const QString key = QString::number(table) + (add ? u'+' : u'-') + t;
        const auto it = lookupCache.constFind(key);
        if (it != lookupCache.constEnd())
            return *it;
        const int id = FindOrAddAuxValue(connStr, table, t, add);
        lookupCache.insert(key, id);
        return id;
    }
    int profissional(const QString& name, bool tecnico, const QString& cpf, const QString& creaProf)
    {
        return FindOrAddEmpProf(rsProf.get(), rsEmp.get(), QStringLiteral("Nome"), name, true, tecnico, cpf, creaProf,
                                cnpj, QString(), empresa, crea);
    }

    // --- linked rows --------------------------------------------------------------------------
    qint64 ImportarEndereco(ISpreadsheetWorksheet& ws, int b, int r)
    {
        auto v = record(QStringLiteral("TabAux_Endereco"));
        auto seconds = [&](int c) { return kind(ws, r, c) == CellEmpty ? 0.0 : number(ws, r, c); };
        v[2] = std::abs(intIfSet(ws, r, b + 1));
        v[3] = std::abs(intIfSet(ws, r, b + 2));
        v[4] = std::abs(seconds(b + 3));
        v[5] = std::abs(intIfSet(ws, r, b + 4));
        v[6] = std::abs(intIfSet(ws, r, b + 5));
        v[7] = std::abs(seconds(b + 6));
        v[8] = yes(flag(ws, r, b + 7));
        v[9] = intIfSet(ws, r, b + 8);
        v[10] = intIfSet(ws, r, b + 9);
        const int municipio = lookup(27, q(ws.GetText(r, b + 10)), false);
        v[11] = municipio == 0 ? 5639 : municipio;
        if (municipio == 0)
            v[10] = 0;
        v[12] = text(ws, r, b + 11, 49);
        v[13] = lookup(6, q(ws.GetText(r, b + 12)), true);
        v[14] = text(ws, r, b + 13, 59);
        QString cep = q(ws.GetText(r, b + 14));
        cep.remove(u'-').remove(u'.').remove(u'/');
        v[15] = cep.left(49);
        v[16] = kind(ws, r, b + 15) == CellInteger ? ws.GetInteger(r, b + 15) : 0;
        const int trat = kind(ws, r, b + 16) == CellInteger ? ws.GetInteger(r, b + 16) : 0;
        v[17] = trat > 0 ? trat : 29;
        v[18] = lookup(24, q(ws.GetText(r, b + 17)), true);
        for (int k = 18; k <= 26; ++k)
            v[std::size_t(k + 1)] = text(ws, r, b + k, 49);
        const int cat = ws.GetInteger(r, b + 27, 0);
        v[28] = cat < 0 || cat > 6 ? 0 : cat;
        v[29] = QString();
        return insert(QStringLiteral("TabAux_Endereco"), v);
    }

    qint64 ImportarEvento(ISpreadsheetWorksheet& ws, int b, int r, int d)
    {
        auto v = record(QStringLiteral("TabAux_Evento"));
        v[2] = text(ws, r, b, 49);
        v[3] = text(ws, r, b + 1, 49);
        v[4] = intIfSet(ws, r, b + 2);
        v[5] = intIfSet(ws, r, b + 3);
        const int origem = intIfSet(ws, r, b + 4);
        v[6] = origem;
        v[7] = number(ws, r, b + 5);
        const int s = origem == 3 ? d : 0;
        const int s2 = s > 0 ? s - 1 : 0;
        v[8] = date(ws, r, b + s + 6, false, "Data_Evento");
        v[9] = date(ws, r, b + s2 + 7, false, "Data_Coleta");
        v[10] = kind(ws, r, b + 8) != CellEmpty ? number(ws, r, b + 8) : 0.0;
        QDateTime now = QDateTime::currentDateTime();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        v[14] = now;
        return insert(QStringLiteral("TabAux_Evento"), v);
    }

    qint64 ImportarCondominio(ISpreadsheetWorksheet& ws, int b, int r)
    {
        auto v = record(QStringLiteral("TabAux_Condominio"));
        v[3] = kind(ws, r, b) != CellEmpty ? number(ws, r, b) : 0.0;
        v[4] = intIfSet(ws, r, b + 1);
        v[5] = intIfSet(ws, r, b + 2);
        v[2] = text(ws, r, 26, 254);
        v[6] = kind(ws, r, b + 3) != CellEmpty ? number(ws, r, b + 3) : 0.0;
        v[7] = intIfSet(ws, r, b + 4);
        v[8] = intIfSet(ws, r, b + 5);
        for (int k = 6; k <= 8; ++k)
            v[std::size_t(k + 3)] = yes(flag(ws, r, b + k));
        v[12] = intIfSet(ws, r, b + 9);
        v[13] = intIfSet(ws, r, b + 10);
        for (int k = 11; k <= 24; ++k)
            v[std::size_t(k + 3)] = yes(flag(ws, r, b + k));
        v[28] = intIfSet(ws, r, b + 25);
        return insert(QStringLiteral("TabAux_Condominio"), v);
    }

    qint64 ImportarLaudo(ISpreadsheetWorksheet& ws, int b, int r)
    {
        auto v = record(QStringLiteral("TabAux_Laudo_Avaliacao"));
        auto T = [&](int k, int max = 254) { return text(ws, r, b + k, max); };
        auto L = [&](int k, int table, bool add, int def) {
            const QString t = q(ws.GetText(r, b + k));
            return t.isEmpty() || t == u"0" ? def : lookup(table, t, add);
        };
        auto N = [&](int k) { return kind(ws, r, b + k) != CellEmpty ? number(ws, r, b + k) : 0.0; };
        v[2] = T(0);
        v[3] = T(1);
        v[4] = intIfSet(ws, r, b + 2);
        v[6] = L(3, 5, true, 1);
        v[8] = L(4, 4, true, 1);
        v[7] = L(5, 3, true, 1);
        v[5] = QString();
        v[9] = T(6);
        v[10] = T(7);
        v[11] = T(8);
        v[14] = yes(flag(ws, r, b + 9));
        v[15] = yes(flag(ws, r, b + 10));
        v[13] = yes(flag(ws, r, b + 11));
        v[12] = yes(flag(ws, r, b + 12));
        v[16] = yes(flag(ws, r, b + 13));
        for (int k = 14; k <= 27; ++k)
            v[std::size_t(k + 5)] = yes(flag(ws, r, b + k));
        v[33] = L(28, 16, false, 0);
        for (int k = 29; k <= 32; ++k)
            v[std::size_t(k + 5)] = intIfSet(ws, r, b + k);
        v[38] = N(33);
        v[39] = N(34);
        v[43] = N(35);
        v[44] = intIfSet(ws, r, b + 36);
        v[45] = intIfSet(ws, r, b + 37);
        v[47] = QString();
        for (int k = 38; k <= 51; ++k)
            v[std::size_t(k + 10)] = N(k);
        v[62] = T(52);
        v[63] = N(53);
        v[64] = N(55);
        v[65] = N(56);
        v[66] = N(57);
        v[67] = N(58);
        v[68] = N(59);
        v[69] = N(61);
        v[70] = N(62);
        v[71] = N(64);
        v[72] = N(65);
        v[73] = intIfSet(ws, r, b + 68);
        v[74] = intIfSet(ws, r, b + 69);
        for (int k = 70; k <= 74; ++k)
            v[std::size_t(k + 6)] = intIfSet(ws, r, b + k);
        v[81] = T(75);
        v[83] = yes(flag(ws, r, b + 76));
        v[84] = T(77);
        v[85] = yes(flag(ws, r, b + 78));
        v[86] = T(79);
        v[87] = yes(flag(ws, r, b + 80));
        v[88] = T(81);
        v[89] = ws.GetInteger(r, b + 82, 0);
        v[90] = T(83);
        v[91] = yes(flag(ws, r, b + 84));
        v[92] = T(85);
        v[93] = T(86, 49);
        v[94] = T(87, 49);
        v[95] = T(88);
        v[96] = yes(flag(ws, r, b + 89));
        v[97] = T(90);
        v[82] = T(91);
        v[98] = T(92, 59);
        v[99] = date(ws, r, b + 93, true, "Data_Avaliacao");
        auto prof = [&](int k, bool tecnico) {
            const QString nome = q(ws.GetText(r, b + k));
            return nome.trimmed().isEmpty() ? -1 : profissional(nome, tecnico, T(k + 1), T(k + 2));
        };
        v[100] = prof(94, true);
        v[101] = prof(97, false);
        return insert(QStringLiteral("TabAux_Laudo_Avaliacao"), v);
    }

    // The photo file a cell names, inside the workbook's folder; empty when refused.
    QString fotoNaPasta(const QString& folder, const QString& name, int r)
    {
        const QString clean = QDir::fromNativeSeparators(name);
        bool ok = !QDir::isAbsolutePath(clean) && !clean.startsWith(u'/');
        for (const QString& part : clean.split(u'/'))
            if (part == u"..")
                ok = false;
        QString path;
        if (ok) {
            const QString base = QFileInfo(folder).canonicalFilePath();
            const QFileInfo info(QDir(folder).filePath(clean));
            const QString real = info.canonicalFilePath();
            ok = !real.isEmpty() && !base.isEmpty() && real.startsWith(base + u'/');
            path = real;
            if (real.isEmpty()) {
                log(QStringLiteral("%1, %2, linha %3: foto \"%4\" não encontrada.").arg(workbookName, sheetName).arg(r).arg(name));
                return {};
            }
        }
        if (!ok) {
            log(QStringLiteral("%1, %2, linha %3: foto \"%4\" recusada (fora da pasta da planilha).")
                    .arg(workbookName, sheetName)
                    .arg(r)
                    .arg(name));
            return {};
        }
        return path;
    }

    qint64 ImportarVistoria(ISpreadsheetWorksheet& ws, int b, int r, qint64 propertyId, int tp, const QString& folder)
    {
        auto v = record(QStringLiteral("TabAux_Vistoria"));
        for (int n = 1; n <= 4; ++n) {
            const QString cell = q(ws.GetText(r, b + n - 1));
            if (cell.isEmpty())
                continue;
            const QString source = fotoNaPasta(folder, cell, r);
            if (source.isEmpty())
                continue;
            QString fileName;
            if (ImportPhotoFile(source, int(propertyId), n, tp, fileName, true, photoFolder, fotos))
                v[std::size_t(n + 1)] = fileName;
            else
                log(QStringLiteral("%1, %2, linha %3: foto \"%4\" não pôde ser copiada.")
                        .arg(workbookName, sheetName)
                        .arg(r)
                        .arg(cell));
        }
        v[9] = text(ws, r, b + 7, 254);
        v[6] = yes(flag(ws, r, b + 4));
        v[7] = 0;
        const QString inspetor = q(ws.GetText(r, b + 5));
        if (!inspetor.isEmpty())
            v[7] = profissional(inspetor, true, QString(), QString());
        v[8] = date(ws, r, b + 6, false, "Data_Inclusao");
        return insert(QStringLiteral("TabAux_Vistoria"), v);
    }

    // --- property rows ------------------------------------------------------------------------
    struct Tipo {
        int tp;
        const char* table;
        const char* ownSheet;
        const char* unitsSheet;
        int d, vistoria, laudo, lastCell;
    };

    // Reads the property cells 64.. into the record by the column kinds, with the exceptions.
    void lerImovel(ISpreadsheetWorksheet& ws, int r, const Tipo& t, std::vector<QVariant>& v)
    {
        const QString table = QString::fromLatin1(t.table);
        for (const exchange::DbColumn& c : exchange::Columns(table)) {
            // Apartments skip ordinal 43 in the sheet, so 44 and 45 sit one column to the left.
            const int cell = c.ordinal + (t.tp == 1 && c.ordinal > 43 ? 58 : 59);
            if (c.ordinal < 5 || cell > t.lastCell)
                continue;
            const std::size_t o = std::size_t(c.ordinal);
            if (t.tp == 1 && c.ordinal == 43)
                continue; // written false
            if (t.tp == 2 && c.ordinal == 11) {
                v[o] = intIfSet(ws, r, cell, -1); // parking: the stored value as it stands
                continue;
            }
            const bool wholeAsReal =
                (t.tp == 1 && c.ordinal == 10) || (t.tp == 2 && (c.ordinal == 21 || c.ordinal == 26 || c.ordinal == 27));
            switch (c.kind) {
            case exchange::DbKind::BOOL:
                v[o] = yes(flag(ws, r, cell));
                break;
            case exchange::DbKind::R8:
            case exchange::DbKind::CUR:
                if (wholeAsReal)
                    v[o] = double(intIfSet(ws, r, cell));
                else
                    v[o] = kind(ws, r, cell) != CellEmpty ? number(ws, r, cell) : 0.0;
                break;
            default:
                v[o] = intIfSet(ws, r, cell);
            }
        }
    }

    bool linhaVazia(ISpreadsheetWorksheet& ws, int r, int lastCol)
    {
        for (int c = 1; c <= lastCol; ++c)
            if (kind(ws, r, c) != CellEmpty)
                return false;
        return true;
    }

    void importarTipo(ISpreadsheetWorkbook& wb, const DadosPlanilhaImportacao& rec, const Tipo& t, int measured,
                      int header)
    {
        SpreadsheetWorksheetPtr ws;
        const char* tried = nullptr;
        if (rec.m_bFormatoProprio) {
            tried = t.ownSheet;
            try {
                ws = wb.WorksheetByName(t.ownSheet);
            } catch (const std::exception&) {
                if (t.tp == 3)
                    ws = wb.WorksheetByName("Terreno");
                else
                    throw;
            }
        } else {
            tried = t.unitsSheet;
            ws = wb.WorksheetByName(t.unitsSheet);
        }
        sheetName = q(ws->Name());
        (void)tried;
        if (measured != header)
            log(QStringLiteral("%1, %2: o Header indica %3 linhas e a planilha tem %4; importadas as %4.")
                    .arg(workbookName, sheetName)
                    .arg(header)
                    .arg(measured));
        const QString folder = QFileInfo(rec.m_strCaminho).absolutePath();
        const QString table = QString::fromLatin1(t.table);
        const auto& cols = exchange::Columns(table);
        const int n = int(cols.size());
        for (int i = 1; i <= measured; ++i) {
            if (owner.stop && owner.stop->load())
                throw Cancelled();
            const int r = i + 5;
            if (owner.onLinha)
                owner.onLinha(i, measured);
            if (linhaVazia(*ws, r, t.laudo + 99)) {
                ++res.linhasIgnoradas;
                continue;
            }
            if (t.tp == 1 && !rec.m_bFormatoProprio
                && !(kind(*ws, r, 28) != CellEmpty && ws->GetInteger(r, 28, 0) == 1)) {
                ++res.linhasIgnoradas;
                continue;
            }
            const int fotosAntes = fotos ? fotos->Mark() : 0;
            conn.BeginTrans();
            try {
                auto v = record(table);
                lerImovel(*ws, r, t, v);
                v[2] = ImportarEndereco(*ws, 1, r);
                v[3] = ImportarEvento(*ws, 29, r, t.d);
                v[4] = ImportarCondominio(*ws, 38, r);
                v[std::size_t(n - 1)] = ImportarLaudo(*ws, t.laudo, r);
                v[std::size_t(n - 2)] = 0;
                v[std::size_t(n)] = 0;
                const qint64 id = insert(table, v);
                const qint64 vist = ImportarVistoria(*ws, t.vistoria, r, id, t.tp, folder);
                conn.execute(QStringLiteral("UPDATE \"%1\" SET \"Id_Vistoria\" = ? WHERE \"Id\" = ?").arg(table),
                             {vist, id});
                conn.CommitTrans();
                ++res.linhasImportadas;
            } catch (const std::exception& e) {
                conn.RollbackTrans();
                if (fotos)
                    fotos->RollbackTo(fotosAntes);
                lookupCache.clear();
                ++res.linhasIgnoradas;
                log(QStringLiteral("%1, %2, linha %3: linha não importada (%4).")
                        .arg(workbookName, sheetName)
                        .arg(r)
                        .arg(QString::fromUtf8(e.what())));
                // Companies or professionals added by the row are gone again.
                rsProf->Requery();
                rsEmp->Requery();
            }
        }
    }

    void importarPlanilha(const DadosPlanilhaImportacao& rec)
    {
        workbookName = rec.m_strNomeArquivo;
        sheetName = QStringLiteral("Empresa");
        SpreadsheetWorkbookPtr wb = engine->Open(u8(rec.m_strCaminho));
        wb->SetOption(5);
        {
            auto s = wb->WorksheetByName("Empresa");
            empresa = q(s->GetText(1, 2));
            const QString b2 = StripDocumentPunctuation(q(s->GetText(2, 2))).trimmed();
            static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
            // The export writes the trade name here; only a CNPJ (with its punctuation or
            // without) is taken as one.
            cnpj = digits.match(b2).hasMatch() ? b2 : QString();
            crea = q(s->GetText(3, 2));
            res.empresa = empresa;
            res.cnpj = cnpj;
            res.crea = crea;
        }
        static const Tipo tipos[] = {
            {1, "TAB_Apartamentos", "Apartamento", "Uni_Predio", 170, 104, 112, 103},
            {2, "TAB_Casas", "Casa", "Uni_Isolada", 169, 103, 111, 102},
            {3, "TAB_Terrenos", "Lote", "Uni_Isolada_Sem_Construcao", 150, 84, 92, 83},
        };
        if (rec.m_nApartamentos > 0)
            importarTipo(*wb, rec, tipos[0], rec.m_nApartamentos, rec.m_nApartamentosHeader);
        if (rec.m_nCasas > 0)
            importarTipo(*wb, rec, tipos[1], rec.m_nCasas, rec.m_nCasasHeader);
        if (rec.m_nLotes > 0)
            importarTipo(*wb, rec, tipos[2], rec.m_nLotes, rec.m_nLotesHeader);
    }
};

CImportadorPlanilhas::CImportadorPlanilhas(SpreadsheetEnginePtr engine, QString connectionString, QString photoFolder,
                                           QChar thousandSep)
    : d(std::make_unique<Impl>(*this, std::move(engine), std::move(connectionString), std::move(photoFolder), thousandSep))
{
}

CImportadorPlanilhas::~CImportadorPlanilhas() = default;

ResultadoImportacao CImportadorPlanilhas::Importar(const std::vector<DadosPlanilhaImportacao>& planilhas)
{
    d->res = {};
    try {
        d->conn.Open(d->connStr);
        d->rsProf = std::make_unique<sql::Recordset>();
        d->rsProf->Open(QStringLiteral("SELECT * FROM TabAux_Profissionais"), d->conn, sql::adOpenKeyset, sql::adLockOptimistic);
        d->rsEmp = std::make_unique<sql::Recordset>();
        d->rsEmp->Open(QStringLiteral("SELECT * FROM TabAux_Empresas"), d->conn, sql::adOpenKeyset, sql::adLockOptimistic);
    } catch (const std::exception& e) {
        d->log(QStringLiteral("Banco de dados indisponível: %1").arg(QString::fromUtf8(e.what())));
        for (const auto& rec : planilhas)
            if (rec.m_bImportar)
                ++d->res.planilhasComFalha;
        return d->res;
    }
    int index = 0;
    for (const DadosPlanilhaImportacao& rec : planilhas) {
        const int i = index++;
        // A file that could not be read as a workbook failed, with its reason.
        if (!rec.m_strErro.isEmpty()) {
            ++d->res.planilhasComFalha;
            d->res.falhas << QStringLiteral("%1: %2").arg(rec.m_strNomeArquivo, rec.m_strErro);
            d->log(QStringLiteral("%1: planilha não importada (%2).").arg(rec.m_strNomeArquivo, rec.m_strErro));
            continue;
        }
        if (!rec.m_bImportar)
            continue;
        if (onPlanilha)
            onPlanilha(i, rec.m_strNomeArquivo);
        const ResultadoImportacao before = d->res;
        d->lookupCache.clear();
        // A photo is never written over one that another row names; what a workbook copied goes
        // again unless its rows are committed.
        PhotoStaging fotos([conn = d->conn](const QString& name) { return PhotoHeldByOtherRow(conn, name, 0); });
        d->fotos = &fotos;
        d->conn.BeginTrans();
        try {
            d->importarPlanilha(rec);
            d->conn.CommitTrans();
            fotos.Commit();
        } catch (const Cancelled&) {
            d->conn.RollbackTrans();
            d->res.linhasImportadas = before.linhasImportadas;
            d->res.linhasIgnoradas = before.linhasIgnoradas;
            d->res.cancelada = true;
            d->log(QStringLiteral("%1: importação cancelada; nada desta planilha foi gravado.").arg(rec.m_strNomeArquivo));
            d->fotos = nullptr; // its photos go with it
            break;
        } catch (const std::exception& e) {
            d->conn.RollbackTrans();
            d->res.linhasImportadas = before.linhasImportadas;
            d->res.linhasIgnoradas = before.linhasIgnoradas;
            ++d->res.planilhasComFalha;
            d->res.falhas << QStringLiteral("%1, %2: %3").arg(rec.m_strNomeArquivo, d->sheetName, QString::fromUtf8(e.what()));
            d->log(QStringLiteral("%1, %2: planilha não importada (%3).")
                       .arg(rec.m_strNomeArquivo, d->sheetName, QString::fromUtf8(e.what())));
        }
        d->fotos = nullptr; // the photos of a workbook not committed go with it
        d->rsProf->Requery();
        d->rsEmp->Requery();
    }
    d->inserts.clear();
    d->rsProf.reset();
    d->rsEmp.reset();
    d->conn.Close();
    return d->res;
}
