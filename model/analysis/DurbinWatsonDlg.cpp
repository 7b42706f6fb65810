/*
 * Lets the user pick one enabled variable of the model and leaves its list row in m_nVariavel for
 * the caller. OnInitDialog fills the list, and OnOK refuses to close until a row is selected. The
 * row counts enabled variables only: with variables 0, 2 and 3 enabled, row 1 stands for variable
 * 2.
 */
#include "DurbinWatsonDlg.h"

#include "framework/MessageBox.h"
#include "model/Modelo.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDurbinWatsonDlg::CDurbinWatsonDlg(CModelo& modelo, QWidget* parent) : fw::Dialog(IDD, parent), m_Modelo(modelo)
{
    setWindowTitle(QStringLiteral("Estatística Durbin Watson"));
    auto* layout = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Selecione a variável para cálculo"), this);
    m_lista = new QListWidget(this);
    setControlId(m_lista, 6298);
    rotulo->setBuddy(m_lista);
    layout->addWidget(rotulo);
    layout->addWidget(m_lista, 1);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("Calcular"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(botoes);
    // Enter or a double click on a variable calculates.
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { SendCommand(fw::IDOK); });
    resize(300, 260);
}

bool CDurbinWatsonDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_lista->clear();
    for (int v = 0; v < int(m_Modelo.Variaveis.Nome.size()); ++v)
        if (m_Modelo.IsEnabled(v))
            m_lista->addItem(QString::fromStdWString(m_Modelo.Variaveis.Nome[size_t(v)]));
    // Nothing is preselected, so the user has to make the choice that OnOK asks for.
    m_lista->setCurrentRow(-1);
    m_lista->setFocus(Qt::OtherFocusReason);
    return false;
}

void CDurbinWatsonDlg::OnOK()
{
    // In Qt a row can be current without being selected, so the current row counts only when there
    // is a selection.
    m_nVariavel = m_lista->selectedItems().isEmpty() ? -1 : m_lista->currentRow();
    if (m_nVariavel < 0) {
        fw::AfxMessageBox(QStringLiteral("Selecione a variável para o cálculo!"));
        return;
    }
    EndDialog(fw::IDOK);
}
