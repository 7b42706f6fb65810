#pragma once
// The page set-up of a printed report: the page header and footer format texts, the margins in
// millimetres, and the printer's paper and orientation.
//
//   kit::ReportPageSetupDialog dlg(view->GetPrintOptions(), app->printer(), view);
//   if (dlg.DoModal() == fw::IDOK) ...   // the options now hold what the user chose

#include <QDialog>

class QDoubleSpinBox;
class QPlainTextEdit;
class QPrinter;

namespace kit {

class ReportPrintOptions;

class ReportPageSetupDialog : public QDialog {
    Q_OBJECT
public:
    // printer may be null: the paper button is then left out.
    ReportPageSetupDialog(ReportPrintOptions* options, QPrinter* printer, QWidget* parent = nullptr);
    ~ReportPageSetupDialog() override;

    // Runs the dialog; IDOK writes the choices into the options, IDCANCEL leaves them.
    int DoModal();

    QPlainTextEdit* headerEdit() const { return m_header; }
    QPlainTextEdit* footerEdit() const { return m_footer; }
    // Left, top, right, bottom.
    QDoubleSpinBox* marginEdit(int side) const { return m_margins[side]; }

    void accept() override;

private:
    ReportPrintOptions* m_pOptions;
    QPrinter* m_pPrinter;
    QPlainTextEdit* m_header;
    QPlainTextEdit* m_footer;
    QDoubleSpinBox* m_margins[4];
};

} // namespace kit
