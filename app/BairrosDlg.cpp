/*
 * Edits a list of names that enters and leaves the dialog as one text separated by ";".
 * OnInitDialog splits m_strBairros into the left-hand list, onTabelaDoubleClicked copies names
 * over from the table, and OnOK joins the list back into m_strBairros. In between the member is
 * empty, so it holds a result only after OK.
 */
#include "BairrosDlg.h"

#include "DatabaseIds.h"

#include "widgets/Caption.h"
#include "widgets/EditListBox.h"
#include "widgets/Icons.h"

#include "platform/database/Types.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

// Only stores the names; the list of chosen ones is filled in OnInitDialog.
CBairrosDlg::CBairrosDlg(const QString& names, const QStringList& tabela, QWidget* parent)
    : fw::Dialog(dbid::IDD_BAIRROS, parent), m_lstSelecionados(new kit::EditListBox(this)),
      m_lstTabela(new QListWidget(this)), m_wndCaption(new kit::Caption(QStringLiteral("Tabela Bairros"), this)),
      m_strBairros(names)
{
    setWindowTitle(QStringLiteral("Selecione os bairros para a pesquisa"));
    setControlId(m_lstSelecionados, dbid::IDC_BAIRROS_SELECIONADOS);
    setControlId(m_lstTabela, dbid::IDC_BAIRROS_TABELA);
    setControlId(m_wndCaption, dbid::IDC_BAIRROS_LEGENDA);
    // Portuguese order ("São …" before "Sorocaba"), which the list's own sorting does not know.
    QStringList ordenada = tabela;
    // Sorts a copy, so the caller's list keeps its order; names that compare equal stay in the
    // order given.
    std::stable_sort(ordenada.begin(), ordenada.end(),
                     [](const QString& a, const QString& b) { return sql::collateCompare(a, b) < 0; });
    m_lstTabela->addItems(ordenada);
    m_lstTabela->setAccessibleName(QStringLiteral("Tabela de Bairros"));

    auto* aplicar = new QPushButton(QStringLiteral("Aplicar"), this);
    aplicar->setIcon(kit::commandIcon(6007));
    aplicar->setDefault(true);
    setControlId(aplicar, fw::IDOK);

    auto* layout = new QGridLayout(this);
    // The chosen names span all three rows on the left. Spare width is shared 3 to 2, and spare
    // height goes to the table's row.
    layout->addWidget(m_lstSelecionados, 0, 0, 3, 1);
    layout->addWidget(m_wndCaption, 0, 1);
    layout->addWidget(m_lstTabela, 1, 1);
    layout->addWidget(aplicar, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    layout->setRowStretch(1, 1);
    setTabOrder(m_lstSelecionados, m_lstTabela);
    setTabOrder(m_lstTabela, aplicar);
    resize(500, 320);

    connect(m_lstTabela, &QListWidget::itemDoubleClicked, this, [this] { onTabelaDoubleClicked(); });
    connect(m_lstTabela, &QListWidget::itemActivated, this, [this] { onTabelaDoubleClicked(); });
    connectButtons();
}

CBairrosDlg::~CBairrosDlg() = default;

// Cuts at the first ";" until nothing is left: "A;;B" gives "A", "" and "B", while "A;B;" gives
// just "A" and "B". An empty text gives no names, where QString::split would return one empty
// name.
QStringList CBairrosDlg::Separar(const QString& names)
{
    QStringList result;
    QString rest = names;
    while (!rest.isEmpty()) {
        const qsizetype sep = rest.indexOf(u';');
        result << (sep < 0 ? rest : rest.left(sep));
        rest = sep < 0 ? QString() : rest.mid(sep + 1);
    }
    return result;
}

bool CBairrosDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_lstSelecionados->SetCaption(QStringLiteral(" Selecione os Bairros:"));
    m_lstSelecionados->SetStandardButtons();
    m_wndCaption->setText(QStringLiteral("Tabela de Bairros"));
    // Empties the list first, so that it ends up with exactly the names of m_strBairros.
    while (m_lstSelecionados->GetCount() > 0)
        m_lstSelecionados->RemoveItem(0);
    for (const QString& name : Separar(m_strBairros))
        m_lstSelecionados->AddItem(name);
    m_strBairros.clear();
    return true;
}

void CBairrosDlg::onTabelaDoubleClicked()
{
    // There may be no current item, and then nothing is added.
    if (QListWidgetItem* item = m_lstTabela->currentItem())
        m_lstSelecionados->AddItem(item->text());
}

void CBairrosDlg::OnOK()
{
    QStringList names;
    for (int i = 0; i < m_lstSelecionados->GetCount(); ++i)
        names << m_lstSelecionados->GetItemText(i);
    // The reverse of Separar, except that an empty last name is lost: "A" and "" become "A;",
    // which splits back into "A" alone. The text is set before EndDialog so that it is ready when
    // the dialog ends.
    m_strBairros = names.join(u';');
    EndDialog(fw::IDOK);
}
