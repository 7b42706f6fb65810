#pragma once
// Push buttons that carry one of the program's icons beside (or above) their caption, for the
// "OK", "Aplicar", "Fechar", "Salvar" buttons of the dialogs.
//
//   auto* ok = new kit::IconButton(QStringLiteral("Aplicar"));
//   ok->SetIcon(6007, true);            // greyed until the mouse is over it or it has the focus
//   save->SetAlign(kit::IconButton::IconAbove);
//
// It stays a QPushButton: default button, Enter, Space and mnemonics work as for any button.

#include <QPushButton>

namespace kit {

class IconButton : public QPushButton {
    Q_OBJECT
public:
    enum Align { IconBeside, IconAbove };

    explicit IconButton(QWidget* parent = nullptr);
    explicit IconButton(const QString& text, QWidget* parent = nullptr);

    // The program's icon of the id (commandIcon); autoGray shows a grey copy while the button is
    // neither under the mouse nor focused.
    void SetIcon(int iconId, bool autoGray = false);
    void SetIcon(const QIcon& icon, bool autoGray = false);
    bool GetAutoGray() const { return m_autoGray; }
    void SetAlign(Align align);
    Align GetAlign() const { return m_align; }
    // A flat button shows its frame only while the mouse is over it.
    void DrawFlat(bool flat) { setFlat(flat); }
    void SetTooltipText(const QString& text) { setToolTip(text); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QIcon shownIcon() const;

    bool m_autoGray = false;
    Align m_align = IconBeside;
    QIcon m_grey;
};

// A grey copy of an icon (alpha kept), as shown by buttons that colour up under the mouse.
QIcon greyIcon(const QIcon& icon, const QSize& size);

} // namespace kit
