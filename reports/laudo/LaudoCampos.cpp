/*
 * Fills the fields and photos of a report template page from the rows of one valuation, going by
 * the names of the template's objects. PreencherCamposLaudo walks the objects; for a text field,
 * TextoDoCampo takes a computed value or else a stored column, turns a code into its lookup text,
 * and then masks or formats it. Lookup tables are opened once and shared, so each search must set
 * its own position and each filter must be removed after use. Two private exceptions separate a
 * field that failed, which is reported by name, from one that does not apply and prints empty.
 */
#include "LaudoCampos.h"

#include "reports/engine/ReportGenerator.h"

#include "db/LookupHelpers.h"
#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"
#include "framework/Locale.h"
#include "framework/Numbers.h"
#include "grids/Mascaras.h"
#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/database/Recordset.h"

#include <QDateTime>
#include <QImageReader>

namespace {

using CampoError = CLaudoCampos::CampoError;

// A computed name reads a property column that this type's table does not have: the field
// prints empty without a message (the apartment templates also serve types 4 to 10).
struct CampoVazio {};

const QString kNaoInformado = QStringLiteral("Não informado");
const QString kNaoInformadoM = QStringLiteral("Não Informado");

// The column of a row; a missing column is an error of the field.
QVariant Coluna(const LaudoRow& row, QStringView name)
{
    const std::optional<QVariant> v = row.value(name);
    // Only an absent column is an error here. A null in a column that exists is returned as it is,
    // and the caller's conversion decides: ComoNumero rejects it, while ComoCodigo reads it as 0.
    if (!v)
        throw CampoError{};
    return *v;
}

// A column of the property row; a missing one empties the field silently.
QVariant ColunaImovel(const LaudoRow& row, QStringView name)
{
    const std::optional<QVariant> v = row.value(name);
    // CampoVazio ends in TextoDoCampo as an empty text, so the name is not reported as failed. A
    // null in an existing column still goes back to the caller, where ComoInteiro makes it a
    // failure.
    if (!v)
        throw CampoVazio{};
    return *v;
}

QString ComoTexto(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        throw CampoError{};
    return v.toString();
}

double ComoNumero(const QVariant& v)
{
    // A null must not count as 0 in a product, because the report would then print a zero amount
    // that nobody entered. Text is read with a decimal point whatever the locale, so "12,5" fails
    // too.
    if (v.isNull() || !v.isValid())
        throw CampoError{};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw CampoError{};
    return d;
}

int ComoInteiro(const QVariant& v)
{
    // The strict counterpart of ComoCodigo, for values the field cannot do without. A null
    // Logradouro_Tratamento therefore fails the whole address instead of searching for Id 0.
    if (v.isNull() || !v.isValid())
        throw CampoError{};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw CampoError{};
    return static_cast<int>(n);
}

// Codes and Ids are 32-bit; a null carries none and reads as 0.
int ComoCodigo(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // Text that is not a number also reads as 0, so callers handle it in the same way as a code
    // that was not chosen.
    return ok ? static_cast<int>(n) : 0;
}

QString Criterio(int code)
{
    return QStringLiteral("Id = %1").arg(code);
}

// Removes the filter whatever happens while it is set.
class FiltroTemporario {
public:
    // The recordset is shared by every field that uses the table, so a filter left behind would
    // hide rows from the next lookup. Values must be read while this object is alive.
    FiltroTemporario(sql::Recordset& rs, const QString& criterion) : m_rs(rs) { m_rs.setFilter(criterion); }
    ~FiltroTemporario()
    {
        // A destructor must not let an exception out: during the unwinding of a CampoError it
        // would end the program.
        try {
            m_rs.setFilter(QString());
        } catch (const sql::Error&) {
        }
    }
    FiltroTemporario(const FiltroTemporario&) = delete;
    FiltroTemporario& operator=(const FiltroTemporario&) = delete;

private:
    sql::Recordset& m_rs;
};

// The row with that Id, found from the first row; false when the table has no rows.
bool ProcurarId(sql::Recordset& rs, int id)
{
    // False means an empty table and leaves the choice to the caller. An Id missing from a table
    // that has rows throws below instead, so a caller's fallback for false does not cover that
    // case.
    if (rs.RecordCount() <= 0)
        return false;
    // The recordset still stands on the row of the previous search, and the search goes forward
    // from the current row. Without this step, looking for Id 3 after Id 8 could miss it.
    rs.MoveFirst();
    rs.Find(Criterio(id));
    if (rs.EndOfFile())
        throw CampoError{}; // no row has the Id
    return true;
}

// The methods differ in what happens when no row matches. FiltroContado prints the fallback text,
// Filtro and Busca fail the field, and Profissional prints the fallback for code 0 or an empty
// table but fails on an unknown Id.
enum class Metodo { FiltroContado, Filtro, Busca, Profissional };

// An entry with FiltroContado or Profissional needs a fallback text, since a null one would print
// as nothing. The type test works only with the two filter methods, because ProcurarId builds its
// own criterion from the Id alone. Column names are read as UTF-8 for their accents, field and
// table names as Latin-1, so keep those two in plain ASCII.
struct Codificado {
    const char* campo;
    const char* tabela;
    const char* coluna;
    Metodo metodo;
    const char* reserva; // fallback text, or null
    bool porTipo;        // also filtered by TpImovel
};

// Searches with a test of their status find no row the same way a plain search does, and a
// filter from the first row is a filter: four methods remain.
const Codificado kCodificados[] = {
    {"Produto", "TabAux_ATTE_Produto", "Produto", Metodo::FiltroContado, "Não informado", false},
    {"Linha", "TabAux_ATTE_Linha", "Linha", Metodo::FiltroContado, "Não informado", false},
    {"Fonte", "TabAux_ATTE_Fonte", "Fonte", Metodo::FiltroContado, "Não informado", false},
    {"UF", "TabAux_UF", "UF", Metodo::Filtro, nullptr, false},
    {"Municipio", "TabAux_Municipios", "Municipio", Metodo::FiltroContado, "Não informado", false},
    {"Logradouro_Tipo", "TabAux_Tipo_Logradouro", "Tipo de Logradouro", Metodo::Busca, nullptr, false},
    {"Bairro", "TabAux_Bairros", "Bairro", Metodo::Busca, nullptr, false},
    {"Logradouro_Tratamento", "TabAux_Tratamento_Logradouro", "Tratamento", Metodo::Busca, nullptr, false},
    {"Forma", "TabAux_Forma_Aproximada", "Forma", Metodo::Busca, nullptr, false},
    {"Cota_Greide", "TabAux_Cota_Greide", "Cota Greide", Metodo::Busca, nullptr, false},
    {"Inclinacao", "TabAux_Inclinacao", "Inclinação", Metodo::Busca, nullptr, false},
    {"Situacao", "TabAux_Situacao", "Situação", Metodo::Busca, nullptr, false},
    {"Superficie", "TabAux_Superficie", "Superficie", Metodo::Filtro, nullptr, true},
    {"Tipo", "TabAux_Tipo_Unidade", "Tipologia", Metodo::Filtro, nullptr, true},
    {"Uso", "TabAux_Uso_Predio", "Uso Prédio", Metodo::Filtro, nullptr, false},
    {"Posicao_Unid_Predio_Un", "TabAux_Posicao_Edificacao", "Posição", Metodo::Busca, nullptr, false},
    {"Posicao_Edificacao_Prd", "TabAux_Posicao_Edificacao", "Posição", Metodo::Busca, nullptr, false},
    {"Tipo_Teto_Un", "TabAux_Tipo_Teto", "Tipo Teto", Metodo::Busca, nullptr, false},
    {"Fechamento_Paredes", "TabAux_Tipo_Fechamento", "Tipo Fechamento", Metodo::Busca, nullptr, false},
    {"Padrao_Acabamento_Prd", "TabAux_Padrao_Acabamentos", "Padrão Acabamentos", Metodo::Filtro, nullptr, true},
    {"Padrao_Acabamento_Un", "TabAux_Padrao_Acabamentos", "Padrão Acabamentos", Metodo::Filtro, nullptr, true},
    {"Estado_Conservacao_Prd", "TabAux_Estado_Conservacao", "Estado de Conservação", Metodo::Filtro, nullptr, true},
    {"Estado_Conservacao_Un", "TabAux_Estado_Conservacao", "Estado de Conservação", Metodo::Filtro, nullptr, true},
    {"Absorcao_Mercado", "TabAux_Absorcao_Mercado", "Absorção Mercado", Metodo::Busca, nullptr, false},
    {"Desempenho_Mercado", "TabAux_Desempenho_Mercado", "Desempenho Mercado", Metodo::Busca, nullptr, false},
    {"Numero_Ofertas", "TabAux_Numero_Ofertas", "Numero Ofertas", Metodo::Busca, nullptr, false},
    {"Nivel_Demanda", "TabAux_Nivel_Demanda", "Nivel Demanda", Metodo::Busca, nullptr, false},
    {"Metodologia", "TabAux_Metodologia", "Metodologia", Metodo::Busca, nullptr, false},
    {"Nome_RT", "TabAux_Profissionais", "Nome", Metodo::Profissional, "Não Informado", false},
    {"Nome_RL", "TabAux_Profissionais", "Nome", Metodo::Profissional, "Não Informado", false},
};

// The "_Sim" and "_Nao" marks of the report's yes/no questions, and the column each reads.
struct Pergunta {
    const char* sim;
    const char* nao;
    const char* coluna;
};
// NomesCalculados and ValorCalculado both walk this table, so a new question needs just one row
// here. The mark names do not always follow the column: Pergunta_Vicios_Sim reads P_Vicios.
const Pergunta kPerguntas[] = {
    {"P_Estabilidade_Sim", "P_Estabilidade_Nao", "P_Estabilidade"},
    {"Pergunta_Vicios_Sim", "Pergunta_Vicios_Nao", "P_Vicios"},
    {"Pergunta_Habitabilidade_Sim", "Pergunta_Habitabilidade_Nao", "P_Habitabilidade"},
    {"Garantia_Sim", "Garantia_Nao", "P_Garantia"},
    {"Documentacao_Correta_Sim", "Documentacao_Correta_Nao", "Documentacao_Correta"},
};

QString DataDoUsuario(const QDate& date)
{
    return fw::displayLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

// --- lookups

CLaudoLookups::CLaudoLookups(const QString& connectionString) : m_strConnection(connectionString) {}

// Defined here, where sql::Recordset is a complete type, because destroying the owned recordsets
// needs its full definition.
CLaudoLookups::~CLaudoLookups() = default;

sql::Recordset& CLaudoLookups::Tabela(const QString& table)
{
    // A table is read once and then kept, so later changes to it in the database are not seen
    // through this object. The entry is added only after the open succeeds; a failed open throws
    // sql::Error and the next call tries again.
    auto it = m_Tabelas.find(table);
    if (it != m_Tabelas.end())
        return *it->second;
    sql::Connection conn;
    conn.Open(m_strConnection);
    auto rs = std::make_unique<sql::Recordset>();
    rs->Open(QStringLiteral("Select * From [%1]").arg(table), conn, sql::adOpenStatic, sql::adLockReadOnly,
             sql::adCmdText);
    return *m_Tabelas.emplace(table, std::move(rs)).first->second;
}

// --- text of a value

QString TextoDoValor(const QString& name, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // True prints as the cross of a box on the form, false as nothing. The "_Sim" and "_Nao"
        // marks depend on this.
        return value.toBool() ? QStringLiteral("X") : QString();
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text;
        // The ideal fraction needs more places than an amount: 0.01234567 would print as 0.01 with
        // two decimals.
        FormatDouble(text, value.toDouble(), name == u"Fracao_Ideal" ? 8 : 2);
        return text;
    }
    case QMetaType::QDate:
        return DataDoUsuario(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QString();
        // A column holding just a date arrives with the time 00:00, which is left out. A time of
        // 14:30 would be added after the date as 14:30:00.
        if (dt.time() == QTime(0, 0))
            return DataDoUsuario(dt.date());
        return DataDoUsuario(dt.date()) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// --- fields

const QStringList& CLaudoCampos::NomesCalculados()
{
    // These names must match the branches of ValorCalculado; a name added there has to be added
    // here as well, except for the question marks, which come from kPerguntas. The list is built
    // on the first call and then reused.
    static const QStringList names = [] {
        QStringList list{"Endereco", "Extenso", "Local_Data", "Idade_Estimada_Un", "Produto_Terreno",
                         "Produto_Edificacao", "Produto_Benfeitorias", "Valor_Total_Somatorio",
                         "Especificacao_Avaliacao", "Cobertas", "Descobertas", "Usos_Predio", "CPF_RT", "CPF_RL",
                         "Empresa_Contratada", "CNPJ", "Pergunta_Liquidez_Valorizante",
                         "Pergunta_Liquidez_Desvalorizante", "Pergunta_Liquidez_Nenhum"};
        for (const Pergunta& p : kPerguntas)
            list << QLatin1String(p.sim) << QLatin1String(p.nao);
        return list;
    }();
    return names;
}

CLaudoCampos::CLaudoCampos(const LaudoRows& rows, CLaudoLookups& lookups, int tpImovel, const QString& photoFolder)
    : m_Rows(rows), m_Lookups(lookups), m_nTpImovel(tpImovel), m_strPastaFotos(photoFolder)
{
}

void CLaudoCampos::TraduzirCampoCodificado(const QString& name, QVariant& value)
{
    const Codificado* entry = nullptr;
    for (const Codificado& c : kCodificados)
        if (name == QLatin1String(c.campo)) {
            entry = &c;
            break;
        }
    // A name without an entry keeps its value, so the caller can pass every field through here
    // without testing it first.
    if (!entry)
        return;
    // Types other than 1 and 3 leave this field blank before any lookup, so a code with no
    // matching row is not reported for them.
    if (name == u"Superficie" && m_nTpImovel != 1 && m_nTpImovel != 3) {
        value = QString();
        return;
    }
    const int code = ComoCodigo(value);
    const QString column = QString::fromUtf8(entry->coluna);
    sql::Recordset& rs = m_Lookups.Tabela(QString::fromLatin1(entry->tabela));
    QString criterion = Criterio(code);
    if (entry->porTipo)
        criterion += QStringLiteral(" And TpImovel = %1").arg(m_nTpImovel);

    switch (entry->metodo) {
    case Metodo::FiltroContado: {
        // The filter lasts until the end of this block, so both the count and the value come from
        // the matching rows. A null code looks for Id 0 and, when no row has it, prints the
        // fallback.
        FiltroTemporario filter(rs, criterion);
        value = rs.RecordCount() > 0 ? rs.value(column) : QVariant(QString::fromUtf8(entry->reserva));
        break;
    }
    case Metodo::Filtro: {
        FiltroTemporario filter(rs, criterion);
        if (rs.RecordCount() <= 0)
            throw CampoError{};
        value = rs.value(column);
        break;
    }
    case Metodo::Busca:
        if (!ProcurarId(rs, code))
            throw CampoError{};
        value = rs.value(column);
        break;
    case Metodo::Profissional:
        if (code == 0 || !ProcurarId(rs, code)) {
            value = QString::fromUtf8(entry->reserva);
            break;
        }
        // The RT prints with the CREA in brackets and fails if either text is null; the RL prints
        // the name alone, and a null name prints empty. Passing both texts in one call to arg
        // keeps a percent sign in the name from being taken for a placeholder.
        if (name == u"Nome_RT")
            value = QStringLiteral("%1 (%2)").arg(ComoTexto(rs.value(u"Nome")), ComoTexto(rs.value(u"CREA")));
        else
            value = rs.value(u"Nome");
        break;
    }
}

std::optional<QVariant> CLaudoCampos::ValorCalculado(const QString& name, bool& computed)
{
    // Set before any branch, so a computed name with a null result is not looked up again among
    // the stored columns. It goes back to false only when no branch has matched.
    computed = true;
    const LaudoRow& laudo = m_Rows.laudo;
    const LaudoRow& endereco = m_Rows.endereco;
    const LaudoRow& imovel = m_Rows.imovel;

    if (name == u"Endereco") {
        const QString t = LookupAuxText(&m_Lookups.Tabela(QStringLiteral("TabAux_Tratamento_Logradouro")),
                                        QStringLiteral("Tratamento"),
                                        ComoInteiro(Coluna(endereco, u"Logradouro_Tratamento")));
        const QString l = LookupAuxText(&m_Lookups.Tabela(QStringLiteral("TabAux_Logradouro")),
                                        QStringLiteral("Logradouro"), ComoInteiro(Coluna(endereco, u"Logradouro_Nome")));
        return QVariant(EnderecoEmLinha({{"", t}, {" ", l}, {", ", ComoTexto(Coluna(endereco, u"Numero"))}}));
    }
    if (name == u"Extenso")
        return QVariant(AmountInWords(ComoNumero(Coluna(laudo, u"Valor_Avaliacao"))));
    if (name == u"Local_Data") {
        const QString local = ComoTexto(Coluna(laudo, u"Local_Avaliacao"));
        const QVariant data = Coluna(laudo, u"Data_Avaliacao");
        const QDate date = data.isNull() ? QDate() : data.toDate();
        return QVariant(local + QStringLiteral(", ")
                        + (date.isValid() ? DataDoUsuario(date) : QStringLiteral("Invalid DateTime")));
    }
    // The unit's age is read from the building's column. As computed names come first, a stored
    // column with the requested name would not be used.
    if (name == u"Idade_Estimada_Un")
        return ColunaImovel(imovel, u"Idade_Estimada_Prd");

    // An area of 200 at 50 per square metre gives 10000. A null factor fails the field, and a
    // single null among the six factors also fails the total.
    auto produto = [&](QStringView area, QStringView unit) {
        return ComoNumero(Coluna(laudo, area)) * ComoNumero(Coluna(laudo, unit));
    };
    if (name == u"Produto_Terreno")
        return QVariant(produto(u"Terreno_Area", u"Terreno_Valor_M2"));
    if (name == u"Produto_Edificacao")
        return QVariant(produto(u"Edificacao_Area", u"Edificacao_Valor_M2"));
    if (name == u"Produto_Benfeitorias")
        return QVariant(produto(u"Benfeitorias_Areas", u"Benfeitorias_Valor_M2"));
    // The products are added at full precision and formatted once. Three products of 0.3125 give
    // 0.9375, which can differ in the last place from the sum of the three printed amounts.
    if (name == u"Valor_Total_Somatorio")
        return QVariant(produto(u"Terreno_Area", u"Terreno_Valor_M2") + produto(u"Edificacao_Area", u"Edificacao_Valor_M2")
                        + produto(u"Benfeitorias_Areas", u"Benfeitorias_Valor_M2"));
    if (name == u"Especificacao_Avaliacao") {
        const QString p = LookupAuxText(&m_Lookups.Tabela(QStringLiteral("TabAux_Grau_Precisao")),
                                        QStringLiteral("Grau Precisão"), ComoInteiro(Coluna(laudo, u"Grau_Precisao")));
        const QString f = LookupAuxText(&m_Lookups.Tabela(QStringLiteral("TabAux_Grau_Fundamentacao")),
                                        QStringLiteral("Grau Fundamentação"),
                                        ComoInteiro(Coluna(laudo, u"Grau_Fundamentacao")));
        return QVariant(QStringLiteral("%1 / %2").arg(p, f));
    }
    // Two free and one blocked space print as "3": the sum is an integer, so it gets no decimals.
    // A property type without these columns prints nothing, while a null count is reported as a
    // failure.
    if (name == u"Cobertas")
        return QVariant(ComoInteiro(ColunaImovel(imovel, u"Qtd_Vagas_Cobertas_Livres_Un"))
                        + ComoInteiro(ColunaImovel(imovel, u"Qtd_Vagas_Cobertas_Presas_Un")));
    if (name == u"Descobertas")
        return QVariant(ComoInteiro(ColunaImovel(imovel, u"Qtd_Vagas_Descobertas_Livres_Un"))
                        + ComoInteiro(ColunaImovel(imovel, u"Qtd_Vagas_Descobertas_Presas_Un")));
    if (name == u"Usos_Predio") {
        const int id = ComoCodigo(ColunaImovel(imovel, u"Uso_Predio_Prd"));
        sql::Recordset& rs = m_Lookups.Tabela(QStringLiteral("TabAux_Uso_Predio"));
        if (!ProcurarId(rs, id))
            throw CampoError{};
        return rs.value(u"Uso Prédio");
    }
    if (name == u"CPF_RT" || name == u"CPF_RL" || name == u"Empresa_Contratada" || name == u"CNPJ") {
        // The Nome columns hold Ids, not names. Only CPF_RT follows the RT; the CPF of the RL, the
        // company and its CNPJ all follow the RL, so changing the RL changes the company printed.
        const int id = ComoCodigo(Coluna(laudo, name == u"CPF_RT" ? u"Nome_RT" : u"Nome_RL"));
        sql::Recordset& prof = m_Lookups.Tabela(QStringLiteral("TabAux_Profissionais"));
        if (id == 0 || !ProcurarId(prof, id))
            return QVariant(kNaoInformadoM);
        if (name.startsWith(u"CPF"))
            return QVariant(ComoTexto(prof.value(u"CPF")));
        // The second step goes from the professional's row to the company through Id_CNPJ. A
        // professional without a company reads as 0, and the field fails unless a company has that
        // Id.
        const int empresa = ComoCodigo(prof.value(u"Id_CNPJ"));
        sql::Recordset& empresas = m_Lookups.Tabela(QStringLiteral("TabAux_Empresas"));
        if (!ProcurarId(empresas, empresa))
            throw CampoError{}; // no company to search
        return QVariant(ComoTexto(empresas.value(name == u"CNPJ" ? u"CNPJ" : u"Razao_Social")));
    }
    for (const Pergunta& p : kPerguntas) {
        if (name == QLatin1String(p.sim))
            return Coluna(laudo, QString::fromLatin1(p.coluna));
        if (name == QLatin1String(p.nao)) {
            // A question not yet answered is null and must leave both boxes empty; negating it
            // directly would mark "Não".
            const QVariant v = Coluna(laudo, QString::fromLatin1(p.coluna));
            return v.isNull() ? QVariant() : QVariant(!v.toBool());
        }
    }
    if (name.startsWith(u"Pergunta_Liquidez_")) {
        const int code = ComoCodigo(Coluna(laudo, u"P_Valorizantes_Desvalorizantes"));
        if (name == u"Pergunta_Liquidez_Valorizante")
            return QVariant(code == 1);
        if (name == u"Pergunta_Liquidez_Desvalorizante")
            return QVariant(code == 2);
        // Every code other than 1 and 2 counts as neither, including the 0 read from a null, so
        // exactly one of the three boxes is marked.
        if (name == u"Pergunta_Liquidez_Nenhum")
            return QVariant(code < 1 || code > 2);
    }
    computed = false;
    return std::nullopt;
}

std::optional<QVariant> CLaudoCampos::ValorDoCampo(const QString& name)
{
    bool computed = false;
    std::optional<QVariant> value = ValorCalculado(name, computed);
    if (computed)
        return value;
    // The first row that has the column wins, even when its value there is null. The order matters
    // for names found in more than one row: the report's own column hides that of the property.
    for (const LaudoRow* row : {&m_Rows.laudo, &m_Rows.endereco, &m_Rows.vistoria, &m_Rows.imovel})
        if (std::optional<QVariant> v = row->value(name))
            return v;
    return std::nullopt;
}

QString CLaudoCampos::TextoDoCampo(const QString& name)
{
    try {
        std::optional<QVariant> value = ValorDoCampo(name);
        if (!value)
            return QString();
        // The code becomes text before masking and formatting, which work on the final value.
        // Computed names pass through unchanged, since none of them is in kCodificados.
        TraduzirCampoCodificado(name, *value);
        // A code prints in its mask, as the forms show it and the full report writes it, whether
        // it was stored with the mask's characters or as its digits alone; one typed in part
        // prints what was typed, never the mask's empty places.
        static const struct {
            const char* campo;
            const mascaras::Mascara& mascara;
        } mascarados[] = {{"Ordem_Servico", mascaras::kOS},    {"CPF_Interessado", mascaras::kCPF},
                          {"CNPJ_Interessado", mascaras::kCNPJ}, {"CEP", mascaras::kCEP},
                          {"CPF_RT", mascaras::kCPF},            {"CPF_RL", mascaras::kCPF},
                          {"CNPJ", mascaras::kCNPJ}};
        for (const auto& m : mascarados)
            if (name == QLatin1String(m.campo))
                return mascaras::ComMascara(m.mascara, TextoDoValor(name, *value));
        return TextoDoValor(name, *value);
    } catch (const CampoVazio&) {
        return QString();
    } catch (const sql::Error&) {
        // Database errors become the field's own error, so one failed lookup costs one field and
        // the rest of the page is still filled.
        throw CampoError{};
    }
}

QImage CLaudoCampos::Foto(const QString& path)
{
    auto it = m_Fotos.constFind(path);
    if (it != m_Fotos.constEnd())
        return *it;
    QImageReader reader(path);
    // Applies the orientation stored in the photo, so pictures taken with the camera turned are
    // drawn upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A file that could not be read is kept as a null image too, so it is not tried again. A photo
    // replaced on disk under the same path keeps its old picture as long as this object lives.
    m_Fotos.insert(path, image);
    return image;
}

QStringList CLaudoCampos::PreencherCamposLaudo(CReportGenerator& report, int page, bool preview)
{
    QStringList failed;
    report.ClearData();
    // Pages count from 1 and the generator's sections from 0, so page 1 fills section 0.
    const int section = page - 1;
    const int count = report.GetObjectCount(section);
    for (int i = 0; i < count; ++i) {
        const QString name = report.GetObjectName(i, section);
        if (name.isEmpty())
            continue;
        const int type = report.GetObjectType(name, section);
        if (type == CDrawObject::kField) {
            try {
                report.SetFieldText(name, TextoDoCampo(name), section);
            } catch (const CampoError&) {
                // The text was not set, so the field stays as ClearData left it, and the loop goes
                // on with the next object.
                failed << name;
            }
        } else if (type == CDrawObject::kPictureGDI) {
            // The picture object's name is a column of the inspection row, and that column holds
            // the photo's file name. A missing column is reported like a failed field.
            const std::optional<QVariant> stored = m_Rows.vistoria.value(name);
            if (!stored) {
                failed << name;
                continue;
            }
            if (stored->isNull())
                continue; // keeps the picture it has
            // The cast relies on the type test above, which was made with the same name and
            // section.
            auto* picture = static_cast<CDrawPictureGDI*>(report.FindObject(name, section));
            // A photo missing from the folder, or a file that is no picture, leaves the frame empty.
            const QString path = PhotoFileToRead(m_strPastaFotos, stored->toString());
            picture->SetImage(path.isEmpty() ? QImage() : Foto(path), path);
            picture->SetPreview(preview);
        }
    }
    return failed;
}
