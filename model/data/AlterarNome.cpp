/*
 * Renames the model's variables through a working copy, which is the text of the list items
 * themselves. Opening the dialog fills the list, applying a name checks it against the list and
 * changes that one item, and closing with OnOK copies the list back by position. Until then the
 * model keeps its old names. List row i stands for variable i throughout, so the rows must not be
 * sorted or removed.
 */
#include "AlterarNome.h"

#include "DataIds.h"
#include "NomesVariaveis.h"

#include "model/doc/VantroDoc.h"
#include "widgets/TextLimit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace modeldata;

CAlterarNome::CAlterarNome(CVantroDoc* doc, QWidget* parent) : fw::Dialog(IDD, parent), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("Alterar Nome das Variáveis"));
    auto* layout = new QVBoxLayout(this);
    auto* rotuloLista = new QLabel(QStringLiteral("Variáveis do Modelo"), this);
    m_pLista = new QListWidget(this);
    setControlId(m_pLista, IDC_LISTA);
    m_pLista->setMinimumSize(260, 200);
    rotuloLista->setBuddy(m_pLista);
    layout->addWidget(rotuloLista);
    layout->addWidget(m_pLista, 1);
    auto* rotuloNome = new QLabel(QStringLiteral("Novo Nome"), this);
    m_pNome = new QLineEdit(this);
    m_pNome->setMaxLength(25);
    kit::TellTextLimit(m_pNome);
    setControlId(m_pNome, IDC_VALOR);
    rotuloNome->setBuddy(m_pNome);
    layout->addWidget(rotuloNome);
    auto* linha = new QHBoxLayout;
    linha->addWidget(m_pNome, 1);
    auto* aplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    setControlId(aplicar, IDC_APLICAR);
    // Enter clicks an auto-default button in a Qt dialog, so it is switched off here and on the
    // closing button to leave Enter to the name box.
    aplicar->setAutoDefault(false);
    linha->addWidget(aplicar);
    layout->addLayout(linha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    setControlId(fechar, fw::IDOK);
    fechar->setAutoDefault(false);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    onCommand(IDC_APLICAR, [this] { OnAplicar(); });
    // The row is -1 when the list has no current item; item(-1) is null and the name box keeps its
    // text.
    connect(m_pLista, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem* item = m_pLista->item(row))
            m_pNome->setText(item->text());
    });
    // Enter in the name box applies the name; it does not close the dialog.
    connect(m_pNome, &QLineEdit::returnPressed, this, [this] { OnAplicar(); });
}

bool CAlterarNome::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_pLista->clear();
    if (m_pDoc) {
        const CModelo& m = m_pDoc->m_Modelo;
        // Both limits are needed: with Nv at 5 and only 3 names, the list gets 3 rows and no index
        // runs past the vector.
        for (int i = 0; i < m.Resultados.Nv && i < int(m.Variaveis.Nome.size()); ++i)
            m_pLista->addItem(QString::fromStdWString(m.Variaveis.Nome[size_t(i)]));
    }
    if (m_pLista->count() > 0)
        m_pLista->setCurrentRow(0);
    m_pLista->setFocus(Qt::OtherFocusReason);
    return false;
}

void CAlterarNome::OnAplicar()
{
    const int linha = m_pLista->currentRow();
    if (linha < 0)
        return;
    QStringList nomes;
    for (int i = 0; i < m_pLista->count(); ++i)
        nomes << m_pLista->item(i)->text();
    const QString nome = m_pNome->text().trimmed();
    // Any nonzero result refuses the name: its message is shown, the typed text is selected for
    // another try, and neither the list nor m_bAlterado changes.
    if (const int mensagem = ConferirNome(nomes, linha, nome)) {
        MostrarNomeInvalido(mensagem, nome);
        m_pNome->setFocus(Qt::OtherFocusReason);
        m_pNome->selectAll();
        return;
    }
    m_pLista->item(linha)->setText(nome);
    m_pLista->setCurrentRow(linha);
    m_bAlterado = true;
}

void CAlterarNome::OnOK()
{
    // Without an accepted name the model, its modified flag and the views are left alone.
    // Otherwise the names are stored before UpdateAllViews, so that views reading them in response
    // find the new ones.
    if (m_bAlterado && m_pDoc) {
        CModelo& m = m_pDoc->m_Modelo;
        for (int i = 0; i < m_pLista->count() && i < int(m.Variaveis.Nome.size()); ++i)
            m.Variaveis.Nome[size_t(i)] = m_pLista->item(i)->text().toStdWString();
        m_pDoc->SetModifiedFlag(true);
        m_pDoc->UpdateAllViews(nullptr, 0);
    }
    EndDialog(fw::IDOK);
}
