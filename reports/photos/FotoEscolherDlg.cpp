/*
 * Asks for one of four photo positions with radio buttons: the caller's m_nPosicao selects the
 * button when the dialog opens, and OnOK writes the choice back to it.
 */
#include "FotoEscolherDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CFotoEscolherDlg::CFotoEscolherDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Selecione a foto para esta operação"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    const int ids[4] = {6361, 6364, 6251, 6252};
    for (int i = 0; i < 4; ++i) {
        m_radio[i] = new QRadioButton(QStringLiteral("Foto na posição %1").arg(i + 1), this);
        setControlId(m_radio[i], ids[i]);
        // The group id equals the position, 0 to 3, while the label counts from 1.
        group->addButton(m_radio[i], i);
        layout->addWidget(m_radio[i]);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    setControlId(ok, 1);
    ok->setDefault(true);
    auto* fechar = buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    setControlId(fechar, 2);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

bool CFotoEscolherDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // Must come before the array access below: a value such as 7 would index past the four
    // buttons.
    if (m_nPosicao < 0 || m_nPosicao > 3)
        m_nPosicao = 0;
    m_radio[m_nPosicao]->setChecked(true);
    m_radio[m_nPosicao]->setFocus();
    return true;
}

void CFotoEscolherDlg::OnOK()
{
    // Position 3 is assumed and only the first three buttons are tested, so the fourth needs no
    // test.
    m_nPosicao = 3;
    for (int i = 0; i < 3; ++i)
        if (m_radio[i]->isChecked()) {
            m_nPosicao = i;
            break;
        }
    EndDialog(fw::IDOK);
}
