// The fifteen record-table accessors: one class per table, one value member per column
// (m_<Column>), and one status and one length per column indexed by ordinal
// (m_status[col_<Column>], m_length[col_<Column>]).
//
//   CTAB_ApartamentosAccessor apto;
//   if (apto.OpenAll(connectionString) == sql::S_OK && apto.FindById(id) == sql::S_OK)
//       area = apto.m_Area_Privativa_Coberta_Un;
//
// Accessor numbers: 0 binds Id alone; 1 binds every other column (every write and insert goes
// through it, so Id is never written); a property table's accessor 2 binds Id_Vistoria alone;
// the valuation-report table's accessors 2, 3 and 4 bind ordinals 2-50, 51-70 and 71-101 and,
// like its accessor 1, are read only on demand (GetData).
#pragma once

#include "db/RecordColumns.h"
#include "platform/database/RowAccessor.h"

#include <cstdint>

#define QUORAL_MEMBER_I2(name, cap) std::int16_t m_##name = 0;
#define QUORAL_MEMBER_I4(name, cap) std::int32_t m_##name = 0;
#define QUORAL_MEMBER_R8(name, cap) double m_##name = 0.0;
#define QUORAL_MEMBER_CUR(name, cap) double m_##name = 0.0;
#define QUORAL_MEMBER_BOOL(name, cap) std::int16_t m_##name = 0;
#define QUORAL_MEMBER_TS(name, cap) sql::DBTIMESTAMP m_##name;
#define QUORAL_MEMBER_WSTR(name, cap) char16_t m_##name[cap] = {};
#define QUORAL_DECLARE_MEMBER(ord, name, kind, cap) QUORAL_MEMBER_##kind(name, cap)
#define QUORAL_DECLARE_ORDINAL(ord, name, kind, cap) col_##name = ord,
#define QUORAL_COUNT_COLUMN(ord, name, kind, cap) +1

#define QUORAL_RECORD_CLASS(Table)                                                       \
    class C##Table##Accessor : public sql::RowAccessor {                                 \
    public:                                                                              \
        static constexpr const char* kTableName = #Table;                                \
        static constexpr int kColumns = 0 QUORAL_COLUMNS_##Table(QUORAL_COUNT_COLUMN);   \
        enum Column { QUORAL_COLUMNS_##Table(QUORAL_DECLARE_ORDINAL) };                  \
        C##Table##Accessor();                                                            \
        QUORAL_COLUMNS_##Table(QUORAL_DECLARE_MEMBER)                                    \
        sql::DBSTATUS m_status[kColumns + 1] = {};                                       \
        sql::DBLENGTH m_length[kColumns + 1] = {};                                       \
        QUORAL_RECORD_EXTRA_##Table                                                      \
    };

// Operations that some tables add to the common ones. Each prepares the record for a new row:
// every value zero (empty text), every status DBSTATUS_S_OK, every length 0, then the table's
// starting values (the linked rows' dates are the moment of the call, to the second) and, for
// a property table, its last column set to the argument.
#define QUORAL_NEW_LINKED_ROW void SetNewRecordDefaults();
#define QUORAL_NEW_PROPERTY_ROW void SetNewRecordDefaults(std::int32_t nNewRecordValue);
#define QUORAL_CLEAR_PROPERTY_ROW void ClearRecord(std::int32_t nNewRecordValue);
#define QUORAL_RECORD_EXTRA_TabAux_Endereco QUORAL_NEW_LINKED_ROW
#define QUORAL_RECORD_EXTRA_TabAux_Evento QUORAL_NEW_LINKED_ROW
#define QUORAL_RECORD_EXTRA_TabAux_Condominio QUORAL_NEW_LINKED_ROW
#define QUORAL_RECORD_EXTRA_TabAux_Vistoria QUORAL_NEW_LINKED_ROW
#define QUORAL_RECORD_EXTRA_TabAux_Laudo_Avaliacao QUORAL_NEW_LINKED_ROW
#define QUORAL_RECORD_EXTRA_TAB_Apartamentos QUORAL_NEW_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Casas QUORAL_CLEAR_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Terrenos QUORAL_CLEAR_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Lojas QUORAL_CLEAR_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Escritorios QUORAL_NEW_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Glebas QUORAL_CLEAR_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Imoveis_Rurais QUORAL_CLEAR_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Garagens QUORAL_NEW_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Armazens QUORAL_NEW_PROPERTY_ROW
#define QUORAL_RECORD_EXTRA_TAB_Sitios_Historicos QUORAL_CLEAR_PROPERTY_ROW

QUORAL_RECORD_CLASS(TabAux_Endereco)
QUORAL_RECORD_CLASS(TabAux_Evento)
QUORAL_RECORD_CLASS(TabAux_Condominio)
QUORAL_RECORD_CLASS(TabAux_Vistoria)
QUORAL_RECORD_CLASS(TabAux_Laudo_Avaliacao)
QUORAL_RECORD_CLASS(TAB_Apartamentos)
QUORAL_RECORD_CLASS(TAB_Casas)
QUORAL_RECORD_CLASS(TAB_Terrenos)
QUORAL_RECORD_CLASS(TAB_Lojas)
QUORAL_RECORD_CLASS(TAB_Escritorios)
QUORAL_RECORD_CLASS(TAB_Glebas)
QUORAL_RECORD_CLASS(TAB_Imoveis_Rurais)
QUORAL_RECORD_CLASS(TAB_Garagens)
QUORAL_RECORD_CLASS(TAB_Armazens)
QUORAL_RECORD_CLASS(TAB_Sitios_Historicos)

#undef QUORAL_RECORD_CLASS
