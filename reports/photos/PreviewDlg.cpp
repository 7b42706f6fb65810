/*
 * Paints the current photo scaled into a canvas rectangle that refit() computes from the window
 * size and the photo size. No image is kept here: refit() and paintEvent() each ask the source, so
 * refit() has to run after the photo changes, or the new one is stretched into the old rectangle.
 */
#include "PreviewDlg.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

CPreviewDlg::CPreviewDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    // The caption carries no padding blank: the title bar spaces it.
    setWindowTitle(QStringLiteral("Visualizar Imagem"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    // Qt no longer clears the background, so paintEvent() must fill the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(80, 60);
    // The shown photo belongs to the active window's document.
    connect(qApp, &QApplication::focusWindowChanged, this, &CPreviewDlg::refit);
}

void CPreviewDlg::setFonte(Fonte fonte)
{
    m_fonte = std::move(fonte);
    refit();
}

// In a 500 x 430 client a 1000 x 500 photo has ratio 0.5 against 0.86, so it takes the full width:
// height 250, top 90. A 400 x 800 photo takes the full height: width 215, left 142.
QRect CPreviewDlg::AjustarCanvas(const QSize& cliente, const QSize& foto)
{
    const int cw = cliente.width();
    const int ch = cliente.height();
    if (cw <= 0 || ch <= 0 || foto.width() <= 0 || foto.height() <= 0)
        return QRect();
    const float aspect = float(ch) / float(cw);
    const float ratio = float(foto.height()) / float(foto.width());
    if (aspect < ratio) {
        const int w = int(float(ch) / ratio);
        return QRect((cw - w) / 2, 0, w, ch);
    }
    const int h = int(float(cw) * ratio);
    return QRect(0, (ch - h) / 2, cw, h);
}

void CPreviewDlg::refit()
{
    const QImage foto = m_fonte ? m_fonte() : QImage();
    m_rcCanvas = foto.isNull() ? QRect() : AjustarCanvas(size(), foto.size());
    update();
}

void CPreviewDlg::OnCancel()
{
    // Only hidden, so the owner can show it again; the callback keeps the owner's visible flag
    // true to the window.
    hide();
    if (onOcultar)
        onOcultar();
}

void CPreviewDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_rcCanvas.isEmpty())
        return;
    const QImage foto = m_fonte ? m_fonte() : QImage();
    if (foto.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(m_rcCanvas, foto);
}

void CPreviewDlg::resizeEvent(QResizeEvent* event)
{
    fw::Dialog::resizeEvent(event);
    refit();
}
