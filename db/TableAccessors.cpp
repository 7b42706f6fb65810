#include "db/TableAccessors.h"

namespace {

constexpr sql::DBTYPE dbType(const char* kind)
{
    return kind[0] == 'I' && kind[1] == '2' ? sql::DBTYPE_I2
         : kind[0] == 'I' ? sql::DBTYPE_I4
         : kind[0] == 'R' || kind[0] == 'C' ? sql::DBTYPE_R8
         : kind[0] == 'B' ? sql::DBTYPE_BOOL
         : kind[0] == 'T' ? sql::DBTYPE_DBTIMESTAMP
         : sql::DBTYPE_WSTR;
}

constexpr bool isCurrency(const char* kind) { return kind[0] == 'C'; }

} // namespace

// Binds every column whose ordinal lies in [first, last] to accessor `acc`.
#define QUORAL_BIND_COLUMN(ord, name, kind, cap)                                                      \
    if (ord >= first && ord <= last)                                                                  \
        bindColumn(acc, ord, dbType(#kind), &m_##name, &m_length[ord], &m_status[ord],                \
                   sql::DBLENGTH(sizeof(m_##name)), isCurrency(#kind) ? 19 : 0, isCurrency(#kind) ? 4 : 0);
#define QUORAL_BIND_RANGE(Table, number, autoFetch, from, to)                                         \
    do {                                                                                              \
        const int acc = number, first = from, last = to;                                              \
        addAccessor(acc, autoFetch);                                                                  \
        QUORAL_COLUMNS_##Table(QUORAL_BIND_COLUMN)                                                    \
    } while (false)

#define QUORAL_LINKED_TABLE(Table)                                                                    \
    C##Table##Accessor::C##Table##Accessor() : sql::RowAccessor(QStringLiteral(#Table))               \
    {                                                                                                 \
        QUORAL_BIND_RANGE(Table, 0, true, 1, 1);                                                      \
        QUORAL_BIND_RANGE(Table, 1, true, 2, kColumns);                                               \
    }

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
    QUORAL_BIND_RANGE(TabAux_Laudo_Avaliacao, 1, false, 2, 101);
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

void CTAB_CasasAccessor::ClearRecord(std::int32_t lastColumn)
{
    ResetRecord();
    m_Estacionamento_Un = sql::VARIANT_TRUE; // ordinal 11
    m_Eq_Armarios_Un = sql::VARIANT_TRUE;    // ordinal 38
    m_Reservado_Final = lastColumn;
}

void CTAB_TerrenosAccessor::ClearRecord(std::int32_t lastColumn)
{
    ResetRecord();
    m_Residencial = sql::VARIANT_TRUE; // ordinal 16
    m_Reservado_Final = lastColumn;
}
