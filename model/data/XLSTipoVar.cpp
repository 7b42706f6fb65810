/*
 * Asks, for each column of a worksheet block, whether its variable is numeric or text, and keeps
 * the answers in the matrix of marks m_pTipos points to. OnInitDialog builds one list item per
 * name, and an item's position in m_itens stands for its column counted from m_nColunaInicial.
 * OnValorAlterado writes a choice into the marks as soon as it is made, while OnOK asks for
 * confirmation when a column with dates stays numeric. Names, marks, range and worksheet grid must
 * therefore be set before the dialog opens.
 */
#include "XLSTipoVar.h"

#include "XLSGridCtrl.h"
#include "XLSIds.h"

#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "widgets/Caption.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace modeldata;

namespace {

const QString kNumerica = QStringLiteral("Numérica");
const QString kTexto = QStringLiteral("Texto");
// What a date becomes in a numeric variable: the day number the worksheet keeps for it.
const QString kDicaDatas = QStringLiteral(
    "Esta coluna contém datas. Como variável numérica, cada data vale o número de dias desde 30/12/1899 "
    "(15/01/2023 vale 44.941); como texto, fica a data escrita.");

}  // namespace

CXLSTipoVar::CXLSTipoVar(QWidget* parent)
    : fw::Dialog(IDD_XLS_TIPO_VAR, parent),
      m_strCaption(QStringLiteral("Indique qual o tipo de variável: Numérica ou Texto"))
{
    setWindowTitle(QStringLiteral("Tipo de variáveis"));
    auto* layout = new QVBoxLayout(this);
    m_pCaption = new kit::Caption(m_strCaption, this);
    setControlId(m_pCaption, IDC_XLS_CAPTION);
    m_pCaption->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_pCaption);
    m_pGrade = new kit::PropertyGrid(this);
    setControlId(m_pGrade, IDC_XLS_GRADE_TIPOS);
    m_pGrade->ShowToolBar(false);
    m_pGrade->ShowHelp(false);
    m_pGrade->setMinimumSize(340, 260);
    layout->addWidget(m_pGrade, 1);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(botoes);
    connect(m_pGrade, &kit::PropertyGrid::valueChanged, this, &CXLSTipoVar::OnValorAlterado);
}

bool CXLSTipoVar::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // The caption is set again because m_strCaption may have changed since the constructor used
    // it.
    m_pCaption->setText(m_strCaption);
    m_pGrade->ResetContent();
    // Emptied together with the list, so that positions in m_itens match the new items and no
    // pointer from an earlier opening remains.
    m_itens.clear();
    m_pCategoria = m_pGrade->AddCategory(QStringLiteral("Variávies do modelo"));
    if (m_pNomes) {
        for (qsizetype i = 0; i < m_pNomes->size(); ++i) {
            auto* item = m_pCategoria->AddChildItem(new kit::PropertyGridItem(m_pNomes->at(i)));
            item->SetFlags(kit::PropertyGridItem::HasComboButton);
            item->AddConstraint(kNumerica, Numerica);
            // The same enum values are given to SetCurrentIndex below and compared with
            // GetCurrentIndex later, so the choices must be added in the order of those values.
            item->AddConstraint(kTexto, Texto);
            // Worksheet columns count from 1 and matrix columns from 0: with the block starting at
            // column 3, item 1 is worksheet column 4 and matrix column 3.
            const int k = m_nColunaInicial + int(i) - 1;
            // The same rule as CXLSGridCtrl::ColunaTexto: equal marks, or a column outside the
            // matrix, show as numeric.
            const bool texto = m_pTipos && k >= 0 && k < m_pTipos->cols() && (*m_pTipos)(0, k) < (*m_pTipos)(1, k);
            item->SetCurrentIndex(texto ? Texto : Numerica);
            if (ColunaComDatas(int(i)))
                item->SetTooltip(kDicaDatas);
            m_itens.push_back(item);
        }
    }
    m_pCategoria->Expand();
    if (!m_itens.empty())
        m_itens.front()->Select();
    m_pGrade->setFocus();
    return true;
}

bool CXLSTipoVar::ColunaComDatas(int i) const
{
    if (!m_pGradeXLS)
        return false;
    // The names row is left out, so a date used as a heading doesn't make the column count as one
    // with dates.
    const int primeira = m_bPrimeiraLinha ? m_nLinhaInicial + 1 : m_nLinhaInicial;
    return m_pGradeXLS->ColunaComDatas(m_nColunaInicial + i, primeira, m_nLinhaFinal);
}

void CXLSTipoVar::OnOK()
{
    QStringList datas;
    for (size_t i = 0; i < m_itens.size(); ++i)
        if (m_itens[i]->GetCurrentIndex() == Numerica && ColunaComDatas(int(i)))
            datas << QStringLiteral("\"%1\"").arg(m_itens[i]->GetCaption());
    if (!datas.isEmpty()) {
        const QString texto =
            (datas.size() == 1 ? QStringLiteral("A coluna %1 contém datas e será uma variável numérica: ")
                               : QStringLiteral("As colunas %1 contêm datas e serão variáveis numéricas: "))
                .arg(datas.join(QStringLiteral(", "))) +
            QStringLiteral("cada data valerá o número de dias desde 30/12/1899 (15/01/2023 vale 44.941).\n\n"
                           "Continuar assim? Escolha Não para voltar e marcar \"Texto\" onde a data deve ficar escrita.");
        // Any answer but Yes returns before the base class closes the dialog, so the choices stay
        // on screen to be changed.
        if (fw::AfxMessageBox(texto, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
            return;
    }
    fw::Dialog::OnOK();
}

void CXLSTipoVar::OnValorAlterado(kit::PropertyGridItem* item)
{
    // An item that isn't in m_itens, such as the category, has no column and is ignored.
    const auto it = std::find(m_itens.begin(), m_itens.end(), item);
    if (it == m_itens.end() || !m_pTipos)
        return;
    const int k = m_nColunaInicial + int(it - m_itens.begin()) - 1;
    if (k < 0 || k >= m_pTipos->cols())
        return;
    const int escolha = item->GetCurrentIndex();
    // Both marks are written, so exactly one of them is the larger: 1 and 0 for numeric, 0 and 1
    // for text. Raising one alone could leave a tie, which reads as numeric.
    if (escolha == Numerica) {
        (*m_pTipos)(0, k) = 1;
        (*m_pTipos)(1, k) = 0;
    } else if (escolha == Texto) {
        (*m_pTipos)(0, k) = 0;
        (*m_pTipos)(1, k) = 1;
    }
}
