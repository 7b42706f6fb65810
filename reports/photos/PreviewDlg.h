#pragma once
// The floating preview of the current photo: a tool window that stays on top and paints the
// photo as large as it fits, its proportions kept, on white.

#include "framework/Dialog.h"

#include <QImage>
#include <QRect>

#include <functional>

class CPreviewDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 113 };
    explicit CPreviewDlg(QWidget* parent = nullptr);

    // Where the photo is looked up afresh at each fit and paint; a null image shows white.
    using Fonte = std::function<QImage()>;
    void setFonte(Fonte fonte);

    // The canvas of a photo in a client area: the full height or the full width, centred.
    static QRect AjustarCanvas(const QSize& cliente, const QSize& foto);
    QRect canvas() const { return m_rcCanvas; }

    // Told when the user hides the window himself (Escape).
    std::function<void()> onOcultar;

    void OnCancel() override;

public slots:
    // Re-fits the canvas to the current photo and repaints.
    void refit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Fonte m_fonte;
    QRect m_rcCanvas;
};
