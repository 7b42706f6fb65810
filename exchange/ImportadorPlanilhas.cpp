#include "ImportadorPlanilhas.h"

#include "platform/threads/Stop.h"

#include "LayoutExportacao.h"

#include "Tabelas.h"

#include "db/LookupHelpers.h"
#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"
#include "forms/PageTables.h"
#include "framework/Numbers.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/database/Types.h"
#include "platform/database/WriteRefusal.h"
#include "platform/files/Reason.h"
#include "platform/imaging/PhotoShrink.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace {

std::string u8(const QString& s)
{
    return s.toStdString();
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

const QString kNaoInformado = QStringLiteral("Não informado");

// The memory a workbook's transaction may take for its changed pages, in MiB: the most rows a
// sheet holds (65 535 apartments with their linked rows) and the indexes they reach.
constexpr int kMemoriaDaTransacao = 512;

// A row that cannot be written: the row is rolled back and logged with the reason.
struct RowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("cancelada") {}
};

// Why a write failed, in Portuguese: a database error (another user writing among them) as every
// route that writes rows tells it, any other as the importer's own text.
QString motivoDaFalha(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const sql::Error*>(&e))
        return sql::failureReason(*db);
    return QString::fromUtf8(e.what());
}

// What a table's row is, for the importer's messages.
QString parteDaLinha(const QString& table)
{
    static const QHash<QString, QString> partes = {
        {QStringLiteral("TabAux_Endereco"), QStringLiteral("o endereço")},
        {QStringLiteral("TabAux_Evento"), QStringLiteral("o evento")},
        {QStringLiteral("TabAux_Condominio"), QStringLiteral("o condomínio")},
        {QStringLiteral("TabAux_Vistoria"), QStringLiteral("a vistoria")},
        {QStringLiteral("TabAux_Laudo_Avaliacao"), QStringLiteral("o laudo de avaliação")},
        {QStringLiteral("TabAux_Profissionais"), QStringLiteral("o profissional")},
    };
    return partes.value(table, QStringLiteral("o imóvel"));
}

// A column as the user knows it: the label the record forms show for it (the professionals'
// register shows the CREA as such), else its words ("Nome_Condominio" as "Nome Condominio"); empty
// for a reserved column, which holds nothing a user sees.
QString rotuloDoCampo(const QString& table, const exchange::DbColumn& col)
{
    const QString name = QString::fromLatin1(col.name);
    if (name.startsWith(QLatin1String("Reservado")))
        return QString();
    if (table == u"TabAux_Profissionais" && name == u"CREA")
        return name;
    const QString label = forms::FormFieldName(table, col.ordinal);
    return label.isEmpty() ? QString(name).replace(u'_', u' ') : label;
}

// The same, by the column's name.
QString rotuloDoCampo(const QString& table, const QString& column)
{
    for (const exchange::DbColumn& c : exchange::Columns(table))
        if (column == QLatin1String(c.name))
            return rotuloDoCampo(table, c);
    return QString();
}

// The part a professional plays in a row, by the column that names them, for the importer's
// messages.
QString papelDoProfissional(const QString& column)
{
    if (column == QLatin1String("Responsavel_Vistoria"))
        return QStringLiteral("o responsável pela vistoria");
    if (column == QLatin1String("Nome_RT"))
        return QStringLiteral("o responsável técnico do laudo");
    if (column == QLatin1String("Nome_RL"))
        return QStringLiteral("o representante legal do laudo");
    return QStringLiteral("o profissional");
}

// Whether the text of the "Empresa" sheet's second cell is a CNPJ (digits, with or without its
// punctuation, the leading zeros of a number cell perhaps lost) rather than a trade name.
bool PareceCnpj(const QString& text)
{
    int digits = 0;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            return false;
    }
    return digits >= 8 && digits <= 14 && !ChaveCnpj(text).isEmpty();
}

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

QString FiltroPlanilhas()
{
    return QStringLiteral("Planilhas (*.xls *.xlsx *.ods)");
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
        rec.m_strErro = QStringLiteral("o arquivo não é uma planilha (.xls, .xlsx ou .ods)");
        return;
    }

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

namespace {

// A list of the closing message under its title: its first lines, and how many more there are.
void Listar(QString& out, const QString& titulo, const QStringList& linhas)
{
    constexpr int kMostrados = 10;
    if (linhas.isEmpty())
        return;
    out += QStringLiteral("\n\n") + titulo + QStringLiteral(":\n") + linhas.mid(0, kMostrados).join(u'\n');
    if (linhas.size() > kMostrados)
        out += QStringLiteral("\n... e mais %1.").arg(linhas.size() - kMostrados);
}

} // namespace

QString MensagemImportacao(const ResultadoImportacao& res)
{
    QString out = QStringLiteral("%1Linhas importadas: %2\nLinhas não importadas: %3\nPlanilhas com falha: %4")
                      .arg(res.cancelada ? QStringLiteral("Importação cancelada.\n\n") : QString())
                      .arg(res.linhasImportadas)
                      .arg(res.linhasIgnoradas)
                      .arg(res.planilhasComFalha);
    if (!res.falhas.isEmpty())
        out += QStringLiteral("\n\n") + res.falhas.join(u'\n');
    Listar(out, QStringLiteral("Profissionais que o nome não identifica (o campo ficou vazio)"), res.profissionaisAmbiguos);
    Listar(out, QStringLiteral("Municípios que a UF da linha não tem (gravados como \"Não informado\", mantida a UF)"),
           res.municipiosForaDaUF);
    Listar(out, QStringLiteral("Fotos não importadas"), res.fotosNaoImportadas);
    if (!res.camposNaoTrazidos.isEmpty()) {
        // The fields by table, the tables named as the sheets and blocks name them.
        QHash<QString, QString> titulos;
        for (int tp = 1; tp <= 10; ++tp)
            titulos.insert(QString::fromLatin1(exchange::LayoutOf(tp)->table), QString::fromUtf8(exchange::LayoutOf(tp)->sheetTitle));
        for (const exchange::LinkedBlock* b : {&exchange::BlocoEndereco(), &exchange::BlocoEvento(), &exchange::BlocoCondominio(),
                                               &exchange::BlocoVistoria(), &exchange::BlocoLaudo()})
            titulos.insert(QString::fromLatin1(b->table), QString::fromUtf8(b->title));
        QStringList tabelas;
        QHash<QString, QStringList> campos;
        for (const QString& campo : res.camposNaoTrazidos) {
            const QString tabela = campo.section(u'.', 0, 0);
            const bool nomeDoCondominio = campo == u"TabAux_Condominio.Nome_Condominio";
            QString nome = nomeDoCondominio ? QStringLiteral("Nome do condomínio") : rotuloDoCampo(tabela, campo.section(u'.', 1));
            // A reserved column is nothing the user misses.
            if (nome.isEmpty())
                continue;
            if (!campos.contains(tabela))
                tabelas << tabela;
            nome = u'"' + nome + u'"';
            if (nomeDoCondominio)
                nome += QStringLiteral(" (tomado do nome do condomínio do endereço)");
            campos[tabela] << nome;
        }
        out += QStringLiteral("\n\nCampos que a planilha não traz (ficaram vazios ou zerados):");
        for (const QString& tabela : tabelas)
            out += QStringLiteral("\n%1: %2").arg(titulos.value(tabela, tabela), campos[tabela].join(QStringLiteral(", ")));
    }
    Listar(out, QStringLiteral("Textos maiores que o campo, cortados"), res.textosCortados);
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
    // Company of the workbook being imported: corporate name, CNPJ (its digits; empty when the
    // workbook gives none), trade name (when it gives no CNPJ) and CREA.
    QString empresa, cnpj, fantasia, crea;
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

    // A line of a row's reading for one of the result's lists (none: the log alone). While the
    // row is read ahead it waits with the row, and is told when the row is written: a row that
    // fails takes its lines back from the lists.
    struct Aviso {
        QStringList ResultadoImportacao::*lista;
        QString linha;
    };
    std::vector<Aviso>* avisosDaLinha = nullptr;
    void avisar(QStringList ResultadoImportacao::*lista, const QString& line)
    {
        if (avisosDaLinha) {
            avisosDaLinha->push_back({lista, line});
            return;
        }
        if (lista)
            (res.*lista) << line;
        log(line);
    }
    // Where a line of the log or of the closing message happened.
    QString onde(int r) const { return QStringLiteral("%1, %2, linha %3").arg(workbookName, sheetName).arg(r); }

    // The lists of the result so far, so that a row or a workbook rolled back takes back its lines.
    struct Marca {
        qsizetype cortes, ambiguos, municipios, fotos;
    };
    Marca marca() const
    {
        return {res.textosCortados.size(), res.profissionaisAmbiguos.size(), res.municipiosForaDaUF.size(),
                res.fotosNaoImportadas.size()};
    }
    void voltar(const Marca& m)
    {
        res.textosCortados.resize(m.cortes);
        res.profissionaisAmbiguos.resize(m.ambiguos);
        res.municipiosForaDaUF.resize(m.municipios);
        res.fotosNaoImportadas.resize(m.fotos);
    }
    // The counts and lists as they were before a workbook that was rolled back.
    void voltarPara(const ResultadoImportacao& antes)
    {
        res.linhasImportadas = antes.linhasImportadas;
        res.linhasIgnoradas = antes.linhasIgnoradas;
        res.camposNaoTrazidos = antes.camposNaoTrazidos;
        res.textosCortados = antes.textosCortados;
        res.profissionaisAmbiguos = antes.profissionaisAmbiguos;
        res.municipiosForaDaUF = antes.municipiosForaDaUF;
        res.fotosNaoImportadas = antes.fotosNaoImportadas;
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
    // A cell that holds a CPF or a CNPJ: a number by its whole value, whose text may carry an
    // exponent ("1.2345e+10" for 12345000000); any other cell by its text.
    static QString documento(ISpreadsheetWorksheet& ws, int r, int c)
    {
        const int k = kind(ws, r, c);
        if (k == CellInteger || k == CellReal)
            return QString::number(std::abs(ws.GetReal(r, c)), 'f', 0);
        return q(ws.GetText(r, c));
    }
    // A text cut to its column; the cut is logged and listed in the result.
    QString textoDaColuna(int r, const QString& table, const exchange::DbColumn& col, const QString& t)
    {
        const int max = limite(col);
        if (t.size() <= max)
            return t;
        // The field by its label and the part of the row it belongs to ("Nº" do endereço).
        QString parte = parteDaLinha(table);
        parte = (parte.startsWith(QStringLiteral("a ")) ? QStringLiteral("da ") : QStringLiteral("do ")) + parte.mid(2);
        const QString rotulo = rotuloDoCampo(table, col);
        const QString line = QStringLiteral("%1, %2, linha %3: \"%4\" %5 tem %6 caracteres; gravados os %7 primeiros.")
                                 .arg(workbookName, sheetName)
                                 .arg(r)
                                 .arg(rotulo, parte)
                                 .arg(t.size())
                                 .arg(max);
        avisar(&ResultadoImportacao::textosCortados, line);
        return t.left(max);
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
        QDateTime dt = sql::dateFromText(t);
        if (!dt.isValid()) {
            dt = QDateTime::currentDateTime();
            dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
            avisar(nullptr, QStringLiteral("%1, %2, linha %3: data inválida em %4 (\"%5\"); usada a data atual.")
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
            throw RowError(QStringLiteral("%1 não pôde ser gravado: %2").arg(parteDaLinha(table), motivoDaFalha(e)).toStdString());
        }
        st.reset();
        return conn.lastInsertId();
    }

    // Lookup codes found in this workbook; emptied whenever a rollback may have removed a row
    // that an earlier lookup added.
    QHash<QString, int> lookupCache;
    // The code of a lookup text: the row that holds the text exactly (the first by Id), else the
    // row found without regard to case and accents, or a new row when `add`. A municipality is
    // looked for in the state `uf` alone (and also without regard to blanks around it), never
    // added: a name that only another state has is no place of this row. The export writes a
    // code's text, so the same text gives back the same code.
    int lookup(const exchange::LookupSource& src, const QString& t, bool add, int uf = -1)
    {
        if (t.isEmpty())
            return 0;
        const QString key = QString::number(src.auxTable) + (add ? u'+' : u'-') + QString::number(uf) + u'|' + t;
        const auto it = lookupCache.constFind(key);
        if (it != lookupCache.constEnd())
            return *it;
        const bool municipio = qstrcmp(src.table, "TabAux_Municipios") == 0;
        const QString noEstado = municipio ? QStringLiteral(" AND \"Cod_UF\" = ?2") : QString();
        sql::Statement st = conn.prepare(QStringLiteral("SELECT \"Id\" FROM \"%1\" WHERE \"%2\" = ?1%3 ORDER BY \"Id\"")
                                             .arg(QLatin1String(src.table), QLatin1String(src.field), noEstado));
        st.bindText(1, t);
        if (municipio)
            st.bindInt(2, uf);
        int id = st.step() ? int(st.columnInt(0)) : 0;
        if (id == 0 && municipio) {
            sql::Statement folded = conn.prepare(QStringLiteral("SELECT \"Id\" FROM \"%1\" WHERE \"%2\" = ?1 COLLATE %3%4 "
                                                                "ORDER BY \"Id\"")
                                                     .arg(QLatin1String(src.table), QLatin1String(src.field),
                                                          QLatin1String(sql::kFoldCollation), noEstado));
            folded.bindText(1, t.trimmed());
            folded.bindInt(2, uf);
            id = folded.step() ? int(folded.columnInt(0)) : 0;
        }
        if (id == 0 && !municipio)
            id = FindOrAddAuxValue(connStr, src.auxTable, t, add);
        lookupCache.insert(key, id);
        return id;
    }

    // The code of a list's "Não informado" row, which an empty cell stands for; 0 when the list
    // has no such row.
    int naoInformadoDe(const exchange::LookupSource& src) { return lookup(src, kNaoInformado, false); }

    // A list's text matched to its code while the workbook is read, before the write transaction:
    // another user may delete or rename the text meanwhile, so it is matched again inside it
    // (conferirCodigos). `adicionar`: the list takes a text it does not hold.
    struct Casado {
        const exchange::LookupSource* fonte;
        QString texto;
        int uf;
        bool adicionar;
        int id;
        QString planilha; // the first sheet that names it
    };
    std::vector<Casado> casados;
    QHash<QString, int> casadoPorChave;
    // The code of each matched text as found inside the transaction, when one differs; else empty.
    std::vector<int> recasados;

    // Notes that the value `ordem` of block `bloco` of the row being read is the code `id`, matched
    // ahead for the text `t` in the list `src` (one of LookupOf's, which live as long as the program).
    void casado(int bloco, std::size_t ordem, const exchange::LookupSource& src, const QString& t, int uf, bool add,
                int id)
    {
        if (id == 0 || !lendo)
            return;
        const QString key = QString::number(src.auxTable) + u'|' + QString::number(uf) + (add ? u'+' : u'-') + t;
        auto it = casadoPorChave.constFind(key);
        if (it == casadoPorChave.constEnd()) {
            it = casadoPorChave.insert(key, int(casados.size()));
            casados.push_back({&src, t, uf, add, id, sheetName});
        }
        lendo->codigos.push_back({quint8(bloco), quint16(ordem), *it});
    }

    // Inside the write transaction: each text matched ahead is matched again, as the lists hold it
    // now. A text gone from a list that takes new texts is added again; from any other, the
    // workbook is refused, naming the text and the sheet. The rows then write the codes found here.
    void conferirCodigos()
    {
        recasados.clear();
        lookupCache.clear();
        std::vector<int> agora(casados.size());
        bool mudou = false;
        for (std::size_t i = 0; i < casados.size(); ++i) {
            const Casado& c = casados[i];
            int id = lookup(*c.fonte, c.texto, false, c.uf);
            if (id == 0 && c.adicionar)
                id = lookup(*c.fonte, c.texto, true);
            if (id == 0) {
                sheetName = c.planilha;
                throw RowError(QStringLiteral("o texto \"%1\" da lista %2 foi excluído por outro usuário ou programa "
                                              "enquanto a planilha era lida")
                                   .arg(c.texto, QLatin1String(c.fonte->table))
                                   .toStdString());
            }
            agora[i] = id;
            mudou = mudou || id != c.id;
        }
        if (mudou)
            recasados = std::move(agora);
    }

    // The abbreviation of a state code, as the message names it; empty for none.
    QHash<int, QString> siglas;
    QString sigla(int uf)
    {
        if (!siglas.contains(uf))
            siglas.insert(uf, uf <= 0 ? QString()
                                      : conn.scalar(QStringLiteral("SELECT \"UF\" FROM \"TabAux_UF\" WHERE \"Id\" = ?"), {uf})
                                            .toString()
                                            .trimmed());
        return siglas.value(uf);
    }

    // --- professionals ------------------------------------------------------------------------
    // A person is known by their CPF, whatever the name is written like; a name alone is compared
    // without regard to case, accents, blanks and punctuation.
    //
    // The people the workbook names with a CPF (as technical responsible or legal representative
    // of any row of the workbook), by name: a name that two of them share, or that one of them
    // shares with a registered professional of another CPF, names nobody by itself.
    struct PessoaPlanilha {
        QString cpf, crea;
        int categorias = 0; // bit 1 << category
    };
    QHash<QString, std::vector<PessoaPlanilha>> pessoasPlanilha;

    static bool naoInformado(const QString& t) { return NaoInformado(t); }

    void conhecer(const QString& nome, const QString& cpf, const QString& creaProf, int categoria)
    {
        const QString name = nome.trimmed(), doc = ChaveCpf(cpf);
        if (name.isEmpty() || naoInformado(name) || doc.isEmpty())
            return;
        std::vector<PessoaPlanilha>& pessoas = pessoasPlanilha[ChaveNome(name)];
        auto it = std::find_if(pessoas.begin(), pessoas.end(), [&doc](const PessoaPlanilha& p) { return p.cpf == doc; });
        if (it == pessoas.end())
            it = pessoas.insert(pessoas.end(), PessoaPlanilha{doc, naoInformado(creaProf) ? QString() : creaProf, 0});
        it->categorias |= 1 << categoria;
    }

    // Reads who the workbook names with a CPF, over every row of the sheets it will import.
    void conhecerPessoas(ISpreadsheetWorksheet& ws, const exchange::TypeLayout& layout, int linhas)
    {
        for (const exchange::ExportCell& cell : exchange::BlocoLaudo().cells) {
            if (cell.read != exchange::Read::Tecnico && cell.read != exchange::Read::Representante)
                continue;
            const int c = layout.colLaudo + cell.col;
            for (int r = 6; r < 6 + linhas; ++r)
                conhecer(q(ws.GetText(r, c)), documento(ws, r, c + 1), q(ws.GetText(r, c + 2)),
                         cell.read == exchange::Read::Tecnico ? 2 : 1);
        }
    }

    // The professional a workbook names in a field of category 2 (technical responsible), 1
    // (legal representative) or 0 (the inspector, whom the workbook names without CPF): none for
    // an empty name or the export's "Não informado". With a CPF the workbook names one person (see
    // porCpf). A name alone names the one person of that name (in the field's category) the
    // database or the workbook knows, added when only the workbook knows them or when nobody
    // does; a name of several people is listed and leaves the field empty. A professional that
    // cannot be added fails the row: the field would name no one.
    int profissional(int r, const exchange::DbColumn& col, int categoria, const QString& nome,
                     const QString& cpf, const QString& creaProf)
    {
        const QString name = nome.trimmed();
        if (name.isEmpty() || naoInformado(name))
            return 0;
        // The same field written alike names the same person on every row: the workbook's people
        // are known from the start, and one added is found again. Asked once per workbook, not per
        // row, while the write lock is held.
        const QString chaveVista = QStringLiteral("%1|%2|%3|%4").arg(categoria).arg(name, cpf, creaProf);
        if (const auto visto = profissionaisVistos.constFind(chaveVista); visto != profissionaisVistos.constEnd()) {
            if (visto->pessoas > 1)
                ambiguo(r, categoria, name, visto->pessoas);
            return visto->id;
        }
        int pessoas = 1;
        const int id = profissionalDoNome(r, col, categoria, name, cpf, creaProf, pessoas);
        profissionaisVistos.insert(chaveVista, {id, pessoas});
        return id;
    }
    struct ProfissionalVisto {
        int id;
        int pessoas;
    };
    // Emptied with the lookups' codes whenever a rollback may have taken back a professional.
    QHash<QString, ProfissionalVisto> profissionaisVistos;

    void ambiguo(int r, int categoria, const QString& name, int pessoas)
    {
        res.profissionaisAmbiguos << QStringLiteral("%1: %2 \"%3\" é o nome de %4 profissionais.")
                                         .arg(onde(r), rotuloProfissional(categoria), name)
                                         .arg(pessoas);
        log(res.profissionaisAmbiguos.back());
    }

    int profissionalDoNome(int r, const exchange::DbColumn& col, int categoria, const QString& name,
                           const QString& cpf, const QString& creaProf, int& ambiguos)
    {
        const QString doc = ChaveCpf(cpf);
        if (!doc.isEmpty())
            return porCpf(r, col, categoria, name, doc, creaProf);

        // The people of that name: registered ones (one per CPF), then those only the workbook knows.
        const QString chave = ChaveNome(name);
        std::vector<int> registrados;
        QStringList cpfs;
        for (rsProf->MoveFirst(); !rsProf->EndOfFile(); rsProf->MoveNext()) {
            if (ChaveNome(rsProf->value(u"Nome").toString()) != chave
                || (categoria != 0 && rsProf->value(u"Categoria").toInt() != categoria))
                continue;
            const QString outro = ChaveCpf(rsProf->value(u"CPF").toString());
            if (!outro.isEmpty() && cpfs.contains(outro))
                continue;
            cpfs << outro;
            registrados.push_back(rsProf->value(u"Id").toInt());
        }
        std::vector<PessoaPlanilha> daPlanilha;
        for (const PessoaPlanilha& p : pessoasPlanilha.value(chave))
            if ((categoria == 0 || (p.categorias & (1 << categoria))) && !cpfs.contains(p.cpf))
                daPlanilha.push_back(p);
        const std::size_t pessoas = registrados.size() + daPlanilha.size();
        if (pessoas == 1 && !registrados.empty())
            return registrados.front();
        if (pessoas == 1)
            return porCpf(r, col, categoria, name, daPlanilha.front().cpf, daPlanilha.front().crea);
        if (pessoas == 0)
            return adicionar(r, col, name, categoria, QString(), creaProf);
        ambiguos = int(pessoas);
        ambiguo(r, categoria, name, ambiguos);
        return 0;
    }

    // The person of a CPF: the registered professional of that CPF in the field's category (the
    // category's list is where the record's form shows them), however their name is written, the
    // one whose name the workbook spells alike first; else that person added to the category.
    int porCpf(int r, const exchange::DbColumn& col, int categoria, const QString& name,
               const QString& doc, const QString& creaProf)
    {
        const QString chave = ChaveNome(name);
        int primeiro = 0;
        for (rsProf->MoveFirst(); !rsProf->EndOfFile(); rsProf->MoveNext()) {
            if (ChaveCpf(rsProf->value(u"CPF").toString()) != doc
                || (categoria != 0 && rsProf->value(u"Categoria").toInt() != categoria))
                continue;
            const int id = rsProf->value(u"Id").toInt();
            if (ChaveNome(rsProf->value(u"Nome").toString()) == chave)
                return id;
            if (primeiro == 0)
                primeiro = id;
        }
        return primeiro != 0 ? primeiro : adicionar(r, col, name, categoria, doc, creaProf);
    }

    static QString rotuloProfissional(int categoria)
    {
        return categoria == 2   ? QStringLiteral("Responsável técnico")
               : categoria == 1 ? QStringLiteral("Representante legal")
                                : QStringLiteral("Responsável pela vistoria");
    }

    // The registered company of the workbook: by its CNPJ when "Empresa" gives one, else by its
    // corporate name, else by its trade name. -1 while not looked for, 0 for none.
    int empresaId = -1;
    int empresaDaPlanilha()
    {
        if (empresaId >= 0)
            return empresaId;
        empresaId = 0;
        auto unica = [this](auto&& igual) {
            int achada = 0;
            for (rsEmp->MoveFirst(); !rsEmp->EndOfFile(); rsEmp->MoveNext())
                if (igual()) {
                    if (achada != 0)
                        return -1; // two companies answer to it: it names neither
                    achada = rsEmp->value(u"Id").toInt();
                }
            return achada;
        };
        if (!cnpj.isEmpty()) {
            empresaId = std::max(0, unica([this] { return ChaveCnpj(rsEmp->value(u"CNPJ").toString()) == cnpj; }));
            return empresaId;
        }
        for (const auto& [campo, nome] : {std::pair{u"Razao_Social", empresa}, std::pair{u"Nome_Fantasia", fantasia}}) {
            const QString chave = ChaveNome(nome);
            if (chave.isEmpty())
                continue;
            const int id = unica([&] { return ChaveNome(rsEmp->value(campo).toString()) == chave; });
            if (id != 0) {
                empresaId = std::max(0, id);
                break;
            }
        }
        return empresaId;
    }

    // A professional added as the workbook names them, to the workbook's company (which a CNPJ
    // not yet registered adds); the inspector as a technical responsible.
    int adicionar(int r, const exchange::DbColumn& col, const QString& name, int categoria,
                  const QString& doc, const QString& creaProf)
    {
        // The CREA is written only with a new professional, so only then is a cut listed.
        static const exchange::DbColumn creaCol{0, "CREA", exchange::DbKind::WSTR, 255};
        const QString creaNovo =
            naoInformado(creaProf) ? QString() : textoDaColuna(r, QStringLiteral("TabAux_Profissionais"), creaCol, creaProf);
        const int companhia = empresaDaPlanilha();
        const QString recusa = QStringLiteral("%1 \"%2\" não pôde ser gravado no cadastro de profissionais")
                                   .arg(papelDoProfissional(QLatin1String(col.name)), name);
        int id = -1;
        try {
            if (companhia > 0 || cnpj.isEmpty()) {
                id = AddProfessional(rsProf.get(), companhia, name, categoria != 1, doc, creaNovo);
            } else {
                id = AddEmpProf(rsProf.get(), rsEmp.get(), name, categoria != 1, doc, creaNovo, cnpj, fantasia,
                                empresa, crea);
                empresaId = -1; // the company it added is found by its CNPJ next time
            }
        } catch (const sql::Error& e) {
            // The database's reason goes with it: a full disk names its file.
            throw RowError(QStringLiteral("%1: %2").arg(recusa, motivoDaFalha(e)).toStdString());
        }
        if (id < 0)
            throw RowError(recusa.toStdString());
        return id;
    }

    // --- cells by the layout ------------------------------------------------------------------
    // The row being read: its type, its sheet row and, once written, the property's Id.
    struct Linha {
        const exchange::TypeLayout& layout;
        int r;
        qint64 propertyId = 0;
    };

    // The records of a row, by block: the property, then its address, event, condominium,
    // valuation report and inspection.
    enum Bloco { kImovel, kEndereco, kEvento, kCondominio, kLaudo, kVistoria, kBlocos };
    static QString tabelaDoBloco(const exchange::TypeLayout& layout, int bloco)
    {
        static const char* const tabelas[kBlocos] = {nullptr, "TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio",
                                                     "TabAux_Laudo_Avaliacao", "TabAux_Vistoria"};
        return QString::fromLatin1(bloco == kImovel ? layout.table : tabelas[bloco]);
    }

    // A value of a row read ahead that only its write can give: a list's code for a text the list
    // does not hold yet (added then, unless another user added it meanwhile), a professional (the
    // register, which the workbook's rows add to, is read under the write lock), a photo's name
    // (named after the property's Id).
    struct Pendente {
        enum Tipo { Lista, Profissional, Foto } tipo = Lista;
        int bloco = kImovel;
        std::size_t ordem = 0;
        const exchange::DbColumn* col = nullptr;
        const exchange::LookupSource* fonte = nullptr;
        int categoria = 0;
        QString texto, cpf, creaProf;
    };

    // A record read ahead, as the values that differ from the cleared record (most cells of a
    // workbook are empty), so that the largest workbook's rows fit in memory.
    struct Compacto {
        std::vector<std::pair<quint16, QVariant>> valores;
    };
    std::map<QString, std::vector<QVariant>> limpos;
    const std::vector<QVariant>& limpo(const QString& table)
    {
        auto it = limpos.find(table);
        if (it == limpos.end())
            it = limpos.emplace(table, record(table)).first;
        return it->second;
    }
    static bool mesmoValor(const QVariant& a, const QVariant& b)
    {
        if (a.typeId() != b.typeId())
            return false;
        // A null text is written as no text, an empty one as a text.
        if (a.typeId() == QMetaType::QString && a.toString().isNull() != b.toString().isNull())
            return false;
        return a == b;
    }
    Compacto compactar(const QString& table, const std::vector<QVariant>& v)
    {
        const std::vector<QVariant>& base = limpo(table);
        Compacto out;
        for (std::size_t o = 0; o < v.size(); ++o)
            if (!mesmoValor(v[o], base[o]))
                out.valores.emplace_back(quint16(o), v[o]);
        return out;
    }
    std::vector<QVariant> expandir(const QString& table, const Compacto& c)
    {
        std::vector<QVariant> v = limpo(table);
        for (const auto& [o, value] : c.valores)
            v[o] = value;
        return v;
    }

    // A value of a row read ahead that is a list's code matched ahead: its block, its ordinal and
    // the text matched (Casado).
    struct Codigo {
        quint8 bloco;
        quint16 ordem;
        int casado;
    };
    // A row of a type's sheet read before the transaction: its records, its codes matched ahead,
    // what only the write gives, its lines for the result, or why it could not be read.
    struct LinhaPronta {
        int r = 0;
        Compacto registros[kBlocos];
        std::vector<Codigo> codigos;
        std::vector<Pendente> pendentes;
        std::vector<Aviso> avisos;
        QString falha;
    };
    // The row being read ahead.
    LinhaPronta* lendo = nullptr;

    static const exchange::DbColumn& coluna(const QString& table, int ordinal)
    {
        for (const exchange::DbColumn& c : exchange::Columns(table))
            if (c.ordinal == ordinal)
                return c;
        throw std::logic_error("sem coluna " + std::to_string(ordinal) + " em " + u8(table));
    }
    static std::size_t ordinal(const QString& table, const char* name)
    {
        for (const exchange::DbColumn& c : exchange::Columns(table))
            if (qstrcmp(c.name, name) == 0)
                return std::size_t(c.ordinal);
        throw std::logic_error("sem coluna " + std::string(name) + " em " + u8(table));
    }
    // The characters a text column takes from its cell: its capacity less the terminator.
    static int limite(const exchange::DbColumn& col) { return col.capacity - 1; }

    // A cell read by its column's stored kind. An empty date cell is no date.
    QVariant porTipo(const QString& table, const exchange::DbColumn& col, ISpreadsheetWorksheet& ws, int r, int c,
                     bool trim = false)
    {
        switch (col.kind) {
        case exchange::DbKind::BOOL:
            return yes(flag(ws, r, c));
        case exchange::DbKind::R8:
        case exchange::DbKind::CUR:
            return number(ws, r, c);
        case exchange::DbKind::WSTR:
            return textoDaColuna(r, table, col, q(ws.GetText(r, c)));
        case exchange::DbKind::TS:
            if (kind(ws, r, c) == CellEmpty)
                return QVariant();
            return date(ws, r, c, trim, col.name);
        default:
            return intIfSet(ws, r, c);
        }
    }

    // Reads the cell of column c into the record by the cell's rule.
    void ler(int bloco, const QString& table, const exchange::ExportCell& cell, ISpreadsheetWorksheet& ws, int c,
             const Linha& l, std::vector<QVariant>& v)
    {
        using exchange::Read;
        const int r = l.r;
        const std::size_t o = std::size_t(cell.ordinal);
        const exchange::DbColumn& col = coluna(table, cell.ordinal);
        auto fonte = [&cell] { return exchange::LookupOf(cell.lookup); };
        auto pendente = [&](Pendente::Tipo tipo) -> Pendente& {
            Pendente& p = lendo->pendentes.emplace_back();
            p.tipo = tipo;
            p.bloco = bloco;
            p.ordem = o;
            p.col = &col;
            return p;
        };
        // An empty cell, or the "0" some workbooks write for no choice, is the list's "Não informado".
        // A text the list does not hold yet is added when the row is written.
        auto daLista = [&](bool add) {
            const QString t = q(ws.GetText(r, c)).trimmed();
            if (t.isEmpty() || t == u"0") {
                const int id = naoInformadoDe(fonte());
                casado(bloco, o, exchange::LookupOf(cell.lookup), kNaoInformado, -1, false, id);
                return id;
            }
            const int id = lookup(fonte(), t, false);
            casado(bloco, o, exchange::LookupOf(cell.lookup), t, -1, add, id);
            if (id == 0 && add) {
                Pendente& p = pendente(Pendente::Lista);
                p.fonte = &exchange::LookupOf(cell.lookup);
                p.texto = t;
            }
            return id;
        };
        auto inteiro = [&] { return kind(ws, r, c) == CellInteger ? ws.GetInteger(r, c) : 0; };
        switch (cell.read) {
        case Read::None:
            break;
        case Read::Auto:
            v[o] = porTipo(table, col, ws, r, c);
            break;
        case Read::Abs: {
            const QVariant x = porTipo(table, col, ws, r, c);
            v[o] = x.typeId() == QMetaType::Double ? QVariant(std::abs(x.toDouble())) : QVariant(std::abs(x.toInt()));
            break;
        }
        case Read::YesNo: {
            // An empty cell is no answer, never a yes; a number is a yes when it is not 0 (0.5
            // too), a text when it says so or holds such a number ("1", "0,5"), as a form reads
            // a yes/no another program stored as text.
            const int k = kind(ws, r, c);
            bool sim = false;
            if (k == CellInteger || k == CellReal)
                sim = ws.GetReal(r, c) != 0.0;
            else if (k == CellText)
                sim = sql::truthFromText(q(ws.GetText(r, c)));
            v[o] = yes(sim);
            break;
        }
        case Read::IntegerCell:
            v[o] = inteiro();
            break;
        case Read::Categoria: {
            const int cat = ws.GetInteger(r, c, 0);
            v[o] = cat >= 0 && cat < tiposUnidade(l.layout.tpImovel) ? cat : 0;
            break;
        }
        case Read::Municipio: {
            // The state is read before the municipality: the name is looked for in it alone.
            const QString nome = q(ws.GetText(r, c));
            QVariant& uf = v[ordinal(table, "UF")];
            // "Não informado" is the export's text for no municipality; the state stays.
            if (naoInformado(nome)) {
                v[o] = 5639;
                break;
            }
            // A name the state does not have is no place of this row: the municipality is "Não
            // informado" within the row's state, which stays, and the row is listed.
            const int municipio = lookup(fonte(), nome, false, uf.toInt());
            casado(bloco, o, exchange::LookupOf(cell.lookup), nome, uf.toInt(), false, municipio);
            v[o] = municipio == 0 ? 5639 : municipio;
            if (municipio == 0 && !nome.trimmed().isEmpty()) {
                const QString s = sigla(uf.toInt());
                avisar(&ResultadoImportacao::municipiosForaDaUF,
                       s.isEmpty() ? QStringLiteral("%1: \"%2\" (a linha não tem UF).").arg(onde(r), nome.trimmed())
                                   : QStringLiteral("%1: \"%2\" não está cadastrado em %3.").arg(onde(r), nome.trimmed(), s));
            }
            break;
        }
        case Read::Cep: {
            QString cep = q(ws.GetText(r, c));
            cep.remove(u'-').remove(u'.').remove(u'/');
            v[o] = textoDaColuna(r, table, col, cep);
            break;
        }
        case Read::LookupAdd:
            v[o] = daLista(true);
            break;
        case Read::LookupFind:
            v[o] = daLista(false);
            break;
        case Read::Foto: {
            const QString name = q(ws.GetText(r, c));
            if (!name.isEmpty())
                pendente(Pendente::Foto).texto = name;
            break;
        }
        case Read::Inspetor:
            pendente(Pendente::Profissional).texto = q(ws.GetText(r, c));
            break;
        case Read::Tecnico:
        case Read::Representante: {
            Pendente& p = pendente(Pendente::Profissional);
            p.categoria = cell.read == Read::Tecnico ? 2 : 1;
            p.texto = q(ws.GetText(r, c));
            p.cpf = documento(ws, r, c + 1);
            p.creaProf = q(ws.GetText(r, c + 2));
            break;
        }
        case Read::DataAparada:
            v[o] = porTipo(table, col, ws, r, c, true);
            break;
        case Read::DataOrigem: {
            // An appraisal's event takes the appraisal's date when it has none of its own.
            const bool origem3 = v[ordinal(table, "Origem_Informacao")].toInt() == 3;
            const bool vazia = kind(ws, r, c) == CellEmpty;
            v[o] = porTipo(table, col, ws, r, origem3 && vazia && l.layout.colDatasOrigem3 ? l.layout.colDatasOrigem3 : c);
            break;
        }
        }
    }

    // The value of what the row read ahead left to its write, in the write transaction: a list's
    // code (found again: another user may have added the text meanwhile; else added), a
    // professional, a photo's name.
    QVariant resolver(const Pendente& p, const Linha& l)
    {
        switch (p.tipo) {
        case Pendente::Lista:
            return lookup(*p.fonte, p.texto, true);
        case Pendente::Profissional:
            return profissional(l.r, *p.col, p.categoria, p.texto, p.cpf, p.creaProf);
        case Pendente::Foto:
            break;
        }
        const int r = l.r;
        const QString& name = p.texto;
        // "Cancelar" is heard between a row's photos too.
        if (owner.stop && owner.stop->load())
            throw Cancelled();
        // Made before the transaction began: here it only takes its name.
        const auto pronta = fotosProntas.find({l.layout.tpImovel, r, p.col->ordinal});
        if (pronta != fotosProntas.end() && !pronta->second.recusa.isEmpty()) {
            fotoNaoImportada(r, name, pronta->second.recusa);
            return QString();
        }
        const QString fileName = pronta == fotosProntas.end()
            ? QString()
            : FreePhotoFileName(int(l.propertyId), numeroDaFoto(*p.col), l.layout.tpImovel, pronta->second.extensao, fotos);
        if (fileName.isEmpty() || !fotos) {
            fotoNaoImportada(r, name, QStringLiteral("não pôde ser copiada"));
            return QString();
        }
        // Put in place with the sheet's other photos, in one step, once its rows are written.
        aColocar.push_back({pronta->second.foto, QDir(photoFolder).filePath(fileName), onde(r), name, p.col->name, 0});
        return fileName;
    }

    // Number of unit kinds of a property type (the positions its category may take).
    std::map<int, int> unidades;
    int tiposUnidade(int tp)
    {
        auto it = unidades.find(tp);
        if (it == unidades.end())
            it = unidades
                     .emplace(tp, conn.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TabAux_Tipo_Unidade\" WHERE \"TpImovel\" = ?"),
                                              {tp})
                                      .toInt())
                     .first;
        return it->second;
    }

    // A linked row read by its block from the block's first column, ahead of its write.
    void lerBloco(int bloco, const exchange::LinkedBlock& block, int first, ISpreadsheetWorksheet& ws, const Linha& l)
    {
        const QString table = QString::fromLatin1(block.table);
        auto v = record(table);
        for (const exchange::ExportCell& cell : block.cells)
            ler(bloco, table, cell, ws, first + cell.col, l, v);
        for (const exchange::ExportCell& cell : block.lidas)
            ler(bloco, table, cell, ws, first + cell.col, l, v);
        lendo->registros[bloco] = compactar(table, v);
    }

    // The photo file a cell names, inside the workbook's folder; empty when refused, with the
    // reason in `recusa`.
    static QString fotoNaPasta(const QString& folder, const QString& name, QString& recusa)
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
                recusa = QStringLiteral("não encontrada");
                return {};
            }
        }
        if (!ok) {
            recusa = QStringLiteral("recusada (fora da pasta da planilha)");
            return {};
        }
        return path;
    }

    // The photos of the workbook's rows, read, judged and shrunk before its transaction begins (the
    // slow part of an import), by property type, sheet row and column: written ahead into the photo
    // folder, or why the cell brings none.
    struct FotoPronta {
        std::shared_ptr<PhotoStaging::Ahead> foto;
        QString extensao;
        QString recusa;
    };
    std::map<std::tuple<int, int, int>, FotoPronta> fotosProntas;

    // The photos a sheet's rows name, put in place once its rows are written: the file, the name,
    // where the row is (for its message), the cell's text, the column and the inspection's Id.
    struct FotoAColocar {
        std::shared_ptr<PhotoStaging::Ahead> foto;
        QString destino;
        QString onde;
        QString nome;
        const char* coluna;
        qint64 vistoria;
    };
    std::vector<FotoAColocar> aColocar;

    // Puts the sheet's photos in place in one step (thousands, one at a time, would hold the
    // others' wait). A photo that cannot be put there leaves its cell empty and is listed.
    void colocarFotos()
    {
        if (aColocar.empty() || !fotos)
            return;
        std::vector<std::pair<std::shared_ptr<PhotoStaging::Ahead>, QString>> lista;
        lista.reserve(aColocar.size());
        for (const FotoAColocar& f : aColocar)
            lista.emplace_back(f.foto, f.destino);
        std::vector<bool> colocadas;
        fotos->PlaceAhead(lista, colocadas);
        // Given up at "Cancelar" (a share that stopped answering): the workbook goes back whole.
        if (owner.stop && owner.stop->load())
            throw Cancelled();
        for (std::size_t i = 0; i < aColocar.size(); ++i) {
            if (colocadas[i])
                continue;
            const FotoAColocar& f = aColocar[i];
            conn.execute(QStringLiteral("UPDATE \"TabAux_Vistoria\" SET \"%1\" = ? WHERE \"Id\" = ?").arg(QLatin1String(f.coluna)),
                         {QString(), f.vistoria});
            res.fotosNaoImportadas << QStringLiteral("%1: foto \"%2\" não pôde ser copiada.").arg(f.onde, f.nome);
            log(res.fotosNaoImportadas.back());
        }
        aColocar.clear();
    }

    // The photo number (1 to 4) of a photo column of the inspection.
    static int numeroDaFoto(const exchange::DbColumn& col)
    {
        return col.ordinal - int(ordinal(QStringLiteral("TabAux_Vistoria"), "Foto1_Loc")) + 1;
    }

    // Reads the photo a cell names and writes it ahead, shrunk, for the row's write.
    void prepararFoto(const exchange::TypeLayout& layout, int r, const exchange::DbColumn& col, const QString& folder,
                      const QString& name)
    {
        FotoPronta& pronta = fotosProntas[{layout.tpImovel, r, col.ordinal}];
        const QString source = fotoNaPasta(folder, name, pronta.recusa);
        if (source.isEmpty())
            return;
        // Each photo is read whole and may be large: "Cancelar" is heard between them.
        if (owner.stop && owner.stop->load())
            throw Cancelled();
        // One decoding judges the picture and shrinks it.
        const img::PhotoRead photo(source, QSize(640, 480));
        if (!photo.isWhole()) {
            pronta.recusa = QStringLiteral("não é uma imagem");
            return;
        }
        // The extension comes from the file's own name: a dot in a folder name is not one.
        const QString file = QFileInfo(source).fileName();
        const qsizetype dot = file.lastIndexOf(u'.');
        // Beside a name of its kind that no record takes (no record has the code 0).
        const QString provisorio = dot < 0 ? QString() : PhotoFileName(0, numeroDaFoto(col), layout.tpImovel, file.mid(dot));
        if (!provisorio.isEmpty() && !photoFolder.isEmpty() && fotos)
            pronta.foto = fotos->WriteAhead(photo, photoFolder, provisorio);
        if (!pronta.foto) {
            // Given up at "Cancelar" (a share that stopped answering): the import ends.
            if (owner.stop && owner.stop->load())
                throw Cancelled();
            pronta.recusa = QStringLiteral("não pôde ser copiada");
            return;
        }
        pronta.extensao = file.mid(dot);
    }

    void fotoNaoImportada(int r, const QString& name, const QString& motivo)
    {
        res.fotosNaoImportadas << QStringLiteral("%1: foto \"%2\" %3.").arg(onde(r), name, motivo);
        log(res.fotosNaoImportadas.back());
    }

    // --- property rows ------------------------------------------------------------------------
    struct Tipo {
        int tp;
        const char* ownSheet;
        const char* unitsSheet;
    };

    bool linhaVazia(ISpreadsheetWorksheet& ws, int r, int lastCol)
    {
        for (int c = 1; c <= lastCol; ++c)
            if (kind(ws, r, c) != CellEmpty)
                return false;
        return true;
    }

    // The sheet of a type in the workbook's layout; the own layout's plots may be "Terreno".
    static SpreadsheetWorksheetPtr planilhaDoTipo(ISpreadsheetWorkbook& wb, const DadosPlanilhaImportacao& rec, const Tipo& t)
    {
        if (!rec.m_bFormatoProprio)
            return wb.WorksheetByName(t.unitsSheet);
        try {
            return wb.WorksheetByName(t.ownSheet);
        } catch (const std::exception&) {
            if (t.tp != 3)
                throw;
        }
        return wb.WorksheetByName("Terreno");
    }

    // A step of a sheet's rows: its progress, and "Cancelar" heard.
    void passo(int feitas, int total)
    {
        if (owner.onLinha)
            owner.onLinha(feitas, total);
        if (owner.stop && owner.stop->load())
            throw Cancelled();
    }

    // Whether row r of a type's sheet is written; otherwise it is passed over (an empty row, a row
    // of the units layout's buildings not flagged as an apartment).
    bool linhaImportada(ISpreadsheetWorksheet& ws, const DadosPlanilhaImportacao& rec, const Tipo& t, int r)
    {
        if (linhaVazia(ws, r, exchange::LastColumn(*exchange::LayoutOf(t.tp))))
            return false;
        return !(t.tp == 1 && !rec.m_bFormatoProprio && !(kind(ws, r, 28) != CellEmpty && ws.GetInteger(r, 28, 0) == 1));
    }

    // A type's sheet as it is read before the transaction: which rows it writes (by sheet row,
    // from row 6), those rows read, and its measured row count.
    struct Folha {
        Tipo tipo;
        QString nome;
        int linhas = 0;
        std::vector<bool> importadas;
        std::vector<LinhaPronta> prontas;
    };
    std::vector<Folha> folhas;

    // Reads a row's cells into its records, with what only its write can give left to it. A row
    // that cannot be read says why, and is not written; a database that cannot be read fails the
    // workbook.
    void lerLinha(ISpreadsheetWorksheet& ws, const exchange::TypeLayout& layout, int r, LinhaPronta& p)
    {
        p.r = r;
        lendo = &p;
        avisosDaLinha = &p.avisos;
        try {
            const Linha l{layout, r};
            const QString table = tabelaDoBloco(layout, kImovel);
            auto v = record(table);
            for (const exchange::ExportCell& cell : layout.own)
                ler(kImovel, table, cell, ws, cell.col, l, v);
            p.registros[kImovel] = compactar(table, v);
            lerBloco(kEndereco, exchange::BlocoEndereco(), exchange::BlocoEndereco().first, ws, l);
            lerBloco(kEvento, exchange::BlocoEvento(), exchange::BlocoEvento().first, ws, l);
            lerBloco(kCondominio, exchange::BlocoCondominio(), exchange::BlocoCondominio().first, ws, l);
            lerBloco(kLaudo, exchange::BlocoLaudo(), layout.colLaudo, ws, l);
            lerBloco(kVistoria, exchange::BlocoVistoria(), layout.colVistoria, ws, l);
        } catch (const sql::Error&) {
            lendo = nullptr;
            avisosDaLinha = nullptr;
            throw;
        } catch (const std::exception& e) {
            p.falha = motivoDaFalha(e);
        }
        lendo = nullptr;
        avisosDaLinha = nullptr;
    }

    // Reads a type's sheet before the transaction: which rows it writes, their cells, and their
    // photos, made ahead. Progress goes by its rows, and "Cancelar" is heard at each.
    void prepararTipo(ISpreadsheetWorkbook& wb, const DadosPlanilhaImportacao& rec, const Tipo& t, int measured,
                      int header)
    {
        const SpreadsheetWorksheetPtr ws = planilhaDoTipo(wb, rec, t);
        Folha folha{t, QString(), measured, std::vector<bool>(std::size_t(measured) + 1), {}};
        folha.nome = sheetName = q(ws->Name());
        if (measured != header)
            log(QStringLiteral("%1, %2: o Header indica %3 linhas e a planilha tem %4; importadas as %4.")
                    .arg(workbookName, sheetName)
                    .arg(header)
                    .arg(measured));
        const QString folder = QFileInfo(rec.m_strCaminho).absolutePath();
        const exchange::TypeLayout& layout = *exchange::LayoutOf(t.tp);
        const QString vistoria = QStringLiteral("TabAux_Vistoria");
        for (int i = 1; i <= measured; ++i) {
            const int r = i + 5;
            passo(i - 1, measured);
            folha.importadas[std::size_t(i)] = linhaImportada(*ws, rec, t, r);
            if (!folha.importadas[std::size_t(i)])
                continue;
            lerLinha(*ws, layout, r, folha.prontas.emplace_back());
            for (const auto* cells : {&exchange::BlocoVistoria().cells, &exchange::BlocoVistoria().lidas})
                for (const exchange::ExportCell& cell : *cells) {
                    if (cell.read != exchange::Read::Foto)
                        continue;
                    const QString name = q(ws->GetText(r, layout.colVistoria + cell.col));
                    if (!name.isEmpty())
                        prepararFoto(layout, r, coluna(vistoria, cell.ordinal), folder, name);
                }
        }
        folhas.push_back(std::move(folha));
    }

    // Writes the rows of a type's sheet read before, each in a savepoint of the workbook's
    // transaction: a row that fails goes back whole and is logged with its reason.
    void importarTipo(Folha& folha)
    {
        const Tipo& t = folha.tipo;
        sheetName = folha.nome;
        const int measured = folha.linhas;
        const exchange::TypeLayout& layout = *exchange::LayoutOf(t.tp);
        const QString table = QString::fromLatin1(layout.table);
        int importadas = 0;
        std::size_t proxima = 0;
        for (int i = 1; i <= measured; ++i) {
            const int r = i + 5;
            passo(i - 1, measured);
            if (!folha.importadas[std::size_t(i)]) {
                ++res.linhasIgnoradas;
                continue;
            }
            LinhaPronta& p = folha.prontas[proxima++];
            if (!p.falha.isEmpty()) {
                // What it read before it failed is in the log only, as a row rolled back.
                for (const Aviso& a : p.avisos)
                    log(a.linha);
                ++res.linhasIgnoradas;
                log(QStringLiteral("%1, %2, linha %3: linha não importada (%4).").arg(workbookName, sheetName).arg(r).arg(p.falha));
                continue;
            }
            const std::size_t fotosAntes = aColocar.size();
            const Marca listasAntes = marca();
            try {
                sql::Transaction linha(conn);
                for (const Aviso& a : p.avisos)
                    avisar(a.lista, a.linha);
                Linha l{layout, r};
                std::vector<QVariant> v[kBlocos];
                for (int b = 0; b < kBlocos; ++b)
                    v[b] = expandir(tabelaDoBloco(layout, b), p.registros[b]);
                // A list's code as matched again under the write lock.
                if (!recasados.empty())
                    for (const Codigo& k : p.codigos)
                        v[k.bloco][k.ordem] = recasados[std::size_t(k.casado)];
                // The inspection names its photos by the property's Id: its values come after it.
                for (const Pendente& pend : p.pendentes)
                    if (pend.bloco != kVistoria)
                        v[pend.bloco][pend.ordem] = resolver(pend, l);
                const exchange::LinkedBlock* blocos[] = {&exchange::BlocoEndereco(), &exchange::BlocoEvento(),
                                                         &exchange::BlocoCondominio()};
                for (int b = kEndereco; b <= kCondominio; ++b)
                    v[kImovel][std::size_t(blocos[b - kEndereco]->link)] = insert(tabelaDoBloco(layout, b), v[b]);
                v[kImovel][std::size_t(layout.ordLaudo)] = insert(tabelaDoBloco(layout, kLaudo), v[kLaudo]);
                l.propertyId = insert(table, v[kImovel]);
                const qint64 id = l.propertyId;
                for (const Pendente& pend : p.pendentes)
                    if (pend.bloco == kVistoria)
                        v[kVistoria][pend.ordem] = resolver(pend, l);
                const qint64 vist = insert(tabelaDoBloco(layout, kVistoria), v[kVistoria]);
                for (std::size_t f = fotosAntes; f < aColocar.size(); ++f)
                    aColocar[f].vistoria = vist;
                conn.execute(QStringLiteral("UPDATE \"%1\" SET \"Id_Vistoria\" = ? WHERE \"Id\" = ?").arg(table),
                             {vist, id});
                linha.commit();
                ++res.linhasImportadas;
                ++importadas;
            } catch (const std::exception& e) {
                // The row's writes are rolled back; what it left in memory goes with them (its
                // photos were not put in place yet).
                aColocar.resize(fotosAntes);
                lookupCache.clear();
                profissionaisVistos.clear();
                empresaId = -1;
                voltar(listasAntes);
                // Stopped within the row: nothing of it stays, and the import ends.
                if (dynamic_cast<const Cancelled*>(&e))
                    throw;
                // The database rolled the whole workbook back by itself (a full disk, an I/O
                // error): no later row can be written, and the workbook fails with this reason
                // (the workbook's end reads the lists again).
                if (conn.transactionEnded())
                    throw;
                // Companies or professionals added by the row are gone again.
                rsProf->Requery();
                rsEmp->Requery();
                ++res.linhasIgnoradas;
                log(QStringLiteral("%1, %2, linha %3: linha não importada (%4).")
                        .arg(workbookName, sheetName)
                        .arg(r)
                        .arg(motivoDaFalha(e)));
            }
            // Written or not, its memory is no longer needed.
            p = LinhaPronta();
        }
        colocarFotos();
        if (owner.onLinha)
            owner.onLinha(measured, measured);
        // What the rows of this type could not bring, by field.
        if (importadas > 0)
            for (const QString& campo : exchange::CamposForaDaPlanilha(t.tp))
                if (!res.camposNaoTrazidos.contains(campo))
                    res.camposNaoTrazidos << campo;
    }

    // The workbook being imported, open while it is read.
    SpreadsheetWorkbookPtr wb;

    // What an import does before its write transaction begins, so that other users keep reading
    // and writing meanwhile: opens the workbook, reads its company, the people it names and the
    // rows it writes, with the codes of the lists' texts they name, and makes their photos.
    void prepararPlanilha(const DadosPlanilhaImportacao& rec)
    {
        workbookName = rec.m_strNomeArquivo;
        sheetName = QStringLiteral("Empresa");
        folhas.clear();
        casados.clear();
        casadoPorChave.clear();
        recasados.clear();
        fotosProntas.clear();
        aColocar.clear();
        try {
            wb = engine->Open(u8(rec.m_strCaminho));
        } catch (const std::exception&) {
            // A reading given up at "Cancelar" is no failure of the workbook's.
            if (owner.stop && owner.stop->load())
                throw Cancelled();
            throw;
        }
        wb->SetOption(5);
        {
            auto s = wb->WorksheetByName("Empresa");
            empresa = q(s->GetText(1, 2)).trimmed();
            // The export writes the trade name here; only a CNPJ (with its punctuation or
            // without) is taken as one.
            const QString b2 = documento(*s, 2, 2).trimmed();
            cnpj = PareceCnpj(b2) ? ChaveCnpj(b2) : QString();
            fantasia = cnpj.isEmpty() ? b2 : QString();
            crea = q(s->GetText(3, 2));
            res.empresa = empresa;
            res.cnpj = cnpj;
            res.crea = crea;
        }
        static const Tipo tipos[] = {
            {1, "Apartamento", "Uni_Predio"},
            {2, "Casa", "Uni_Isolada"},
            {3, "Lote", "Uni_Isolada_Sem_Construcao"},
        };
        const std::pair<int, int> linhas[] = {{rec.m_nApartamentos, rec.m_nApartamentosHeader},
                                              {rec.m_nCasas, rec.m_nCasasHeader},
                                              {rec.m_nLotes, rec.m_nLotesHeader}};
        // Who the workbook names with a CPF, before any of its name-only fields is read.
        pessoasPlanilha.clear();
        for (int i = 0; i < 3; ++i)
            if (linhas[i].first > 0) {
                try {
                    conhecerPessoas(*planilhaDoTipo(*wb, rec, tipos[i]), *exchange::LayoutOf(tipos[i].tp), linhas[i].first);
                } catch (const std::exception&) {
                    // The sheet's own import says what it lacks.
                }
            }
        for (int i = 0; i < 3; ++i)
            if (linhas[i].first > 0)
                prepararTipo(*wb, rec, tipos[i], linhas[i].first, linhas[i].second);
    }

    // Writes the rows read by prepararPlanilha, inside the workbook's transaction: the texts no
    // list held, the professionals and the photos' names are all it still asks.
    void gravarPlanilha()
    {
        conferirCodigos();
        sheetName = QStringLiteral("Empresa");
        empresaId = -1;
        // Without a CNPJ, the registered company of that corporate or trade name is the
        // workbook's: the professionals it adds belong to it, and its CNPJ is the import's.
        if (cnpj.isEmpty() && empresaDaPlanilha() > 0)
            for (rsEmp->MoveFirst(); !rsEmp->EndOfFile(); rsEmp->MoveNext())
                if (rsEmp->value(u"Id").toInt() == empresaId)
                    res.cnpj = StripDocumentPunctuation(rsEmp->value(u"CNPJ").toString()).trimmed();
        for (Folha& folha : folhas)
            importarTipo(folha);
        // "Cancelar" at the sheets' end still takes the whole workbook back.
        if (owner.stop && owner.stop->load())
            throw Cancelled();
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
    // The waits deep in the import (a workbook's reader, a photo another program holds) end with
    // its stop too.
    const thr::StopScope scope([this] { return stop && stop->load(); });
    d->res = {};
    try {
        d->conn.Open(d->connStr);
        // A workbook's rows are written in one transaction: they stay in memory until its commit,
        // so that the others may read meanwhile (the largest workbook the import takes fits).
        d->conn.keepChangesInMemory(kMemoriaDaTransacao);
        d->rsProf = std::make_unique<sql::Recordset>();
        d->rsProf->Open(QStringLiteral("SELECT * FROM TabAux_Profissionais"), d->conn, sql::adOpenKeyset, sql::adLockOptimistic);
        d->rsEmp = std::make_unique<sql::Recordset>();
        d->rsEmp->Open(QStringLiteral("SELECT * FROM TabAux_Empresas"), d->conn, sql::adOpenKeyset, sql::adLockOptimistic);
    } catch (const std::exception& e) {
        // The closing message says why, for each workbook.
        const QString motivo = QStringLiteral("o banco de dados não pôde ser aberto: %1").arg(motivoDaFalha(e));
        d->log(QStringLiteral("Banco de dados indisponível: %1").arg(motivoDaFalha(e)));
        for (const auto& rec : planilhas)
            if (rec.m_bImportar) {
                ++d->res.planilhasComFalha;
                d->res.falhas << QStringLiteral("%1: %2").arg(rec.m_strNomeArquivo, motivo);
            }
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
            if (onPlanilha)
                onPlanilha(i + 1, QString());
            continue;
        }
        // A workbook that yields no table failed too, with its reason.
        QString motivo;
        if (!rec.m_bImportar)
            motivo = rec.m_strSoftware.isEmpty() && rec.m_strVersao.isEmpty()
                         ? QStringLiteral("não tem a planilha \"Versão\" do formato do Quoral")
                         : QStringLiteral("o formato \"%1\" versão \"%2\" não é importado (são importados Quoral, "
                                          "DORAR e ZEZAR na versão 1.0.0.1)")
                               .arg(rec.m_strSoftware, rec.m_strVersao);
        else if (rec.m_nApartamentos <= 0 && rec.m_nCasas <= 0 && rec.m_nLotes <= 0)
            motivo = QStringLiteral("não há linhas de apartamentos, casas ou lotes para importar");
        if (!motivo.isEmpty()) {
            ++d->res.planilhasComFalha;
            d->res.falhas << QStringLiteral("%1: %2").arg(rec.m_strNomeArquivo, motivo);
            d->log(QStringLiteral("%1: planilha não importada (%2).").arg(rec.m_strNomeArquivo, motivo));
            if (onPlanilha)
                onPlanilha(i + 1, QString());
            continue;
        }
        if (onPlanilha)
            onPlanilha(i, rec.m_strNomeArquivo);
        const ResultadoImportacao before = d->res;
        d->lookupCache.clear();
        d->profissionaisVistos.clear();
        // A photo is never written over one that another row names (the names the rows hold are
        // read once the transaction holds the write lock, so no other save changes them); what a
        // workbook copied goes again unless its rows are committed.
        QSet<QString> nomeadas;
        PhotoStaging fotos([&nomeadas](const QString& name) { return nomeadas.contains(name); });
        // Nothing under a photo's name before its row is committed: a copy that dies meanwhile
        // leaves private files only, which the photo folder's leftover rule finishes or removes.
        fotos.PlaceWithTheRows({});
        d->fotos = &fotos;
        // Another user's write may hold the file: that workbook then fails with its reason.
        try {
            // A database this user may only read refuses the workbook before its slow part. A
            // failure of the database, not of a sheet, names no sheet.
            d->sheetName.clear();
            d->conn.requireWritable();
            // The slow part (the workbook's reading, the photos) is done before the transaction
            // begins: the others wait for this import's write lock only while its rows are written.
            d->prepararPlanilha(rec);
            // Its rows are read: the transaction only writes them.
            d->wb.reset();
            d->sheetName.clear();
            sql::Transaction planilha(d->conn);
            // The companies and professionals as stored now: another user's, or an earlier
            // workbook's that went with its rollback. Read here, a database the disk stopped
            // answering fails this workbook with its reason.
            d->rsProf->Requery();
            d->rsEmp->Requery();
            d->profissionaisVistos.clear();
            nomeadas = PhotoNamesOfAllRows(d->conn);
            // What copies that died in the photo folder left goes first, or takes the name its
            // committed row gives it; a new photo's name is one that no file holds either.
            if (!d->photoFolder.isEmpty())
                fotos.FilesThere(SettleLeftPhotos(
                    d->photoFolder, [&nomeadas](const QSet<QString>& names) { return names & nomeadas; },
                    [this] { return stop && stop->load(); }));
            if (stop && stop->load())
                throw Cancelled();
            d->gravarPlanilha();
            d->sheetName.clear();
            planilha.commit();
            for (const PhotoStaging::Refusal& semNome : fotos.Commit()) {
                // A file another database or program put under the name meanwhile: the photo went
                // in under a name of its own, which its row then names.
                QString motivo = QString::fromStdString(files::reasonOf(semNome.error));
                if (!semNome.takenAs.isEmpty()) {
                    try {
                        RenamePhotoInRows(d->conn, QFileInfo(semNome.target).fileName(), semNome.takenAs);
                        continue;
                    } catch (const sql::Error& e) {
                        motivo = motivoDaFalha(e);
                    }
                }
                d->res.fotosNaoImportadas << QStringLiteral("%1: foto \"%2\" gravada, mas não pôde receber seu nome na pasta de "
                                                            "fotos (%3); ela o recebe na próxima gravação de fotos.")
                                                 .arg(rec.m_strNomeArquivo, QFileInfo(semNome.target).fileName(), motivo);
                d->log(d->res.fotosNaoImportadas.back());
            }
        } catch (const Cancelled&) {
            d->voltarPara(before);
            d->res.cancelada = true;
            d->log(QStringLiteral("%1: importação cancelada; nada desta planilha foi gravado.").arg(rec.m_strNomeArquivo));
            d->fotos = nullptr; // its photos go with it
            d->fotosProntas.clear();
            d->aColocar.clear();
            d->folhas.clear();
            d->wb.reset();
            break;
        } catch (const std::exception& e) {
            d->voltarPara(before);
            ++d->res.planilhasComFalha;
            const QString onde = d->sheetName.isEmpty() ? rec.m_strNomeArquivo
                                                        : QStringLiteral("%1, %2").arg(rec.m_strNomeArquivo, d->sheetName);
            d->res.falhas << QStringLiteral("%1: %2").arg(onde, motivoDaFalha(e));
            d->log(QStringLiteral("%1: planilha não importada (%2).").arg(onde, motivoDaFalha(e)));
        }
        d->fotos = nullptr; // the photos of a workbook not committed go with it
        d->fotosProntas.clear();
        d->aColocar.clear();
        d->folhas.clear();
        d->wb.reset();
        if (onPlanilha)
            onPlanilha(i + 1, QString());
    }
    d->inserts.clear();
    d->rsProf.reset();
    d->rsEmp.reset();
    d->conn.Close();
    return d->res;
}
