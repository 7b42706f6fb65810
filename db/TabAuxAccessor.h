// The numbered lookup accessor: opens any lookup table by its number 1 to 62, finds a row by
// its text and inserts a new text within the table's length cap.
//
//   CTabAuxAccessor aux;
//   if (aux.OpenAll(connectionString, 6) == sql::S_OK) {   // TabAux_Bairros
//       aux.MoveFirst();
//       if (aux.FindText(u"Centro"_s) == sql::S_OK) id = aux.m_Id;
//   }
#pragma once

#include "platform/database/RowAccessor.h"

#include <QString>

#include <cstdint>

class CTabAuxAccessor : public sql::RowAccessor {
public:
    CTabAuxAccessor();

    // Table name of a number, "" for a number without a table (11, 13, outside 1 to 62).
    static QString TableName(int number);
    // Longest text that InsertText stores in that table; 0 refuses every insertion.
    static int TextCap(int number);

    sql::HRESULT OpenAll(const QString& initString, int tableNumber);
    sql::HRESULT OpenByNumber();
    // Searches from the first row. S_OK with the matching row current and read when a row's text
    // equals `text` (case and accents folded); any other code when there is none.
    sql::HRESULT FindText(const QString& text);
    // Inserts `text` cut to the table's cap and returns the Id the database gave the row; 0 when
    // nothing was inserted.
    std::int32_t InsertText(const QString& text, int tableNumber);

    std::int32_t m_Id = 0;
    // 255 characters and the terminator, so a text at the widest cap fits whole.
    char16_t m_Text[256] = {};
    sql::DBSTATUS m_status[3] = {};
    sql::DBLENGTH m_length[3] = {};

private:
    int m_nTableNumber = 0;
};
