#pragma once
// A label that shows a markup text (see Markup.h): coloured, bordered, aligned texts for
// warnings and notes. Its background is its parent's, unless it fills its own
// (setAutoFillBackground). Links are reached with Tab and followed with Enter, Space or a
// click; the label only reports them (linkActivated), it opens nothing by itself.
//
//   auto* aviso = new kit::MarkupLabel(dialog);
//   aviso->SetMarkupText(QStringLiteral("<Border><TextBlock Foreground='Red' TextWrapping='Wrap'>"
//                                       "A variável Área é constante!</TextBlock></Border>"));

#include "widgets/Markup.h"

#include <QWidget>

namespace kit {

class MarkupLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ GetMarkupText WRITE SetMarkupText)
public:
    explicit MarkupLabel(QWidget* parent = nullptr);
    explicit MarkupLabel(const QString& markup, QWidget* parent = nullptr);

    void SetMarkupText(const QString& markup);
    QString GetMarkupText() const { return m_markup.source(); }
    const Markup& markup() const { return m_markup; }
    // Text blocks without a wrapping of their own wrap at the label's width (the default).
    void SetWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void linkActivated(const QString& target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    void linksChanged();

    Markup m_markup;
    int m_focusedLink = -1;
    int m_linkCount = 0;
};

} // namespace kit
