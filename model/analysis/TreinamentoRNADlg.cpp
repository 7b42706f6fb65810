/*
 * Edits the training options kept in the model's RNA member. The constructor builds the widgets,
 * OnInitDialog loads them from the model, replacing codes out of range with defaults, and OnOK
 * checks the fields one by one. A refused field gets a message and the focus, and the dialog stays
 * open; the options are written back only after the last check. The radio buttons are held in
 * arrays whose index is the model's code minus one.
 */
#include "TreinamentoRNADlg.h"

#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "model/Modelo.h"
#include "widgets/Icons.h"
#include "widgets/SpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A text that does not parse becomes NaN. Every ordered comparison with NaN is false, which OnOK's
// negated tests rely on.
double numero(const QLineEdit* e)
{
    return fw::parseNumber(e->text()).value_or(std::nan(""));
}

// Nine decimals, more for a smaller value: a tolerance of 1e-10 shows its digit and is read back as
// it is, never as 0,000000000.
QString texto(double v, int decimais)
{
    QString s;
    FormatDouble(s, v, decimais, fw::Digits::Significant);
    return s;
}

}  // namespace

CTreinamentoRNADlg::CTreinamentoRNADlg(CModelo& modelo, QWidget* parent) : fw::Dialog(IDD, parent), m_Modelo(modelo)
{
    setWindowTitle(QStringLiteral("Treinamento RNA"));
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;

    auto* funcao = new QGroupBox(QStringLiteral("Função de ativação"), this);
    auto* fl = new QVBoxLayout(funcao);
    const char* funcoes[] = {"Linear", "Sigmoide", "Tangente Hiperbólico"};
    for (int i = 0; i < 3; ++i) {
        // Qt makes radio buttons with the same parent exclusive. Each set therefore has its own
        // group box; under a shared parent, choosing a method would clear the function.
        m_radioFuncao[i] = new QRadioButton(QString::fromUtf8(funcoes[i]), funcao);
        fl->addWidget(m_radioFuncao[i]);
    }
    // Hidden but kept in the array, so that code 3 stays at index 2. A model that already holds
    // function 2 still checks it, and OnOK writes 2 back unless another is chosen.
    m_radioFuncao[1]->setVisible(false);
    m_checkSaidaLinear = new QCheckBox(QStringLiteral("Função de Saída Linear"), funcao);
    fl->addWidget(m_checkSaidaLinear);
    esquerda->addWidget(funcao);

    auto* form = new QFormLayout;
    m_editTaxa = new QLineEdit(this);
    m_editToler = new QLineEdit(this);
    m_editEpocas = new QLineEdit(this);
    // The upper bound of 1000000000 fits an int, which OnOK converts the number to.
    m_editEpocas->setValidator(new QIntValidator(0, 1000000000, m_editEpocas));
    m_editMomentum = new QLineEdit(this);
    for (QLineEdit* e : {m_editTaxa, m_editToler, m_editEpocas, m_editMomentum})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0,0000000000")) + 16);
    // Must be a kit::SpinEdit although the member is a plain QSpinBox pointer, because OnOK casts
    // it back to call Commit.
    m_spinNeuronios = new kit::SpinEdit(this);
    m_spinNeuronios->setRange(2, 100);
    form->addRow(QStringLiteral("Taxa de Aprendizagem"), m_editTaxa);
    form->addRow(QStringLiteral("Tolerância Máxima"), m_editToler);
    form->addRow(QStringLiteral("Número de Épocas"), m_editEpocas);
    form->addRow(QStringLiteral("Momentum"), m_editMomentum);
    form->addRow(QStringLiteral("Neurônios na camada intermediária"), m_spinNeuronios);
    esquerda->addLayout(form);
    m_checkAleatoria = new QCheckBox(QStringLiteral("Inicialização aleatória dos pesos"), this);
    esquerda->addWidget(m_checkAleatoria);
    layout->addLayout(esquerda, 1);

    auto* direita = new QVBoxLayout;
    auto* metodo = new QGroupBox(QStringLiteral(" Algoritimo de treinamento "), this);
    auto* ml = new QVBoxLayout(metodo);
    // The position is the meaning: entry i is stored as method i + 1, so "Batch Backpropagation"
    // is 2. Inserting a name in the middle would change what stored codes select.
    const char* metodos[] = {"Levenberg Marquadt",      "Batch Backpropagation",  "Recursivo Backpropagation",
                             "RPE - Forgetting Factor", "RPE - Constant Trace", "RPE - EFRA"};
    for (int i = 0; i < 6; ++i) {
        m_radioMetodo[i] = new QRadioButton(QString::fromUtf8(metodos[i]), metodo);
        ml->addWidget(m_radioMetodo[i]);
    }
    direita->addWidget(metodo);
    auto* fonte = new QGroupBox(QStringLiteral(" Fonte de Dados "), this);
    auto* dl = new QVBoxLayout(fonte);
    m_radioAmostra = new QRadioButton(QStringLiteral("Dados da amostra"), fonte);
    m_radioEnvoltoria = new QRadioButton(QStringLiteral("Envoltória dos dados"), fonte);
    dl->addWidget(m_radioAmostra);
    dl->addWidget(m_radioEnvoltoria);
    direita->addWidget(fonte);
    auto* botoes = new QDialogButtonBox(Qt::Horizontal, this);
    QPushButton* iniciar = botoes->addButton(QStringLiteral("Iniciar"), QDialogButtonBox::AcceptRole);
    QPushButton* fechar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    iniciar->setIcon(kit::commandIcon(6007));
    fechar->setIcon(kit::commandIcon(6099));
    setControlId(iniciar, fw::IDOK);
    setControlId(fechar, fw::IDCANCEL);
    iniciar->setDefault(true);
    direita->addStretch(1);
    direita->addWidget(botoes);
    layout->addLayout(direita);

    // The number of neurons can be edited only while random initialisation is ticked, since
    // weights that are kept fit the layer size they were made for.
    connect(m_checkAleatoria, &QCheckBox::toggled, m_spinNeuronios, &QWidget::setEnabled);
}

// Copies the model's options into the widgets and decides which of them can be used, from whether
// a network has been trained and whether DEA scores exist.
bool CTreinamentoRNADlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    const CModeloRNA& rna = m_Modelo.RNA;
    m_editTaxa->setText(texto(rna.FatorConv, 9));
    m_editToler->setText(texto(rna.toler, 9));
    m_editMomentum->setText(texto(rna.Momentum_RNA, 9));
    m_editEpocas->setText(QString::number(rna.k));
    // Shown corrected; the model takes it only on "Iniciar".
    m_spinNeuronios->setValue(rna.NEUROh < 2 || rna.NEUROh > 100 ? 5 : rna.NEUROh);
    const bool treinada = rna.RNACalculada != 0;
    // An untrained network has no weights to start from, so random initialisation is ticked and
    // locked. A trained one starts unticked and leaves the choice open.
    m_checkAleatoria->setChecked(!treinada);
    m_checkAleatoria->setEnabled(treinada);
    // Set here as well, because toggled is sent only on a change: unticking a box that is already
    // unticked would leave the spin box enabled.
    m_spinNeuronios->setEnabled(!treinada);
    m_checkSaidaLinear->setChecked(rna.m_bRNA_linear_S != 0);
    // A code outside 1 to 3, such as 0, selects the first function.
    const int f = rna.funcao >= 1 && rna.funcao <= 3 ? rna.funcao : 1;
    m_radioFuncao[f - 1]->setChecked(true);
    // The envelope is built from the model's DEA scores: offered only once they exist.
    const bool dea = m_Modelo.DEA.DEACalculado != 0;
    m_radioAmostra->setChecked(true);
    m_radioEnvoltoria->setEnabled(dea);
    if (dea)
        m_Modelo.RNA.m_bCalculadoDEA = 0;
    else
        m_Modelo.RNA.m_bRNA_DEA = 0;
    // Codes 2 to 6 are kept and anything else becomes 1, so exactly one button is checked when the
    // dialog opens.
    const int met = rna.metodo >= 2 && rna.metodo <= 6 ? rna.metodo : 1;
    m_radioMetodo[met - 1]->setChecked(true);
    m_editTaxa->setFocus(Qt::OtherFocusReason);
    return false;
}

// Shows the message first and then moves the focus, so that the user returns to the field at
// fault. Staying open is up to OnOK, which returns without EndDialog.
bool CTreinamentoRNADlg::recusar(const QString& mensagem, QWidget* campo)
{
    fw::AfxMessageBox(mensagem, fw::MB_ICONEXCLAMATION);
    campo->setFocus(Qt::OtherFocusReason);
    return false;
}

void CTreinamentoRNADlg::OnOK()
{
    // The bounds the training accepts: a rate from 1e-8 (the message rounds it) and a momentum up
    // to 10; a text that is not a number is refused too.
    const double taxa = numero(m_editTaxa);
    // Written as the negation of the accepted range so that NaN fails it too; taxa < 1e-8 || taxa
    // > 100 would let NaN through. The tests below have the same form for the same reason.
    if (!(taxa >= 1e-8 && taxa <= 100)) {
        recusar(QStringLiteral("O valor deve estar compreendido entre 0.0000001 e 100!"), m_editTaxa);
        return;
    }
    const double toler = numero(m_editToler);
    if (!(toler < 1)) {
        recusar(QStringLiteral("O valor deve ser inferior a 1!"), m_editToler);
        return;
    }
    const double epocas = numero(m_editEpocas);
    if (!(epocas >= 1)) {
        recusar(QStringLiteral("O número de épocas deve ser superior a 1!"), m_editEpocas);
        return;
    }
    const double momentum = numero(m_editMomentum);
    if (!(momentum <= 10)) {
        recusar(QStringLiteral("O valor deve estar compreendido entre 0 e 1! "), m_editMomentum);
        return;
    }
    // A count still being typed is judged first; a refusal has said why.
    if (!static_cast<kit::SpinEdit*>(m_spinNeuronios)->Commit())
        return;
    // Read only after Commit, so that it includes a number still being typed.
    const int neuronios = m_spinNeuronios->value();
    if (neuronios < 2 || neuronios > 100) {
        recusar(QStringLiteral("Número de neurônios deve estar entre 2 a 4 vezes o número de variáveis de entrada!"),
                m_spinNeuronios);
        return;
    }
    // All fields have passed by now, so a refusal never leaves the options half written.
    CModeloRNA& rna = m_Modelo.RNA;
    rna.metodo = 0;
    for (int i = 0; i < 6; ++i)
        if (m_radioMetodo[i]->isChecked()) {
            rna.metodo = i + 1;
            break;
        }
    rna.FatorConv = taxa;
    rna.toler = toler;
    rna.k = int(epocas);
    rna.Momentum_RNA = momentum;
    for (int i = 0; i < 3; ++i)
        if (m_radioFuncao[i]->isChecked())
            rna.funcao = i + 1;
    rna.Aleatoria = m_checkAleatoria->isChecked() ? 1 : 0;
    rna.m_bRNA_linear_S = m_checkSaidaLinear->isChecked() ? 1 : 0;
    rna.NEUROh = neuronios;
    rna.nvSaida = 1;
    rna.OUTh = 1;
    // The button counts only while enabled, that is, when the model had DEA scores as the dialog
    // opened.
    rna.m_bRNA_DEA = m_radioEnvoltoria->isEnabled() && m_radioEnvoltoria->isChecked() ? 1 : 0;
    // Comes last, so that whoever opened the dialog finds the options complete once it returns
    // IDOK.
    EndDialog(fw::IDOK);
}
