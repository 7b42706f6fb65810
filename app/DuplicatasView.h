#pragma once
// The duplicates list: a second view on the property database, in a frame of its own, that
// lists the apartments sharing event date, municipality, street, number, private covered area
// and total price, each group's records one after another.

#include "widgets/ReportView.h"

#include <memory>

class CQuoralDoc;
class CRecordsReportControl;

namespace sql {
class Recordset;
}

class CDuplicatasView : public kit::ReportView {
    Q_OBJECT
public:
    explicit CDuplicatasView(fw::Document* doc, QWidget* parent = nullptr);
    ~CDuplicatasView() override;

    CQuoralDoc* GetDocument() const;
    CRecordsReportControl& GetRecordsCtrl() const { return *m_wndRecords; }

    void OnInitialUpdate() override;

    // Fills the list with the duplicates query; a query that fails leaves it empty.
    bool CarregarDuplicados();
    // Empties the list and drops its recordset.
    void LimparRegistros();

    // The query over the stored query of the apartments with their linked rows.
    static QString ConsultaDuplicados();

    std::shared_ptr<sql::Recordset> m_pRecordset;

private:
    CRecordsReportControl* m_wndRecords = nullptr;
};
