/*
 * Loads text and code pairs from a lookup query and finds them again by code. Fill replaces the
 * whole list, FindCode scans it in order, and CodeTextMap copies it into a hash, a snapshot that a
 * later Fill does not update.
 */
#include "ArrayStringBox.h"

#include "DDXFields.h"

#include "framework/MessageBox.h"
#include "platform/database/Recordset.h"

void CArrayStringBox::Fill(const sql::Connection& conn, const QString& sqlText, const QString& textField,
                           const QString& codeField, const QVariantList& params)
{
    try {
        sql::Recordset rs;
        rs.setCursorLocation(sql::adUseClient);
        rs.Open(sqlText, conn, sql::adOpenStatic, sql::adLockReadOnly, sql::adCmdText, params);
        const int text = rs.fieldIndex(textField);
        const int code = rs.fieldIndex(codeField);
        // The throw lands in the catch below, so a missing column is reported like a failed query;
        // the text column is named first.
        if (text < 0 || code < 0)
            throw sql::Error(sql::ADO_E_ITEMNOTFOUND,
                             QStringLiteral("Não há campo chamado %1.").arg(text < 0 ? textField : codeField));
        // Rows gather in a local vector, so an error while reading leaves the old list untouched.
        std::vector<CStrBox> rows;
        const long count = rs.RecordCount();
        rows.reserve(std::size_t(count));
        for (long r = 1; r <= count; ++r)
            rows.push_back({VariantToString(rs.valueAt(r, text)), VariantToString(rs.valueAt(r, code))});
        rs.Close();
        std::vector<CStrBox>::operator=(std::move(rows));
    } catch (const sql::Error& e) {
        fw::MessageBox(e.message());
    }
}

int CArrayStringBox::FindCode(const QString& code) const
{
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i].m_strCode == code)
            return int(i);
    return -1;
}

QHash<QString, QString> CodeTextMap(const CArrayStringBox& box)
{
    QHash<QString, QString> map;
    map.reserve(qsizetype(box.size()));
    // QHash::insert would replace an earlier text, hence the contains test.
    for (const CStrBox& e : box)
        if (!map.contains(e.m_strCode))
            map.insert(e.m_strCode, e.m_strText);
    return map;
}
