/*
 * Maps the model's text variables to five fixed fields, each a drop-down in a property grid. The
 * caller sets m_pModelo and m_pMapeamento before running it; OnInitDialog creates the fields and
 * their choices, and OnOK writes the chosen ordinals into the caller's vector.
 */
#include "ExportarDlg.h"

#include "model/Modelo.h"
#include "widgets/Caption.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CExportarDlg::CExportarDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Selecionar variáveis para exportação"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new kit::Caption(QStringLiteral("Selecione as variáveis alfanuméricas a serem convertidas"), this);
    m_caption->setAlignment(Qt::AlignHCenter);
    QFont fonte = m_caption->font();
    fonte.setBold(true);
    m_caption->setFont(fonte);
    m_caption->setMinimumHeight(26);
    layout->addWidget(m_caption);
    m_grade = new kit::PropertyGrid(this);
    setControlId(m_grade, 6230);
    m_grade->ShowHelp(true);
    layout->addWidget(m_grade, 1);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(botoes);
    resize(500, 320);
}

bool CExportarDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_grade->ResetContent();
    kit::PropertyGridItem* categoria = m_grade->AddCategory(QStringLiteral("Variáveis alfanuméricas"));
    categoria->SetDescription(QStringLiteral("Selecione a variável do Vantro para exportar."));
    // The order matters: a name's position here is its field's index in the mapping.
    const char* const nomes[kCampos] = {"Endereço", "Complemento", "Bairro", "Informante", "Telefone"};
    for (int i = 0; i < kCampos; ++i) {
        m_campos[i] = categoria->AddChildItem(new kit::PropertyGridItem(QString::fromUtf8(nomes[i])));
        m_campos[i]->SetFlags(kit::PropertyGridItem::HasComboButton);
    }
    if (m_pModelo) {
        const CModeloVariaveis& v = m_pModelo->Variaveis;
        // Counts the text variables only, and is the number exported. With types 0, 2, 1, 2 the
        // variable at index 3 gets ordinal 1.
        int ordinal = 0;
        for (size_t j = 0; j < v.Nome.size(); ++j) {
            if (v.Tipo[Eigen::Index(j)] != 2)
                continue;
            const QString nome = QString::fromStdWString(v.Nome[j]);
            // Every field offers every text variable; when two variables bear the field's name,
            // the first one stays selected.
            for (kit::PropertyGridItem* campo : m_campos) {
                const int escolha = campo->AddConstraint(nome, ordinal);
                // A field named as the variable is mapped at once.
                if (campo->GetCaption() == nome && campo->GetCurrentIndex() < 0)
                    campo->SetCurrentIndex(escolha);
            }
            ++ordinal;
        }
    }
    categoria->Expand();
    m_grade->setFocus(Qt::OtherFocusReason);
    return false;
}

// Without a mapping the dialog just closes. A field with no choice leaves its entry as the caller
// set it, and fields beyond the end of a shorter vector are skipped.
void CExportarDlg::OnOK()
{
    if (m_pMapeamento) {
        for (int i = 0; i < kCampos; ++i) {
            if (i >= int(m_pMapeamento->size()))
                break;
            if (const auto dado = m_campos[i]->GetCurrentData(); dado && m_campos[i]->GetCurrentIndex() >= 0)
                (*m_pMapeamento)[size_t(i)] = int(*dado);
        }
    }
    EndDialog(fw::IDOK);
}
