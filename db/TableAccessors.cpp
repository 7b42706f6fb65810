/*
 * Builds the record-table accessors from the column lists and fills in the starting values of new
 * rows. Each constructor expands its table's column list once per accessor number and binds the
 * columns whose ordinals fall in the wanted range to members of the same name. The functions that
 * prepare a new row expand the same lists again, so a column's name, kind and ordinal have a
 * single source. They change the members in memory and leave the insertion to the caller.
 */
#include "db/TableAccessors.h"

#include <QDateTime>

#include <initializer_list>

namespace {

// Takes the kind as text because the binding macro passes it with #kind. The first letter decides,
// and the second is needed just to tell I2 from I4. Currency shares DBTYPE_R8 with R8 since both
// are held in a double member; what matches no letter, such as WSTR, is bound as wide text.
constexpr sql::DBTYPE dbType(const char* kind)
{
    return kind[0] == 'I' && kind[1] == '2' ? sql::DBTYPE_I2
         : kind[0] == 'I' ? sql::DBTYPE_I4
         : kind[0] == 'R' || kind[0] == 'C' ? sql::DBTYPE_R8
         : kind[0] == 'B' ? sql::DBTYPE_BOOL
         : kind[0] == 'T' ? sql::DBTYPE_DBTIMESTAMP
         : sql::DBTYPE_WSTR;
}

// Currency columns are bound with precision 19 and scale 4, which is how they differ from plain R8
// columns after dbType has mapped both to the same type.
constexpr bool isCurrency(const char* kind) { return kind[0] == 'C'; }

} // namespace

// Binds every column whose ordinal lies in [first, last] to accessor `acc`.
#define QUORAL_BIND_COLUMN(ord, name, kind, cap)                                                      \
    if (ord >= first && ord <= last)                                                                  \
        bindColumn(acc, ord, dbType(#kind), &m_##name, &m_length[ord], &m_status[ord],                \
                   sql::DBLENGTH(sizeof(m_##name)), isCurrency(#kind) ? 19 : 0, isCurrency(#kind) ? 4 : 0);
// The names acc, first and last are read by QUORAL_BIND_COLUMN, so they must keep these spellings.
// The do block gives them a scope of their own, which lets one constructor use the macro several
// times. The list expands to one test per column, and those outside the range bind nothing.
#define QUORAL_BIND_RANGE(Table, number, autoFetch, from, to)                                         \
    do {                                                                                              \
        const int acc = number, first = from, last = to;                                              \
        addAccessor(acc, autoFetch);                                                                  \
        QUORAL_COLUMNS_##Table(QUORAL_BIND_COLUMN)                                                    \
    } while (false)

// The parameter is both pasted into the class name and turned into the table name, so the class
// and the database table must be spelled alike.
#define QUORAL_LINKED_TABLE(Table)                                                                    \
    C##Table##Accessor::C##Table##Accessor() : sql::RowAccessor(QStringLiteral(#Table))               \
    {                                                                                                 \
        QUORAL_BIND_RANGE(Table, 0, true, 1, 1);                                                      \
        QUORAL_BIND_RANGE(Table, 1, true, 2, kColumns);                                               \
    }

// Id_Vistoria is bound twice, in accessors 1 and 2, to the same member, status and length. Reading
// it through accessor 2 therefore replaces the value that accessor 1 left.
#define QUORAL_PROPERTY_TABLE(Table)                                                                  \
    C##Table##Accessor::C##Table##Accessor() : sql::RowAccessor(QStringLiteral(#Table))               \
    {                                                                                                 \
        QUORAL_BIND_RANGE(Table, 0, true, 1, 1);                                                      \
        QUORAL_BIND_RANGE(Table, 1, true, 2, kColumns);                                               \
        QUORAL_BIND_RANGE(Table, 2, true, col_Id_Vistoria, col_Id_Vistoria);                          \
    }

QUORAL_LINKED_TABLE(TabAux_Endereco)
QUORAL_LINKED_TABLE(TabAux_Evento)
QUORAL_LINKED_TABLE(TabAux_Condominio)
QUORAL_LINKED_TABLE(TabAux_Vistoria)

CTabAux_Laudo_AvaliacaoAccessor::CTabAux_Laudo_AvaliacaoAccessor()
    : sql::RowAccessor(QStringLiteral("TabAux_Laudo_Avaliacao"))
{
    // Only the key comes with a move or find; the other columns are read on demand.
    QUORAL_BIND_RANGE(TabAux_Laudo_Avaliacao, 0, true, 1, 1);
    // With the automatic read off, a move leaves these members as they were, so call GetData
    // before using them for the new row.
    QUORAL_BIND_RANGE(TabAux_Laudo_Avaliacao, 1, false, 2, 101);
    // Accessors 2, 3 and 4 split accessor 1's range without gap or overlap: 49, 20 and 31 columns
    // make the 100 of ordinals 2 to 101. They share its members, so reading one part leaves the
    // other parts' values from an earlier read in place.
    QUORAL_BIND_RANGE(TabAux_Laudo_Avaliacao, 2, false, 2, 50);
    QUORAL_BIND_RANGE(TabAux_Laudo_Avaliacao, 3, false, 51, 70);
    QUORAL_BIND_RANGE(TabAux_Laudo_Avaliacao, 4, false, 71, 101);
}

QUORAL_PROPERTY_TABLE(TAB_Apartamentos)
QUORAL_PROPERTY_TABLE(TAB_Casas)
QUORAL_PROPERTY_TABLE(TAB_Terrenos)
QUORAL_PROPERTY_TABLE(TAB_Lojas)
QUORAL_PROPERTY_TABLE(TAB_Escritorios)
QUORAL_PROPERTY_TABLE(TAB_Glebas)
QUORAL_PROPERTY_TABLE(TAB_Imoveis_Rurais)
QUORAL_PROPERTY_TABLE(TAB_Garagens)
QUORAL_PROPERTY_TABLE(TAB_Armazens)
QUORAL_PROPERTY_TABLE(TAB_Sitios_Historicos)

namespace {

// Now, local time to the second, as the new rows' timestamps hold it.
sql::DBTIMESTAMP nowStamp()
{
    QDateTime now = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return sql::toTimestamp(now);
}

// A linear search is enough for these short lists. Ordinals start at 1, so an entry of 0 matches
// no column.
constexpr bool listed(int ord, std::initializer_list<int> ords)
{
    for (int o : ords)
        if (o == ord)
            return true;
    return false;
}

} // namespace

// Sets the yes/no columns whose ordinals are in `trueOrds` to true.
#define QUORAL_TRUE_I2(ord, name)
#define QUORAL_TRUE_I4(ord, name)
#define QUORAL_TRUE_R8(ord, name)
#define QUORAL_TRUE_CUR(ord, name)
#define QUORAL_TRUE_TS(ord, name)
#define QUORAL_TRUE_WSTR(ord, name)
// The yes/no kind is the one that expands to code. An ordinal of another kind in trueOrds has no
// effect, because its macro above is empty.
#define QUORAL_TRUE_BOOL(ord, name) if (listed(ord, trueOrds)) m_##name = sql::VARIANT_TRUE;
// The kind is pasted into the macro name, so a new kind in the column lists needs its own
// QUORAL_TRUE_ macro here, even an empty one.
#define QUORAL_SET_TRUE(ord, name, kind, cap) QUORAL_TRUE_##kind(ord, name)

// ResetRecord has to run first, since it would wipe the flags and the final column if it came
// later. The record number is assigned after the flags and goes into m_Reservado_Final.
#define QUORAL_PROPERTY_DEFAULTS(Table, Operation, ...)                                              \
    void C##Table##Accessor::Operation(std::int32_t nNewRecordValue)                                  \
    {                                                                                                 \
        ResetRecord();                                                                                \
        const std::initializer_list<int> trueOrds = {__VA_ARGS__};                                    \
        (void)trueOrds;                                                                               \
        QUORAL_COLUMNS_##Table(QUORAL_SET_TRUE)                                                       \
        m_Reservado_Final = nNewRecordValue;                                                          \
    }

// The second argument is the method's name and must match the one the header declares for that
// table; the generated body is the same for both names. The columns after it start as true.
QUORAL_PROPERTY_DEFAULTS(TAB_Apartamentos, SetNewRecordDefaults, col_Eq_Pilotis_Prd, col_Eq_Armarios_Embutidos_Un)
QUORAL_PROPERTY_DEFAULTS(TAB_Casas, ClearRecord, col_Estacionamento_Un, col_Eq_Armarios_Un)
QUORAL_PROPERTY_DEFAULTS(TAB_Terrenos, ClearRecord, col_Residencial)
QUORAL_PROPERTY_DEFAULTS(TAB_Lojas, ClearRecord, col_Eq_Sanitarios_Clientes_Un, col_Eq_Sistema_Alarme_Un)
QUORAL_PROPERTY_DEFAULTS(TAB_Escritorios, SetNewRecordDefaults, col_Eq_Sanitarios_Clientes_Un, col_Eq_Sistema_Alarme_Un)
QUORAL_PROPERTY_DEFAULTS(TAB_Glebas, ClearRecord, col_Esquina_Un, col_Infra_Agua_Pluvial, col_Infra_Pavimentacao,
                         col_Infra_Agua, col_Infra_Esgoto, col_Infra_Energia, col_Infra_Iluminacao, col_Infra_Telefone)
QUORAL_PROPERTY_DEFAULTS(TAB_Imoveis_Rurais, ClearRecord, col_Eq_Agua_Canalizada_Un, col_Eq_Geracao_Energia_Un,
                         col_Eq_Rede_Energia_Un)
QUORAL_PROPERTY_DEFAULTS(TAB_Garagens, SetNewRecordDefaults, col_Uso_Manobrista, col_Servico_Vigias,
                         col_Portao_Controle_Distancia)
// The warehouse's five check boxes ("Laje", "Cantina/Bar", "Gerador energia", "Entrada carreta",
// "Entrada de Baú") start false like every other flag.
QUORAL_PROPERTY_DEFAULTS(TAB_Armazens, SetNewRecordDefaults, 0)
QUORAL_PROPERTY_DEFAULTS(TAB_Sitios_Historicos, ClearRecord, col_Valor_Historico_Un, col_Eq_Interfone_Un,
                         col_Eq_Salao_Festas_Un)

void CTabAux_EnderecoAccessor::SetNewRecordDefaults()
{
    // The reset comes before the assignments because it zeroes the whole record, including the
    // columns set below.
    ResetRecord();
    m_Hemisferio_Sul = sql::VARIANT_TRUE;
    m_Datum = 1;
    m_UF = 0;
    m_Municipio = 5639;
    m_Bairro = 1;
    m_Logradouro_Nome = 1;
}

void CTabAux_EventoAccessor::SetNewRecordDefaults()
{
    ResetRecord();
    // The clock is read once so that the three dates are equal; separate calls could fall on
    // either side of a second.
    const sql::DBTIMESTAMP now = nowStamp();
    m_Data_Evento = now;
    m_Data_Coleta = now;
    m_Data_Contrato = now;
}

void CTabAux_CondominioAccessor::SetNewRecordDefaults()
{
    ResetRecord();
    const std::initializer_list<int> trueOrds = {col_Eq_Pavimentacao_Cond, col_Eq_Rede_Agua_Cond, col_Eq_Rede_Esgosto_Cond,
                                                 col_Eq_Portaria_Guarita_Cond, col_Eq_Salao_Festas_Cond};
    // The macro looks for a local named trueOrds, so the list above must keep that name.
    QUORAL_COLUMNS_TabAux_Condominio(QUORAL_SET_TRUE)
}

void CTabAux_VistoriaAccessor::SetNewRecordDefaults()
{
    ResetRecord();
    m_Imovel_Vistoriado = sql::VARIANT_TRUE;
    m_Responsavel_Vistoria = 1;
    m_Data_Inclusao = nowStamp();
}

void CTabAux_Laudo_AvaliacaoAccessor::SetNewRecordDefaults()
{
    ResetRecord();
    m_Produto = 1;
    m_Fonte = 1;
    m_Linha = 1;
    // These are bare ordinals, not col_ names, so renumbering the columns of this table means
    // changing them too. They span the ranges of several accessors: 13 belongs to accessor 2, 91
    // and 96 to accessor 4.
    const std::initializer_list<int> trueOrds = {13, 17, 18, 19, 20, 21, 22, 24, 25, 26, 30, 31, 32, 91, 96};
    QUORAL_COLUMNS_TabAux_Laudo_Avaliacao(QUORAL_SET_TRUE)
    m_Data_Avaliacao = nowStamp();
}
