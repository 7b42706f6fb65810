#pragma once
// Binding of dialog edits to the fields of a recordset row, and the conversions between field
// values and texts that the record grids and editors share: NULL is the empty text and the
// empty text is NULL.
//
//   m_Fields.resize(1);
//   m_Fields[0].Set(QStringLiteral("Bairro"), 1005, QString());
//   m_Fields.m_pDlg = this;
//   m_Fields.LoadFromRecordset(*m_pRecordset);     // current row -> texts
//   UpdateData(false);                             // texts -> edits (DoDataExchange)
//   ...
//   if (m_Fields.CheckValues(*m_pRecordset) == 0)  // nothing held when a value is refused
//       m_Fields.SaveToRecordset(*m_pRecordset);   // texts -> current row, Update is the caller's

#include <QString>
#include <QVariant>

#include <vector>

namespace fw {
class DataExchange;
class Dialog;
} // namespace fw

namespace sql {
class Recordset;
}

// The value as text: empty for NULL; whole numbers without grouping (they are codes), other
// numbers in the display notation, dates as dd/MM/yyyy (with the time when it is not midnight).
QString VariantToString(const QVariant& value);
// The empty text is NULL; any other text is kept as it is.
QVariant StringToVariant(const QString& text);

class CDDXField {
public:
    // The label names the field in a refusal (the name as written); the name is kept in capitals.
    void Set(const QString& name, int id, const QString& value);

    int m_nID = -1;      // dialog control; -1 binds none
    QString m_strName;   // recordset field; empty takes part in nothing
    QString m_strValue;
    QString m_strLabel;
    int m_nMaxChars = 0; // what the field's column holds; 0 no limit
};

// The start of the message that names a field a row could not take ("Campo inválido CNPJ").
inline const QString kCampoInvalido = QStringLiteral("Campo inválido ");
// What a failure the program did not foresee is reported as.
inline const QString kErroInesperado = QStringLiteral("Erro inesperado");

class CDDXFields : public std::vector<CDDXField> {
public:
    using std::vector<CDDXField>::vector;

    // Exchanges each bound control's text (a masked edit's digits) with its value.
    void DoDataExchange(fw::DataExchange& dx);
    // The characters each named text column holds: its edit stops there and says so, once the
    // texts are shown (a stored text longer than that is shown whole).
    void TakeLimits(const sql::Recordset& rs);
    // Values of the named fields from the current row. Throws sql::Error (nothing is shown).
    void LoadFromRecordset(const sql::Recordset& rs);
    // 0 when every named value fits its field; otherwise shows "Campo inválido <label>" under
    // "Erro no campo", puts the focus on the field's control and returns -1.
    int CheckValues(const sql::Recordset& rs);
    // Writes every named value into the current row (held until the caller's Update), after
    // checking them all: a refused value is reported as CheckValues reports it, nothing is
    // written, and -1 is returned.
    int SaveToRecordset(sql::Recordset& rs);
    // The refusal box of a field, with the focus on its control.
    void ReportInvalid(const CDDXField& field) const;

    fw::Dialog* m_pDlg = nullptr;
};
