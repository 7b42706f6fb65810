/*
 * Lets the user edit a report's header and footer format texts and its margins, and opens the
 * printer's own page dialog. The constructor copies the options into the fields, and accept()
 * copies the fields back, so Cancel leaves the options untouched. Margins are held in the options
 * as hundredths of a millimetre and shown in millimetres.
 */
#include "ReportPageSetupDialog.h"

#include "ReportPrintOptions.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "framework/Locale.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

namespace {

QPlainTextEdit* formatEdit(QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    // Tab moves to the next field instead of typing a tab into the format text.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int lines = 3;
    // Room for three lines: with a line spacing of 16 and a frame of 1 pixel, 48 + 2 + 8 = 58
    // pixels.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 2 * edit->frameWidth() + 8);
    return edit;
}

} // namespace

ReportPageSetupDialog::ReportPageSetupDialog(ReportPrintOptions* options, QPrinter* printer, QWidget* parent)
    : QDialog(parent), m_pOptions(options), m_pPrinter(printer)
{
    setWindowTitle(QStringLiteral("Configuração da página"));
    auto* layout = new QVBoxLayout(this);

    auto* texts = new QGroupBox(QStringLiteral("Cabeçalho e rodapé"), this);
    auto* form = new QFormLayout(texts);
    m_header = formatEdit(texts);
    m_footer = formatEdit(texts);
    form->addRow(QStringLiteral("&Cabeçalho:"), m_header);
    form->addRow(QStringLiteral("&Rodapé:"), m_footer);
    // A label without a buddy shows its ampersands as they are.
    auto* codes = new QLabel(QStringLiteral("&d data, &t hora, &w título da janela, &p página, &P total de páginas, "
                                            "&b separa os textos da esquerda, do centro e da direita"),
                             texts);
    codes->setWordWrap(true);
    codes->setTextFormat(Qt::PlainText);
    codes->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(codes);
    layout->addWidget(texts);

    auto* margins = new QGroupBox(QStringLiteral("Margens (mm)"), this);
    auto* grid = new QGridLayout(margins);
    // Left, top, right, bottom: the constructor's value array, accept() and marginEdit() all rely
    // on this order.
    const QString labels[4] = {QStringLiteral("&Esquerda:"), QStringLiteral("&Superior:"), QStringLiteral("&Direita:"),
                               QStringLiteral("&Inferior:")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(margins);
        m_margins[i]->setLocale(fw::displayLocale());
        m_margins[i]->setDecimals(1);
        m_margins[i]->setRange(0.0, 100.0);
        m_margins[i]->setSingleStep(1.0);
        auto* label = new QLabel(labels[i], margins);
        // The buddy makes the label's ampersand a shortcut to its field.
        label->setBuddy(m_margins[i]);
        // Two label and field pairs per row: i = 2 gives row 1, with the label in column 0 and the
        // field in column 1.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(margins);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    if (m_pPrinter) {
        // The action role keeps this dialog open when the button is clicked.
        QPushButton* paper = buttons->addButton(QStringLiteral("&Papel e orientação..."), QDialogButtonBox::ActionRole);
        connect(paper, &QPushButton::clicked, this, [this] {
            // Works on the printer directly: paper and orientation accepted there stay set even if
            // this dialog is then cancelled.
            QPageSetupDialog dialog(m_pPrinter, this);
            fw::execModal(&dialog);
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (m_pOptions) {
        m_header->setPlainText(m_pOptions->GetPageHeader()->m_strFormatString);
        m_footer->setPlainText(m_pOptions->GetPageFooter()->m_strFormatString);
        const QMargins m = m_pOptions->GetMargins();
        const int values[4] = {m.left(), m.top(), m.right(), m.bottom()};
        // A stored 1000 is shown as 10.0 mm.
        for (int i = 0; i < 4; ++i)
            m_margins[i]->setValue(values[i] / 100.0);
    }
    m_header->setFocus();
}

ReportPageSetupDialog::~ReportPageSetupDialog() = default;

// Any way of closing the dialog other than accepting it counts as IDCANCEL.
int ReportPageSetupDialog::DoModal()
{
    return fw::execModal(this) == QDialog::Accepted ? fw::IDOK : fw::IDCANCEL;
}

// Writes the options before the base class ends the dialog, so they are up to date when DoModal()
// returns. Without options the dialog just closes.
void ReportPageSetupDialog::accept()
{
    if (m_pOptions) {
        m_pOptions->GetPageHeader()->m_strFormatString = m_header->toPlainText();
        m_pOptions->GetPageFooter()->m_strFormatString = m_footer->toPlainText();
        // Rounding is needed because 8.2 * 100.0 comes out just below 820 in floating point, and a
        // plain cast would store 819.
        auto hundredths = [this](int i) { return int(std::lround(m_margins[i]->value() * 100.0)); };
        m_pOptions->SetMargins(hundredths(0), hundredths(1), hundredths(2), hundredths(3));
    }
    QDialog::accept();
}

} // namespace kit
