/*
 * Keeps a vector of owned items beside the combo box's own entries, so that one index serves both;
 * adding, deleting and clearing change the two together.
 */
#include "MarkupListCtrl.h"

CMarkupListItem::CMarkupListItem(CMarkupListCtrl* context) : m_context(context) {}

CMarkupListItem::~CMarkupListItem() = default;

void CMarkupListItem::SetText(const QString& markup)
{
    m_text = markup;
    m_element.reset();
    if (!markup.isEmpty())
        m_element = std::make_unique<kit::Markup>(markup);
}

CMarkupListCtrl::CMarkupListCtrl(QWidget* parent) : kit::MarkupComboBox(parent) {}

CMarkupListCtrl::~CMarkupListCtrl() = default;

int CMarkupListCtrl::AddString(CMarkupListItem* item)
{
    if (!item)
        return -1;
    // The entries and the items stay in step, position for position.
    m_items.emplace_back(item);
    // SetText on an item does not reach the list, so the item needs its text before it is added.
    return AddItem(item->GetText());
}

int CMarkupListCtrl::DeleteString(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return -1;
    removeItem(index);
    m_items.erase(m_items.begin() + index);
    return count();
}

void CMarkupListCtrl::ResetContent()
{
    // Qualified, since the plain name would call this method again without end.
    kit::MarkupComboBox::ResetContent();
    m_items.clear();
}

CMarkupListItem* CMarkupListCtrl::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].get() : nullptr;
}
