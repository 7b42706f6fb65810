#pragma once
// A drop-down list whose entries are markup texts (coloured, aligned values in the fitting and
// results dialogs): each entry is a CMarkupListItem that the list owns.
//
//   list->ResetContent();
//   auto* item = new CMarkupListItem(list);
//   item->SetText(QStringLiteral("<Grid>...</Grid>"));
//   list->AddString(item);
//   list->SetCurSel(0);

#include "widgets/Markup.h"
#include "widgets/MarkupComboBox.h"

#include <memory>
#include <vector>

class CMarkupListCtrl;

class CMarkupListItem {
public:
    explicit CMarkupListItem(CMarkupListCtrl* context);
    ~CMarkupListItem();
    CMarkupListItem(const CMarkupListItem&) = delete;
    CMarkupListItem& operator=(const CMarkupListItem&) = delete;

    // Keeps the text and parses it again; a text that is not markup shows as plain text.
    void SetText(const QString& markup);
    const QString& GetText() const { return m_text; }
    // The parsed text; null for an empty text.
    const kit::Markup* GetElement() const { return m_element.get(); }
    CMarkupListCtrl* GetContext() const { return m_context; }

private:
    QString m_text;
    std::unique_ptr<kit::Markup> m_element;
    CMarkupListCtrl* m_context;
};

class CMarkupListCtrl : public kit::MarkupComboBox {
    Q_OBJECT
public:
    explicit CMarkupListCtrl(QWidget* parent = nullptr);
    ~CMarkupListCtrl() override;

    // Appends the entry (the list owns it from now on) and returns its index.
    int AddString(CMarkupListItem* item);
    // Removes and deletes the entry; the number of entries left, -1 for a bad index.
    int DeleteString(int index);
    // Removes and deletes every entry.
    void ResetContent();
    CMarkupListItem* GetItem(int index) const;

private:
    std::vector<std::unique_ptr<CMarkupListItem>> m_items;
};
