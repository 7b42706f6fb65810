#pragma once
// A drop-down list whose entries are markup texts (see Markup.h), each as high as its markup
// needs at the list's width (measured again when the control is resized). The selected entry
// shows on a light blue-grey, the others on the list's window colour. The plain text of each
// entry is its display text, so typing a letter still finds entries.
//
//   list->ResetContent();
//   for (int a = 0; a < Ne; ++a)
//       list->AddItem(QStringLiteral("<Grid>...</Grid>"), a);
//   list->SetCurSel(m);

#include <QComboBox>

namespace kit {

class Markup;

class MarkupComboBox : public QComboBox {
    Q_OBJECT
public:
    // The role that keeps each entry's markup text in the model.
    static constexpr int MarkupRole = Qt::UserRole + 1;

    explicit MarkupComboBox(QWidget* parent = nullptr);
    ~MarkupComboBox() override;

    // Returns the entry's index.
    int AddItem(const QString& markup, qint64 data = 0);
    int InsertItem(int index, const QString& markup, qint64 data = 0);
    void ResetContent();
    int GetCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    // -1 selects nothing; returns the index selected, -1 for an index out of range.
    int SetCurSel(int index);
    QString GetItemMarkup(int index) const;
    qint64 GetItemData(int index) const;
    void SetItemData(int index, qint64 data);

    // The parsed markup of a text, kept for the control's life (entries are drawn often).
    const Markup& markupOf(const QString& source) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Delegate;
    void remeasure();

    struct Cache;
    std::unique_ptr<Cache> m_cache;
    // The tallest entry at the width it was measured for (-1: not measured).
    mutable int m_tallestWidth = -1;
    mutable int m_tallest = 0;
};

} // namespace kit
