/*
 * Opens a lookup table chosen by number and reads, finds or inserts a text in it. The number picks
 * a name and a length cap from a fixed list, and the name reaches the row accessor before the
 * rowset opens, so one pair of bindings, Id and text, serves whichever table is chosen. Opening
 * comes first: finding and inserting refuse to work without an open rowset. Reads and insertions
 * share m_Id and m_Text, so a later call replaces what an earlier one left there.
 */
#include "db/TabAuxAccessor.h"

#include "platform/database/Types.h"

namespace {

struct AuxTable {
    const char* name;
    // Counted in characters without the terminator; m_Text[256] limits it to 255, so a larger cap
    // needs a larger buffer.
    int cap;
};

// By number 1 to 62, in alphabetical order of the names; 11 and 13 have no table.
const AuxTable kAuxTables[62] = {
    {"TabAux_Absorcao_Mercado", 255}, {"TabAux_Acesso_Loja", 255}, {"TabAux_ATTE_Fonte", 255},
    {"TabAux_ATTE_Linha", 255}, {"TabAux_ATTE_Produto", 255}, {"TabAux_Bairros", 255},
    {"TabAux_Cota_Greide", 255}, {"TabAux_Datum", 255}, {"TabAux_Desempenho_Mercado", 255},
    {"TabAux_Disponibilidade_Agua", 29}, {nullptr, 0}, {"TabAux_Estado_Conservacao", 30},
    {nullptr, 0}, {"TabAux_Fechamento_Contorno", 255}, {"TabAux_Fechamento_Lote", 255},
    {"TabAux_Forma_Aproximada", 255}, {"TabAux_Grau_Fundamentacao", 255}, {"TabAux_Grau_Precisao", 255},
    {"TabAux_Implantacao_Lote", 255}, {"TabAux_Inclinacao", 255}, {"TabAux_Informante_Classificacao", 255},
    {"TabAux_Insercao_Unidade", 255}, {"TabAux_Liquidez", 255}, {"TabAux_Logradouro", 255},
    {"TabAux_Manobras", 29}, {"TabAux_Metodologia", 255}, {"TabAux_Municipios", 255},
    {"TabAux_Nivel_Demanda", 255}, {"TabAux_Numero_Ofertas", 255}, {"TabAux_Orientacao_Face", 255},
    {"TabAux_Origem_Informacao", 19}, {"TabAux_Padrao_Acabamentos", 29}, {"TabAux_Polos_Desvalorizantes", 255},
    {"TabAux_Polos_Valorizantes", 255}, {"TabAux_Posicao_Edificacao", 255}, {"TabAux_Situacao", 255},
    {"TabAux_Solo_Erosao_Laminar", 29}, {"TabAux_Solo_Fertilidade", 29}, {"TabAux_Solo_Inundacao", 29},
    {"TabAux_Solo_Permeabilidade", 29}, {"TabAux_Solo_Profundidade", 29}, {"TabAux_Superficie", 49},
    {"TabAux_Tipo_Cobertura", 255}, {"TabAux_Tipo_Esquadria", 255}, {"TabAux_Tipo_Estrutura", 29},
    {"TabAux_Tipo_Fechamento", 255}, {"TabAux_Tipo_Galpao", 29}, {"TabAux_Tipo_Lavoura", 29},
    {"TabAux_Tipo_Logradouro", 19}, {"TabAux_Tipo_Negocio", 19}, {"TabAux_Tipo_Pastagem", 29},
    {"TabAux_Tipo_Piso", 255}, {"TabAux_Tipo_Teto", 255}, {"TabAux_Tipo_Unidade", 255},
    {"TabAux_Tipo_Via", 29}, {"TabAux_Tipos_Imoveis", 255}, {"TabAux_Tratamento_Logradouro", 19},
    {"TabAux_UF", 2}, {"TabAux_Uso_Predio", 255}, {"TabAux_Uso_Predominante", 49},
    {"TabAux_Versao", 2}, {"TabAux_Vista_Panoramica", 255},
};

} // namespace

// The base gets an empty table name because OpenByNumber sets it later. Statuses and lengths are
// indexed by column ordinal, 1 for Id and 2 for the text. Id has its own accessor so that an
// insertion through accessor 1 leaves it out.
CTabAuxAccessor::CTabAuxAccessor() : sql::RowAccessor(QString())
{
    addAccessor(0, true);
    bindColumn(0, 1, sql::DBTYPE_I4, &m_Id, &m_length[1], &m_status[1]);
    addAccessor(1, true);
    bindText(1, 2, m_Text, &m_length[2], &m_status[2]);
}

QString CTabAuxAccessor::TableName(int number)
{
    // The range test must come before the lookup; number 6 then reads entry 5, TabAux_Bairros.
    if (number < 1 || number > 62 || !kAuxTables[number - 1].name)
        return QString();
    return QString::fromLatin1(kAuxTables[number - 1].name);
}

int CTabAuxAccessor::TextCap(int number)
{
    return number < 1 || number > 62 ? 0 : kAuxTables[number - 1].cap;
}

sql::HRESULT CTabAuxAccessor::OpenAll(const QString& initString, int tableNumber)
{
    m_nTableNumber = tableNumber;
    const sql::HRESULT hr = OpenDataSource(initString);
    if (sql::FAILED(hr))
        return hr;
    return OpenByNumber();
}

sql::HRESULT CTabAuxAccessor::OpenByNumber()
{
    // The number is 0 until OpenAll or InsertText sets it, which yields an empty name and
    // DB_E_NOTABLE.
    const QString name = TableName(m_nTableNumber);
    if (name.isEmpty())
        return sql::DB_E_NOTABLE;
    setTableName(name);
    return OpenRowset();
}

sql::HRESULT CTabAuxAccessor::FindText(const QString& text)
{
    if (!IsOpen())
        return sql::E_FAIL;
    const sql::HRESULT first = MoveFirst();
    // The first row is already current after MoveFirst, so it is compared here before FindNextRow
    // goes on with the text column.
    if (first == sql::S_OK && sql::foldCompare(sql::fromWStr(m_Text, 256), text) == 0)
        return sql::S_OK;
    if (first != sql::S_OK)
        return first; // DB_S_ENDOFROWSET on an empty table
    return FindNextRow(2, sql::DBCOMPAREOPS_EQ | sql::DBCOMPAREOPS_CASEINSENSITIVE, QVariant(text));
}

std::int32_t CTabAuxAccessor::InsertText(const QString& text, int tableNumber)
{
    // The row goes into the rowset that is already open; the number given here picks the cap and
    // is what a later OpenByNumber will use.
    m_nTableNumber = tableNumber;
    const int cap = TextCap(tableNumber);
    if (cap <= 0 || !IsOpen())
        return 0;
    // Table 58 has cap 2, so "Rio" is stored as "Ri".
    m_length[2] = sql::toWStr(text.left(cap), m_Text, 256);
    m_status[2] = sql::DBSTATUS_S_OK;
    if (Insert(1, true) != sql::S_OK)
        return 0;
    if (UpdateAll() != sql::S_OK)
        return 0;
    // Id is read last because the database assigns it when the row is written.
    if (GetData(0) != sql::S_OK)
        return 0;
    return m_Id;
}
