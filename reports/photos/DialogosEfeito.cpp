/*
 * Builds the two small effect dialogs from one shared layout and moves their single value between
 * the edit and a member. The control id given to montar must be the one DoDataExchange uses, since
 * that id links the two.
 */
#include "DialogosEfeito.h"

#include "framework/DataExchange.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label over the edit on the left, OK and Cancel stacked on the right.
QLineEdit* montar(fw::Dialog* dlg, const QString& rotulo, int idEdit)
{
    auto* edit = new QLineEdit;
    fw::Dialog::setControlId(edit, idEdit);
    edit->setMinimumWidth(150);
    auto* label = new QLabel(rotulo);
    // The buddy makes the label's & shortcut move the focus to the edit.
    label->setBuddy(edit);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    fw::Dialog::setControlId(ok, fw::IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    fw::Dialog::setControlId(cancel, fw::IDCANCEL);

    // The grid is installed on the dialog, which thereby becomes the parent of the widgets added
    // to it and deletes them.
    auto* grid = new QGridLayout(dlg);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edit, 1, 0, Qt::AlignTop);
    grid->addWidget(ok, 0, 1);
    grid->addWidget(cancel, 1, 1, Qt::AlignTop);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    QWidget::setTabOrder(edit, ok);
    QWidget::setTabOrder(ok, cancel);
    return edit;
}

} // namespace

CGammaDlg::CGammaDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Gamma"));
    montar(this, QStringLiteral("&Gamma Factor"), IDC_GAMMA);
}

void CGammaDlg::DoDataExchange(fw::DataExchange& dx)
{
    double valor = m_fGammaFactor;
    fw::DDX_Text(dx, IDC_GAMMA, valor);
    // Narrowed to float only when saving; filling the edit leaves the member untouched.
    if (dx.m_bSaveAndValidate)
        m_fGammaFactor = float(valor);
}

CThresholdDlg::CThresholdDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Threshold"));
    montar(this, QStringLiteral("&Level [0 ... 255]"), IDC_LEVEL);
}

void CThresholdDlg::DoDataExchange(fw::DataExchange& dx)
{
    int valor = m_nLevel;
    fw::DDX_Text(dx, IDC_LEVEL, valor);
    // Checked while still an int: cast to quint8 first, 300 would become 44 and pass.
    fw::DDV_MinMaxInt(dx, valor, 0, 255);
    if (dx.m_bSaveAndValidate)
        m_nLevel = quint8(valor);
}
