/*
 * A push button whose icon can stay grey until the button is lit, and can sit above the caption
 * instead of beside it. SetIcon and a style change make the grey copy; shownIcon chooses between
 * it and the coloured icon at painting. With the icon beside the caption the style lays out the
 * button; otherwise sizeHint and paintEvent arrange icon and caption themselves and must agree on
 * kSpacing.
 */
#include "widgets/IconButton.h"

#include "widgets/Icons.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kit {

namespace {
constexpr int kSpacing = 4; // between icon and caption
}

QIcon greyIcon(const QIcon& icon, const QSize& size)
{
    if (icon.isNull())
        return icon;
    QIcon grey;
    // The double size keeps the grey icon sharp on screens with twice the pixel density.
    for (const QSize& s : {size, size * 2}) {
        // In this format a pixel is one QRgb whose colours are not multiplied by its alpha, so the
        // grey can be computed from them directly and the alpha kept. Pure red (255, 0, 0) becomes
        // (87, 87, 87).
        QImage image = icon.pixmap(s).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(line[x]);
                line[x] = qRgba(g, g, g, qAlpha(line[x]));
            }
        }
        grey.addPixmap(QPixmap::fromImage(image));
    }
    return grey;
}

IconButton::IconButton(QWidget* parent) : QPushButton(parent) {}

IconButton::IconButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void IconButton::SetIcon(int iconId, bool autoGray)
{
    SetIcon(commandIcon(iconId), autoGray);
}

void IconButton::SetIcon(const QIcon& icon, bool autoGray)
{
    m_autoGray = autoGray;
    setIcon(icon);
    m_grey = autoGray ? greyIcon(icon, iconSize()) : QIcon();
    // With this attribute Qt repaints the button as the pointer enters and leaves, which is when
    // shownIcon's answer changes.
    setAttribute(Qt::WA_Hover, autoGray);
    updateGeometry();
    update();
}

void IconButton::SetAlign(Align align)
{
    m_align = align;
    updateGeometry();
    update();
}

QIcon IconButton::shownIcon() const
{
    // A disabled button counts as lit, so its disabled look is made from the coloured icon and not
    // from the grey copy.
    const bool lit = underMouse() || hasFocus() || isDown() || !isEnabled();
    return m_autoGray && !lit ? m_grey : icon();
}

QSize IconButton::sizeHint() const
{
    if (m_align == IconBeside || icon().isNull())
        return QPushButton::sizeHint();
    // Icon over caption: as wide as the wider of the two, as high as both.
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QFontMetrics fm = fontMetrics();
    // An empty caption is measured as a space to keep the height of a text line. A 50 by 16
    // caption under a 32 by 32 icon makes a content of 50 by 52.
    const QSize caption = fm.size(Qt::TextShowMnemonic, text().isEmpty() ? QStringLiteral(" ") : text());
    const QSize content(std::max(caption.width(), iconSize().width()), caption.height() + kSpacing + iconSize().height());
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this);
}

void IconButton::paintEvent(QPaintEvent* event)
{
    if (m_align == IconBeside) {
        if (!m_autoGray) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.icon = shownIcon();
        p.drawControl(QStyle::CE_PushButton, opt);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const QSize is = iconSize();
    const int textHeight = fontMetrics().height();
    // Centres icon, gap and caption as one block: in a content 60 high, a 32 icon and a 16 text
    // leave 8, so the block starts 4 down.
    const int top = content.top() + (content.height() - is.height() - kSpacing - textHeight) / 2;
    const QIcon shown = shownIcon();
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    shown.paint(&p, QRect(QPoint(content.center().x() - is.width() / 2 + 1, top), is), Qt::AlignCenter, mode);
    opt.rect = QRect(content.left(), top + is.height() + kSpacing, content.width(), textHeight);
    // The icon is already painted above, so the label must draw the caption alone.
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonLabel, opt);
}

void IconButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // A new style can bring another default icon size, and the grey copy was made for the old one.
    if (event->type() == QEvent::StyleChange && m_autoGray)
        m_grey = greyIcon(icon(), iconSize());
}

} // namespace kit
