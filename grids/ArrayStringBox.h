#pragma once
// Lists of display texts with the codes they stand for, filled from a lookup query and handed
// to the combo boxes of the edit dialogs.

#include <QHash>
#include <QString>
#include <QVariantList>

#include <vector>

namespace sql {
class Connection;
}

struct CStrBox {
    QString m_strText; // shown
    QString m_strCode; // stored
};

class CArrayStringBox : public std::vector<CStrBox> {
public:
    // One element per row of the query, in its order (text and code through VariantToString).
    // A failed query shows the error's message and leaves the list as it was.
    void Fill(const sql::Connection& conn, const QString& sqlText, const QString& textField, const QString& codeField,
              const QVariantList& params = {});
    // Index of the element with the code, -1 when none has it.
    int FindCode(const QString& code) const;
};

// Code -> text of every element (the first of equal codes), for lookups while painting.
QHash<QString, QString> CodeTextMap(const CArrayStringBox& box);
