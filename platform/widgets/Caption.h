#pragma once
// A caption bar: a title with an icon over an area of a window ("Banco de dados" over the record
// list, "Lista Tabelas" over the table tree, a heading in a dialog). It may carry a close
// button, and it may stand in for a hidden window: then a click on it shows that window in a
// pop-up under the bar, whose pushpin asks the owner to show the window in place again.

#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QWidget>

class QFrame;

namespace kit {

class CaptionButton;

class Caption : public QWidget {
    Q_OBJECT
public:
    explicit Caption(const QString& text = QString(), QWidget* parent = nullptr);
    ~Caption() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    // Text and icon at once (the table just chosen elsewhere).
    void UpdateCaption(const QString& text, const QIcon& icon);

    // Horizontal placement of the icon and text as one block; left by default.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    // The colours of the bar, as roles of the palette of the current look: border, face and
    // text. By default the button colours (Button, Button, ButtonText).
    void SetCaptionColors(QPalette::ColorRole border, QPalette::ColorRole face, QPalette::ColorRole text);
    // Width of the border line drawn around the bar; 0 (none) by default.
    void setBorderSize(int size);

    // A close button at the right end; clicking it emits closeClicked.
    void setCloseButton(bool on);
    bool hasCloseButton() const;

    // The window the bar stands in for while it is hidden elsewhere (null: none). Clicking the
    // bar, or Enter, Space or Alt+Down on it, shows the window in a pop-up; the window returns
    // to its place when the pop-up closes.
    void SetChildWindow(QWidget* child);
    QWidget* childWindow() const { return m_child; }
    void showPopup();
    void hidePopup();
    bool isPopupOpen() const;
    // The pop-up itself while open (tests, focus handling); null otherwise.
    QWidget* popup() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void closeClicked();
    // The pushpin of the pop-up: the owner shows the child window in place again. The pop-up
    // has closed and the child is back in its place when this is emitted.
    void pushPinClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Popup;
    void layoutButtons();
    QRect contentRect() const;
    void restoreChild();

    QString m_text;
    QIcon m_icon;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QPalette::ColorRole m_border = QPalette::Button;
    QPalette::ColorRole m_face = QPalette::Button;
    QPalette::ColorRole m_textRole = QPalette::ButtonText;
    int m_borderSize = 0;
    CaptionButton* m_close = nullptr;

    QPointer<QWidget> m_child;
    Popup* m_popup = nullptr;
    // Where the child window lives while the pop-up does not show it.
    struct Home {
        QPointer<QWidget> parent;
        int index = -1; // position in the parent's box layout or splitter
        QRect geometry;
        bool visible = false;
    } m_home;
};

} // namespace kit
