/*
 * Builds a fixed tree of one root and ten types, and keeps the frame's caption in step with its
 * current item. A choice in the tree goes through currentItemChanged to OnSelChanged, which passes
 * the type on to the frame. SelecionarItem works the other way: it moves the selection and raises
 * m_bSilencioso so that no command goes back.
 */
#include "ItemTreeView.h"

#include "ChildFrame.h"
#include "DatabaseIds.h"

#include "framework/Dialog.h"
#include "framework/StringTable.h"
#include "widgets/Caption.h"
#include "widgets/Icons.h"

#include <QHeaderView>
#include <algorithm>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Text id and icon id of each item: the root, then the types in their order.
struct ItemArvore {
    int texto;
    int icone;
};
// The position is the item's index and the type number: type 7 is {145, 151}, text 145 with icon
// 151.
constexpr ItemArvore kItens[11] = {{138, 138}, {139, 139}, {140, 140}, {141, 141}, {142, 142}, {143, 143},
                                   {144, 149}, {145, 151}, {146, 146}, {147, 147}, {148, 150}};

} // namespace

CItemTreeView::CItemTreeView(fw::Document* doc, QWidget* parent)
    : CStaticFrameWnd<fw::View>(doc, parent), m_wndTitle(new kit::Caption(QStringLiteral("Lista Tabelas"), this)),
      m_wndTree(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_wndTitle->setAlignment(Qt::AlignHCenter);
    m_wndTitle->setCloseButton(true);
    m_wndTitle->setFixedHeight(19);
    fw::Dialog::setControlId(m_wndTitle, dbid::IDC_FECHAR_LISTA);
    layout->addWidget(m_wndTitle);

    fw::Dialog::setControlId(m_wndTree, dbid::IDC_ARVORE);
    m_wndTree->setHeaderHidden(true);
    m_wndTree->setRootIsDecorated(true);
    m_wndTree->setFrameShape(QFrame::NoFrame);
    m_wndTree->setIconSize(QSize(16, 16));
    m_wndTree->setAccessibleName(QStringLiteral("Lista Tabelas"));
    layout->addWidget(m_wndTree, 1);
    setFocusProxy(m_wndTree);

    // The root has to come first, because the other ten items take m_hItems[0] as their parent.
    for (int i = 0; i < 11; ++i) {
        auto* it = i == 0 ? new QTreeWidgetItem(m_wndTree) : new QTreeWidgetItem(m_hItems[0]);
        it->setText(0, fw::LoadString(kItens[i].texto));
        it->setIcon(0, kit::commandIcon(kItens[i].icone));
        m_hItems[std::size_t(i)] = it;
    }
    m_hItems[0]->setExpanded(true);

    // Connected once the items exist, so filling the tree cannot reach OnSelChanged.
    connect(m_wndTree, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
    connect(m_wndTitle, &kit::Caption::closeClicked, this, [this] {
        if (CChildFrame* f = frame())
            f->OcultarListaTabelas();
    });
}

CItemTreeView::~CItemTreeView() = default;

QTreeWidgetItem* CItemTreeView::item(int index) const
{
    return index >= 0 && index <= 10 ? m_hItems[std::size_t(index)] : nullptr;
}

void CItemTreeView::SelecionarItem(int index)
{
    QTreeWidgetItem* it = item(index);
    if (!it || m_wndTree->currentItem() == it)
        return;
    // setCurrentItem emits currentItemChanged before it returns; without the flag OnSelChanged
    // would post the table command.
    m_bSilencioso = true;
    m_wndTree->setCurrentItem(it);
    m_bSilencioso = false;
    if (CChildFrame* f = frame())
        f->AtualizarLegenda(it->text(0), it->icon(0));
}

CChildFrame* CItemTreeView::frame() const
{
    return qobject_cast<CChildFrame*>(GetParentFrame());
}

void CItemTreeView::OnSelChanged()
{
    if (m_bSilencioso)
        return;
    QTreeWidgetItem* it = m_wndTree->currentItem();
    CChildFrame* f = frame();
    if (!it || !f)
        return;
    f->AtualizarLegenda(it->text(0), it->icon(0));
    const auto found = std::find(m_hItems.begin(), m_hItems.end(), it);
    const int i = found == m_hItems.end() ? -1 : int(found - m_hItems.begin());
    if (i >= 1) {
        // The type is stored before the command is posted, so it is already set when the command
        // runs. The root, index 0, changes only the caption.
        f->m_nTpImovel = i;
        fw::postCommand(f, dbid::ID_TABELA_BASE + i);
    }
}
