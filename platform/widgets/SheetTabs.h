#pragma once
// Sheet tabs along the bottom of a view, as a workbook shows its sheets: each tab carries the
// window of its page and the selected tab's window fills the area above the tabs.
//
//   auto* tabs = new kit::SheetTabs(view);
//   tabs->InsertItem(0, QStringLiteral("Amostra"), sampleView);
//   tabs->InsertItem(1, QStringLiteral("Projeções"), itemsView);
//   tabs->SetCurSel(0);
//   connect(tabs, &kit::SheetTabs::currentChanged, view, &View::activateTab);
//
// Ctrl+PageUp and Ctrl+PageDown move between the tabs from anywhere inside the control.

#include <QStringList>
#include <QWidget>

#include <limits>
#include <utility>
#include <vector>

class QStackedWidget;
class QTimer;
class QTabBar;

namespace kit {

class SheetTabs : public QWidget {
    Q_OBJECT
public:
    explicit SheetTabs(QWidget* parent = nullptr);

    // Inserts a tab before the index (at the end when out of range) showing the window, which
    // the control takes as its child; returns the tab's index.
    int InsertItem(int index, const QString& text, QWidget* window);
    int AddItem(const QString& text, QWidget* window) { return InsertItem(-1, text, window); }
    // Inserts many tabs at once, in this order from the index (a workbook's thousand sheets): as
    // InsertItem one by one; returns the first one's index. Put at the end, all but the first few
    // go on the bar in parts once the control has shown, the control answering for all meanwhile.
    int InsertItems(int index, const std::vector<std::pair<QString, QWidget*>>& items);
    // Inserts tabs whose windows are not made yet (a workbook's sheets, each made when first
    // shown): GetItemWindow answers null for them, and the owner gives each its window with
    // SetItemWindow when it is selected (currentChanged). Until then the area shows what it showed.
    int InsertPendingItems(int index, const QStringList& texts);
    // Removes the tab; its window stays alive, hidden, and is handed back to the caller (no parent).
    QWidget* RemoveItem(int index);
    // Puts the window in the tab in place of its own, which is handed back hidden and without a
    // parent (null for a tab out of range, when the window is not taken, or for a tab that had
    // none yet); the selected tab's window is shown.
    QWidget* SetItemWindow(int index, QWidget* window);
    // Removes every tab; the windows stay alive and keep this control as their parent.
    void DeleteAllItems();

    int GetItemCount() const;
    int GetCurSel() const;
    // -1 selects nothing; a tab out of range is ignored.
    void SetCurSel(int index);
    QWidget* GetItemWindow(int index) const;
    QString GetItemText(int index) const;
    void SetItemText(int index, const QString& text);
    int FindItem(QWidget* window) const;

    QTabBar* tabBar() const { return m_bar; }

signals:
    // The selected tab changed (-1 when none is left).
    void currentChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr size_t kTabsAtOnce = 32;   // tabs put on the bar at once, the rest later
    static constexpr int kFirstFill = 15;       // ms before the rest start, the window shown

    int insert(int index, const QString& text, QWidget* window);
    int insertAll(int index, const std::vector<std::pair<QString, QWidget*>>& items);
    void putOnBar(int at, const QString& text);
    void putAllOnBar(int first, const std::vector<std::pair<QString, QWidget*>>& items);
    // Puts on the bar the tabs still waiting for it, `most` of them.
    void fill(qsizetype most = std::numeric_limits<qsizetype>::max());

    QStackedWidget* m_stack;
    QTabBar* m_bar;
    std::vector<QWidget*> m_windows; // per tab
    QStringList m_later;             // the last tabs' texts, not on the bar yet
    QTimer* m_filler;
};

} // namespace kit
