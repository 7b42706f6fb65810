#pragma once
// The table tree of the database frame ("Lista Tabelas"): a caption bar with a close button over
// a tree whose root "Banco de dados" holds the ten property types. Choosing a type makes the
// frame show that type's records.

#include "StaticFrameWnd.h"

#include "framework/View.h"

#include <array>

class CChildFrame;
class QTreeWidget;
class QTreeWidgetItem;

namespace kit {
class Caption;
}

class CItemTreeView : public CStaticFrameWnd<fw::View> {
    Q_OBJECT
public:
    explicit CItemTreeView(fw::Document* doc, QWidget* parent = nullptr);
    ~CItemTreeView() override;

    QTreeWidget* GetTreeCtrl() const { return m_wndTree; }
    kit::Caption* GetCaption() const { return m_wndTitle; }
    // Index 0 the root, index t the item of type t.
    QTreeWidgetItem* item(int index) const;
    // Makes the item of the index current without posting its command.
    void SelecionarItem(int index);

    // The tree's selection moved: the caption bar of the frame shows the item, and a type item
    // posts its table command to the frame.
    void OnSelChanged();

    std::array<QTreeWidgetItem*, 11> m_hItems{};

private:
    CChildFrame* frame() const;

    kit::Caption* m_wndTitle;
    QTreeWidget* m_wndTree;
    bool m_bSilencioso = false;
};
