#pragma once
// A dialog that can be resized, with its own tool bar above its controls and a status bar
// below them (the record forms and the table editors).
//
//   class CDataGridEmpProf_Dlg : public kit::ResizeDialog {
//       CDataGridEmpProf_Dlg() : kit::ResizeDialog(430) {
//           AddToolBar(QStringLiteral("Padrão"), {32573, 32572, 32574, 32575, 0, 32616, 32618, 32617});
//           CreateStatusBar({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL});
//           // controls placed on body() at their template positions, then anchored:
//           SetBodySize(QSize(738, 368));
//           SetResize(grid, kit::ResizeDialog::TopLeft, kit::ResizeDialog::BottomRight);
//           SetResize(fechar, kit::ResizeDialog::BottomRight, kit::ResizeDialog::BottomRight);
//           onCommand(32616, [this] { OnIncluirRegistros(); });
//       }
//   };
//
// The tool bar's commands go to the dialog itself (its command map), and the idle update pass
// enables and checks them through the dialog's update handlers. Each button shows the caption of
// its command's string (the text after "\n") as tool tip and the prompt (the text before) in
// the status bar while the mouse is over it. The bars take room outside the controls' area.
//
// Anchors: each corner of a control follows the body's change of size by a fraction (0 stays,
// 1 follows fully, 0.5 half); the body never gets smaller than the size the controls were
// placed for. A body with a layout of its own needs no anchors.

#include "framework/Dialog.h"

#include <QPointF>
#include <QPointer>
#include <QRect>

#include <vector>

class QStatusBar;
class QToolBar;

namespace kit {

class StatusBar;

class ResizeDialog : public fw::Dialog {
    Q_OBJECT
public:
    static constexpr QPointF TopLeft{0, 0};
    static constexpr QPointF TopRight{1, 0};
    static constexpr QPointF BottomLeft{0, 1};
    static constexpr QPointF BottomRight{1, 1};

    explicit ResizeDialog(int templateId = 0, QWidget* parent = nullptr);
    ~ResizeDialog() override;

    // Where the dialog's own controls go, between the bars.
    QWidget* body() const { return m_body; }

    // The tool bar at the top with one button per command id; 0 puts a separator.
    QToolBar* AddToolBar(const QString& title, const std::vector<fw::CommandId>& ids, const QSize& iconSize = QSize(20, 20));
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* toolBarAction(fw::CommandId id) const;

    // The status bar with its panes: fw::ID_SEPARATOR (0) is the message pane, which stretches;
    // any other id shows the text of that id from the string table.
    StatusBar* CreateStatusBar(const std::vector<int>& indicators = {0});
    StatusBar* statusBar() const { return m_statusBar; }
    // The message pane's text; an empty text shows the idle prompt.
    void SetMessageText(const QString& text);

    // The size of the body the controls were placed for (and its smallest size).
    void SetBodySize(const QSize& size);
    void SetResize(QWidget* control, const QPointF& topLeft, const QPointF& bottomRight);
    void SetResize(int controlId, const QPointF& topLeft, const QPointF& bottomRight);
    // Stops anchoring the control.
    void RemoveResize(QWidget* control);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        QPointer<QWidget> control;
        QRect placed;
        QPointF topLeft;
        QPointF bottomRight;
    };
    void ensureReference();
    void layoutAnchors();

    QWidget* m_body;
    QToolBar* m_toolBar = nullptr;
    StatusBar* m_statusBar = nullptr;
    std::vector<Anchor> m_anchors;
    QSize m_reference; // body size the anchored controls were placed for
};

} // namespace kit
