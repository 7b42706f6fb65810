#include "DadosAdicionar.h"

#include "DataIds.h"

#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "widgets/Icons.h"
#include "widgets/NumberEdit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The arrows stay within 1 and the largest count; what is typed stays as typed (no keystroke
// dropped, no length cut, nothing put back when the box is left) and OK judges it whole.
class ContagemSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    QLineEdit* editor() const { return lineEdit(); }
    int m_nMaximo = 1;
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, std::max(1, m_nMaximo))); }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    int valueFromText(const QString& text) const override
    {
        const kit::NumberReading r = lerContagem(text);
        return r.verdict == kit::NumberReading::Number ? int(r.value) : value();
    }

    // The typed count: a whole number, with or without the locale's grouping.
    static kit::NumberReading lerContagem(const QString& text)
    {
        kit::NumberLimits limites;
        limites.whole = 10;
        limites.frac = 0;
        limites.integer = true;
        limites.minimum = std::numeric_limits<int>::min();
        limites.maximum = std::numeric_limits<int>::max();
        return kit::ReadTypedNumber(text.trimmed(), fw::displayLocale(), limites);
    }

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
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter goes to the dialog's default button with the text as typed.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QSpinBox::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // Leaving the box keeps the typing for OK to judge; the spin would put its value back.
        QWidget::focusOutEvent(event);
        update();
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
    // Any whole number stands in the box; the arrows keep to 1 and the largest count.
    m_pContagem->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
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
    // What was typed, read whole: 0 or fewer adds no row, more than the largest count and a text
    // that is no whole number are refused with the field and its limit.
    const QString digitado = static_cast<ContagemSpin*>(m_pContagem)->editor()->text().trimmed();
    const kit::NumberReading r = ContagemSpin::lerContagem(digitado);
    const bool numero = r.verdict == kit::NumberReading::Number;
    if (!numero || r.value > m_nMaximo) {
        const QString limite = QStringLiteral("\"Insira o total de dados a adicionar\" aceita números inteiros até %1; "
                                              "\"%2\" não foi aceito.")
                                   .arg(fw::formatNumber(m_nMaximo, 0), digitado);
        fw::AfxMessageBox(fw::LoadString(modeldata::IDS_NUMERO_INVALIDO) + QStringLiteral("\n\n") + limite,
                          fw::MB_ICONERROR);
        m_pContagem->setFocus(Qt::OtherFocusReason);
        m_pContagem->selectAll();
        return;
    }
    m_nDados = int(r.value);
    EndDialog(fw::IDOK);
}
