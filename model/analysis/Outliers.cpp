/*
 * Builds a dialog with a list and a read-only total, then fills both when it opens. The total is
 * the count stored in the model for the selected equation, whereas the rows are found afresh: the
 * model's matrices are rebuilt, the residuals computed, and those beyond two standard deviations
 * listed. When the matrices cannot be built or their sizes disagree with the coefficients, the
 * list stays empty and the total is still shown.
 */
#include "Outliers.h"

#include "Formatos.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/fit/Alavancagem.h"
#include "model/fit/ModeloLinear.h"

#include "framework/Numbers.h"

#include "widgets/ListHeader.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

COutliers::COutliers(CModelo& modelo, CDadosModelo& dados, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Modelo(modelo), m_Dados(dados)
{
    setWindowTitle(QStringLiteral("Outliers do Modelo"));
    auto* layout = new QVBoxLayout(this);
    m_lista = new QTreeWidget(this);
    kit::UseListHeader(m_lista);
    m_lista->setRootIsDecorated(false);
    m_lista->setAllColumnsShowFocus(true);
    m_lista->setUniformRowHeights(true);
    m_lista->setHeaderLabels({QStringLiteral("Dados"), QStringLiteral("Endereço"), QStringLiteral("Resíduo"),
                              QStringLiteral("Resíduo/DP")});
    const int larguras[] = {60, 220, 100, 90};
    for (int c = 0; c < 4; ++c) {
        m_lista->setColumnWidth(c, larguras[c]);
        m_lista->headerItem()->setTextAlignment(c, (c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    QFont negrito = m_lista->header()->font();
    negrito.setBold(true);
    m_lista->header()->setFont(negrito);
    layout->addWidget(m_lista, 1);

    auto* baixo = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Total de Outliers :"), this);
    m_total = new QLineEdit(this);
    m_total->setReadOnly(true);
    m_total->setMaximumWidth(80);
    m_total->setAlignment(Qt::AlignRight);
    rotulo->setBuddy(m_total);
    baixo->addWidget(rotulo);
    baixo->addWidget(m_total);
    baixo->addStretch(1);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* fechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    // The only button carries the cancel id, so closing the dialog never reports an OK.
    setControlId(fechar, fw::IDCANCEL);
    fechar->setDefault(true);
    baixo->addWidget(botoes);
    layout->addLayout(baixo);
    resize(520, 320);
}

bool COutliers::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    using analysis::Formatar;
    const CModeloResultados& r = m_Modelo.Resultados;
    const int c = r.NeSelec;
    // NeSelec may be negative or past the stored counts, in which case the total reads 0.
    const int total = c >= 0 && c < r.Outliers.size() ? r.Outliers[c] : 0;
    m_total->setText(QString::number(total));
    m_lista->clear();

    // The model counts its outliers on the regression's own scale: the rows listed, their residual
    // and the residual in standard deviations are all of that scale, as the model's count is.
    CModelo* anterior = m_Dados.Modelo;
    // The shared data object points at this dialog's model just while the matrices are built; the
    // previous pointer goes back at once, so other users of the data do not find it changed.
    m_Dados.Modelo = &m_Modelo;
    const bool montada = c >= 0 && r.Calculado && m_Dados.MontarMatrizModelo(c) != 0;
    m_Dados.Modelo = anterior;
    // One considered variable is the dependent one, leaving k regressors. With NvConsid 4, k is 3:
    // rows 0 to 2 of b multiply the columns of X and row 3 is passed separately, hence the check
    // that b has more than k rows.
    const int k = r.NvConsid - 1;
    // A missing deviation becomes NaN and is left to IndefinicaoVariancia to judge in the
    // condition below.
    const double dp = c >= 0 && c < r.DesvioPadraoReg.rows() ? r.DesvioPadraoReg(c, 0) : std::nan("");
    const Eigen::MatrixXd& X = m_Dados.XTransf;
    const Eigen::MatrixXd& Y = m_Dados.YTransf;
    // Without a residual variance (an exact fit, too few rows) no residual is an outlier.
    if (montada && k >= 0 && c < r.b.cols() && r.b.rows() > k && X.cols() == k && Y.cols() > 0 &&
        Y.rows() == X.rows() && IndefinicaoVariancia(int(X.rows()), k, dp) == Indefinicao::Nenhuma) {
        // The address is the text variable of that name, when the model has one.
        int endereco = -1, ordinal = 0;
        // Textos is indexed by position among the text variables (type 2), not among all
        // variables, so only those advance the ordinal. If the address is the second text
        // variable, the index is 1 however many numeric ones precede it. The first match wins, and
        // -1 leaves the address column blank.
        for (size_t v = 0; v < m_Modelo.Variaveis.Nome.size(); ++v)
            if (m_Modelo.Variaveis.Tipo[Eigen::Index(v)] == 2) {
                if (m_Modelo.Variaveis.Nome[v] == L"Endereço" && endereco < 0)
                    endereco = ordinal;
                ++ordinal;
            }
        Eigen::VectorXd ajustados, residuos;
        ResiduosEquacao(X, Y.col(0), r.b.col(c).head(k), r.b(k, c), dp, ajustados, residuos);
        // The residuals listed in one notation: a 1/y² model's show their digits, never 0,00000000.
        std::vector<double> listados;
        for (Eigen::Index i = 0; i < residuos.size(); ++i)
            if (std::fabs(residuos[i] / dp) > 2.0)
                listados.push_back(residuos[i]);
        const fw::Digits digitos = fw::columnDigits(listados.data(), listados.size(), 8);
        int obs = 0;
        // The residuals hold one entry per row that is not excluded, so obs moves only on those
        // while linha counts the whole sample. With row 2 of 3 excluded, the third row takes
        // residuos[1] and is still shown as 3. Advancing obs for a skipped row would attach
        // residuals to the wrong rows.
        for (size_t linha = 0; linha < m_Dados.Linhas.size() && obs < residuos.size(); ++linha) {
            const CLinhaDados* l = m_Dados.Linhas[linha].get();
            if (!l || l->Excluida)
                continue;
            const double e = residuos[obs++];
            const double z = e / dp;
            // Written as a negation so that a NaN ratio is skipped too. The limit is strict: a
            // residual of -5 with a deviation of 2 gives -2.5 and is listed, while exactly 2 is
            // not.
            if (!(std::fabs(z) > 2.0))
                continue;
            auto* item = new QTreeWidgetItem(m_lista);
            item->setText(0, QString::number(linha + 1));
            if (endereco >= 0 && endereco < int(l->Textos.size()))
                item->setText(1, QString::fromStdWString(l->Textos[size_t(endereco)]));
            // As the residual view shows the regression's scale: its values may be small (1/y).
            QString texto;
            FormatDouble(texto, e, 8, digitos);
            item->setText(2, texto);
            item->setText(3, Formatar("%.2f", z));
            for (int col : {0, 2, 3})
                item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // A residual of many digits widens its column rather than being cut.
    const int largura = m_lista->columnWidth(2);
    m_lista->resizeColumnToContents(2);
    m_lista->setColumnWidth(2, std::max(largura, m_lista->columnWidth(2)));
    m_lista->setFocus(Qt::OtherFocusReason);
    if (m_lista->topLevelItemCount() > 0)
        m_lista->setCurrentItem(m_lista->topLevelItem(0));
    return false;
}
