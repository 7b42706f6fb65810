#pragma once
// The record list of the property database: the rows of the current list query in a report
// control, every field a column captioned with its name. A click on a row, or Up and Down,
// shows the record's linked rows and photos.

#include "widgets/ReportControl.h"
#include "widgets/ReportView.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

class CQuoralDoc;

namespace sql {
class Recordset;
}

// The report control of the program's lists: the kit's control with a new-record row (header
// row) that is written to the bound recordset on Enter or when the focus leaves it.
class CRecordsReportControl : public kit::ReportControl {
    Q_OBJECT
public:
    explicit CRecordsReportControl(QWidget* parent = nullptr);

    // Shows one empty new-record row above the list (a recordset must be bound).
    void MostrarLinhaNovoRegistro();
    // Writes the focused new-record row as a new row; a fresh empty row follows. False when
    // there is nothing to write or the recordset refused it (the row keeps its values).
    bool GravarLinhaNovoRegistro();

    // The value of a field of a record (by the caption of its column); null when the list has
    // no such column.
    QVariant ValorCampo(int recordIndex, const QString& caption) const;
    int IdCampo(int recordIndex, const QString& caption) const;

protected:
    bool OnFocusChanging(kit::ReportRow* newRow, kit::ReportColumn* newColumn) override;
    void OnKeyDown(QKeyEvent* event) override;
};

class CReportView : public kit::ReportView {
    Q_OBJECT
public:
    explicit CReportView(fw::Document* doc, QWidget* parent = nullptr);
    ~CReportView() override;

    CQuoralDoc* GetDocument() const;
    CRecordsReportControl& GetRecordsCtrl() const { return *m_wndRecords; }

    void OnInitialUpdate() override;

    // Opens the query on the document's connection and shows its rows; with newRecordRow, an
    // empty row for a new record above them. A query that fails empties the list and throws
    // the error to the caller. tpImovel is the type whose rows the list then holds.
    bool CarregarRegistros(const QString& sqlText, bool newRecordRow, const QVariantList& params = {},
                           int tpImovel = 0);
    // Runs the bound query again and shows its rows (after a record form closed); the selected
    // record stays selected while the list still holds it. A failure empties the list and throws.
    bool RecarregarRegistros();
    // Empties the list and drops its recordset.
    void LimparRegistros();

    // Shows the linked rows and photos of row `rowIndex` of the control's rows.
    void ExibirDadosRegistro(int rowIndex);

    // The type of the records the list shows (0 before any query).
    int GetTpImovel() const { return m_nTpImovel; }
    // Id of the record of the first selected row; 0 when no row is selected.
    int IdPrimeiroSelecionado() const;

    // The recordset of the last list query (shared with the control).
    std::shared_ptr<sql::Recordset> m_pRecordset;
    // Photo names of the selected record.
    QStringList m_lstFotos;

private:
    // No record selected: the document forgets it and the photos and details it showed go.
    void LimparSelecao();
    void onItemClicked(kit::ReportRow* row, kit::ReportColumn* column);
    void onKeyDown(int key);
    void onFocusedRowChanged(kit::ReportRow* row);
    // Shows the row's record; `again` shows it even when it is the one shown (a click or an
    // arrow key on it chooses it again and fills the details again).
    void mostrarLinha(kit::ReportRow* row, bool again);

    CRecordsReportControl* m_wndRecords = nullptr;
    QString m_strSQL;
    QVariantList m_params;
    int m_nTpImovel = 0;
    // While the list fills or empties itself, the row it makes current is no choice of the user's.
    bool m_bPreenchendo = false;
    // The click or key that made a row current has had it shown by the move itself.
    bool m_bMostradaNoMovimento = false;
};
