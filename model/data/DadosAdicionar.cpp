#include "DadosAdicionar.h"

#include "DataIds.h"

#include "framework/MessageBox.h"
#include "widgets/Icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The arrows stay within 1 and the largest count; typing may go beyond, and OK judges it.
class ContagemSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    QLineEdit* editor() const { return lineEdit(); }
    int m_nMaximo = 1;
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, std::max(1, m_nMaximo))); }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled e;
        if (value() > 1)
            e |= StepDownEnabled;
        if (value() < m_nMaximo)
            e |= StepUpEnabled;
        return e;
    }
};

}  // namespace

CDadosAdicionar::CDadosAdicionar(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Incluir Dados"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Insira o total de dados a adicionar:"), this);
    layout->addWidget(prompt);
    auto* spin = new ContagemSpin(this);
    m_pContagem = spin;
    m_pContagem->setRange(-9999, 99999);
    spin->editor()->setMaxLength(5);
    m_pContagem->setAlignment(Qt::AlignRight);
    setControlId(m_pContagem, modeldata::IDC_VALOR);
    prompt->setBuddy(m_pContagem);
    layout->addWidget(m_pContagem);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Adicionar"), QDialogButtonBox::AcceptRole);
    m_pCancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ok->setIcon(kit::commandIcon(6007));
    m_pCancelar->setIcon(kit::commandIcon(6008));
    ok->setIconSize(QSize(32, 32));
    m_pCancelar->setIconSize(QSize(32, 32));
    setControlId(ok, fw::IDOK);
    setControlId(m_pCancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CDadosAdicionar::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_nMaximo = m_nDados;
    static_cast<ContagemSpin*>(m_pContagem)->m_nMaximo = m_nMaximo;
    m_pContagem->setValue(1);
    m_pCancelar->setVisible(!m_bOcultarCancelar);
    m_pContagem->setFocus(Qt::OtherFocusReason);
    m_pContagem->selectAll();
    return false;
}

QLineEdit* CDadosAdicionar::GetEditor() const
{
    return static_cast<ContagemSpin*>(m_pContagem)->editor();
}

void CDadosAdicionar::OnOK()
{
    // What was typed, not what the spin made of it: a text that is no number reads as 0.
    bool ok = false;
    const int valor = static_cast<ContagemSpin*>(m_pContagem)->editor()->text().trimmed().toInt(&ok);
    const int n = ok ? valor : 0;
    if (n > m_nMaximo) {
        fw::AfxMessageBox(modeldata::IDS_NUMERO_INVALIDO, fw::MB_ICONERROR);
        m_pContagem->setFocus(Qt::OtherFocusReason);
        m_pContagem->selectAll();
        return;
    }
    m_nDados = n;
    EndDialog(fw::IDOK);
}
