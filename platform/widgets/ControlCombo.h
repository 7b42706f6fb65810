#pragma once
// Combo boxes of the command bars: an edit with a drop-down, which is a list of texts or a
// gallery (font faces, font sizes). Choosing an entry or pressing Enter runs the combo's
// command, whose handler reads the text through firingControl<ControlComboBox>(). The update
// handler writes the value it shows with showText(), which leaves a combo the user is typing
// in alone.

#include "CommandBarDefs.h"
#include "ToolTip.h"

#include <QComboBox>
#include <QFrame>
#include <QPointer>

class QAction;
class QCompleter;
class QStringListModel;

namespace kit {

class CommandBars;
class ControlGallery;
class GalleryItems;

// The drop-down window of a gallery: the gallery, and a grip to make it taller or shorter.
class GalleryPopup : public QFrame {
    Q_OBJECT
public:
    explicit GalleryPopup(QWidget* parent = nullptr);
    ControlGallery* gallery() const { return m_gallery; }
    void setResizable(bool on);
    bool isResizable() const;
    // Shows the popup under (or above) the widget, as tall as fits on its screen.
    void popup(QWidget* below, QSize size);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    ControlGallery* m_gallery;
    QWidget* m_grip;
};

class ControlComboBox : public QComboBox, public ToolTipSource {
    Q_OBJECT
public:
    explicit ControlComboBox(QWidget* parent = nullptr);
    ~ControlComboBox() override;

    // The command the combo runs and shows (enabled state); its caption and prompt are the tip.
    void setCommand(int id, QAction* action, const QString& caption, const QString& prompt);
    int commandId() const { return m_id; }
    QAction* commandAction() const { return m_action; }

    // The drop-down is this gallery instead of the combo's own list.
    void setDropDownGallery(const GalleryDef& def, GalleryItems* items, QAction* galleryAction);
    ControlGallery* dropDownGallery() const;
    GalleryPopup* dropDownPopup() const { return m_popup; }
    // Typing completes from the drop-down's entries.
    void setAutoComplete(bool on);

    QString editText() const { return currentText(); }
    // Sets the text shown (programmatic: it runs no command).
    void setEditText(const QString& text);
    // Whether the user is at the combo now (its edit has the focus, or its drop-down is open).
    bool hasEditFocus() const;
    // Sets the text of every combo of the action's command whose edit the user is not in.
    static void showText(const QObject* action, const QString& text);

    // Runs the command with this combo as the control that fired it.
    void execute();

    void showPopup() override;
    void hidePopup() override;

    ToolTipInfo toolTipInfo(const QPoint& pos) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter runs the command, Esc gives the typing up; true when the key was one of them.
    bool editKey(QKeyEvent* key);
    void refreshCompletion();
    void giveFocusBack();

    int m_id = 0;
    QPointer<QAction> m_action;
    QString m_caption;
    QString m_prompt;
    QString m_shown;
    QPointer<GalleryPopup> m_popup;
    GalleryDef m_galleryDef;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_completions = nullptr;
    QPointer<QWidget> m_previousFocus;
};

// The size combo's conversions between twips (twentieths of a point) and the point text shown.
class ControlSizeComboBox {
public:
    // "12", "10,5": whole points, else one or two decimals with the display decimal mark.
    static QString TwipsToPointString(int twips);
    // The twips of a point size typed as "12", "10,5" or "10.5"; 0 for an empty or unreadable
    // text, and for sizes outside 1 to 1638 points.
    static int GetTwipSize(const QString& text);
};

} // namespace kit
