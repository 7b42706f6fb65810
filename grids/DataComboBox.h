#pragma once
// The drop-down list of coded values. Query mode lists a lookup query (each row's text, its id
// as the entry's data) and can end with "<Todos>"; string-box mode lists a CArrayStringBox and
// reads back the chosen element's code.
//
//   m_cbTipoVia.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Tipo_Via ORDER BY Id"),
//                             QStringLiteral("Tipo_Via"), QStringLiteral("Id"));
//   m_cbTopografia.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Topografia WHERE [TpImovel] = ? ORDER BY Id"),
//                                QStringLiteral("Topografia"), QStringLiteral("Id"), sql::adCmdText, {tpImovel});
//   int code = m_cbTipoVia.itemData(m_cbTipoVia.currentIndex()).toInt();
//
// Every entry carries its own id, so rows whose text is NULL (they give no entry) and the
// all-entry never misplace a code. The query's recordset stays open on the row of the entry the
// user chose (it is moved by the row, not by the entry's index), so an owner may read further
// columns of it. Only the user's choices emit activated(); setCurrentIndex emits only
// currentIndexChanged.

#include "ArrayStringBox.h"

#include "platform/database/Recordset.h"

#include <QComboBox>

#include <memory>

class CDataComboBox : public QComboBox {
    Q_OBJECT
public:
    // An editable list takes typed text but never adds it as an entry.
    explicit CDataComboBox(QWidget* parent = nullptr, bool editable = false);
    ~CDataComboBox() override;

    // Lists the query: one entry per row whose text is not NULL, with the id (0 for NULL) as
    // item data, then the all-entry when m_bAllEntry is set; entry 0 is selected. A query
    // without rows leaves the list empty and shows nothing; a failing one shows the error's
    // message and keeps the entries listed so far, with none selected, and returns false.
    virtual bool FillFromQuery(const sql::Connection& conn, const QString& sqlText, const QString& textField,
                               const QString& idField, int options = sql::adCmdText, const QVariantList& params = {});

    // After a fill: entries whose texts repeat (case, accents, blanks and punctuation ignored)
    // show what tells them apart, "João da Silva (CPF 123.123.123-00)": for each, the first of the
    // fields (by name, as shown) whose value in its row is given and no other entry of that text
    // shares; the row's id when none does. A CPF is compared by its digits and shown with its
    // mask. Their ids stay; entries whose text is unique keep it as it is.
    void TellApartRepeatedTexts(const QStringList& fields);

    // String-box mode: the list to show (owned by the caller) and the code to preselect.
    void SetStringBox(const CArrayStringBox* box, const QString& value);
    // Lists the box's texts and selects the element whose code is the value (the last of equal
    // codes); an empty value selects the first, a value no element has selects none.
    void FillFromStringBox();
    // Fills the list again and selects the element whose code is the value (none for an empty
    // value): the row's code as it was read again.
    void ShowStringBoxValue(const QString& value);
    // The code of the chosen element; empty when none is chosen.
    QString GetSelectedValue() const;

    // Whether the all-entry is the chosen one.
    bool IsAllEntrySelected() const;

    // The query's recordset (null before a fill), on the row of the entry the user chose.
    const std::shared_ptr<sql::Recordset>& recordset() const { return m_pRecordset; }

    bool m_bAllEntry = false;
    QString m_strAllEntry = QStringLiteral("<Todos>");

private:
    void MoveToSelection(int index);
    void PositionRecordset(int index);

    std::shared_ptr<sql::Recordset> m_pRecordset;
    bool m_bNoRecordset = true;
    QString m_strSQL;
    QString m_strTextField;
    QString m_strIdField;
    int m_nCurSel = -1;
    QString m_strValue;
    const CArrayStringBox* m_pStringBox = nullptr;
};

// A list of professionals (rows of TabAux_Profissionais): namesakes show their CPF, or their
// CREA where the CPF does not tell them apart.
void TellProfessionalsApart(CDataComboBox& box);
