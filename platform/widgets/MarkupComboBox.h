#pragma once
// A drop-down list whose entries are markup texts (see Markup.h). The entries share one height:
// the tallest of those measured so far at the list's width (the current one, and the ones the
// open list has drawn), so a list of thousands of entries parses, measures and lays out only
// what is shown. The selected entry shows on a light blue-grey, the others on the list's window
// colour. The plain text of each entry is its display text, so typing a letter still finds
// entries.
//
//   std::vector<kit::MarkupComboBox::Entry> entries;
//   for (int a = 0; a < Ne; ++a)
//       entries.push_back({QStringLiteral("<Grid>...</Grid>"), a});
//   list->SetItems(std::move(entries));     // one reset, whatever the count
//   list->SetCurSel(m);
//
// AddItem and InsertItem add one entry each, as cheaply, for short lists.

#include <QComboBox>

#include <memory>
#include <vector>

namespace kit {

class Markup;

class MarkupComboBox : public QComboBox {
    Q_OBJECT
public:
    // The role that keeps each entry's markup text in the model.
    static constexpr int MarkupRole = Qt::UserRole + 1;

    struct Entry {
        QString markup;
        qint64 data = 0;
    };

    explicit MarkupComboBox(QWidget* parent = nullptr);
    ~MarkupComboBox() override;

    // Returns the entry's index.
    int AddItem(const QString& markup, qint64 data = 0);
    int InsertItem(int index, const QString& markup, qint64 data = 0);
    // Replaces every entry; a list that gets entries selects its first, as one filled entry by
    // entry does.
    void SetItems(std::vector<Entry> entries);
    void ResetContent();
    int GetCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    // -1 selects nothing; returns the index selected, -1 for an index out of range.
    int SetCurSel(int index);
    QString GetItemMarkup(int index) const;
    qint64 GetItemData(int index) const;
    void SetItemData(int index, qint64 data);

    // The entry's parsed markup, made on first use and kept while the entry lasts; an empty
    // markup for an index out of range.
    const Markup& EntryMarkup(int index) const;
    // The height the entries get at the width (the entries' own width, without padding).
    int EntryHeight(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Delegate;
    class Model;
    // The entries' width: the open list's, or the control's while it is closed.
    int listWidth() const;
    int heightOf(int index, int width) const;
    // Measures the entry with the others at the width; true when the entries grew.
    bool grow(int index, int width) const;
    // The entry was drawn: when it needs more than the others have, they all take its height.
    void noteDrawn(int index, int width) const;
    // The entries' height is measured again at the next look (width or font changed).
    void remeasure();

    Model* m_model;
    // The entries' height at m_width (-1: not measured yet), and the entry that set it.
    mutable int m_width = -1;
    mutable int m_tallest = 0;
    mutable int m_tallestIndex = -1;
};

} // namespace kit
