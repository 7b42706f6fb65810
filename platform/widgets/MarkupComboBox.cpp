#include "widgets/MarkupComboBox.h"

#include "widgets/Markup.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <memory>

namespace kit {

namespace {
// The selected entry's colour behind the coloured markup of the entries.
const QColor kSelected(0xA6, 0xAF, 0xC9);
constexpr int kPadding = 2;
} // namespace

struct MarkupComboBox::Cache {
    QHash<QString, std::shared_ptr<Markup>> parsed;
};

class MarkupComboBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(MarkupComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? kSelected : option.palette.color(QPalette::Base));
        const Markup& m = m_combo->markupOf(index.data(MarkupRole).toString());
        m.render(p, option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding), option.font, option.palette,
                 QPalette::Text);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = selected ? kSelected : option.palette.color(QPalette::Base);
            m_combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, m_combo);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // As high as the markup needs at the list's width; an empty entry keeps a text line.
        // The open list's width, or the control's while it is closed (the list opens as wide).
        QWidget* viewport = m_combo->view()->viewport();
        const int width = (viewport->isVisible() ? viewport->width() : m_combo->width()) - 2 * kPadding;
        const Markup& m = m_combo->markupOf(index.data(MarkupRole).toString());
        const int height = m.isEmpty() ? option.fontMetrics.height() : m.desiredSize(width, option.font).height();
        return QSize(width + 2 * kPadding, std::max(height, 1) + 2 * kPadding);
    }

private:
    MarkupComboBox* m_combo;
};

MarkupComboBox::MarkupComboBox(QWidget* parent) : QComboBox(parent), m_cache(std::make_unique<Cache>())
{
    setItemDelegate(new Delegate(this));
    view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

MarkupComboBox::~MarkupComboBox() = default;

const Markup& MarkupComboBox::markupOf(const QString& source) const
{
    auto it = m_cache->parsed.find(source);
    if (it == m_cache->parsed.end()) {
        auto m = std::make_shared<Markup>(source);
        m->setWrapByDefault(false);
        it = m_cache->parsed.insert(source, m);
    }
    return *it.value();
}

int MarkupComboBox::InsertItem(int index, const QString& markup, qint64 data)
{
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, markupOf(markup).toPlainText(), data);
    setItemData(at, markup, MarkupRole);
    if (m_tallestWidth >= 0)
        m_tallest = std::max(m_tallest, markupOf(markup).desiredSize(m_tallestWidth, font()).height());
    updateGeometry();
    return at;
}

int MarkupComboBox::AddItem(const QString& markup, qint64 data)
{
    return InsertItem(-1, markup, data);
}

void MarkupComboBox::ResetContent()
{
    clear();
    m_cache->parsed.clear();
    m_tallestWidth = -1;
    updateGeometry();
}

int MarkupComboBox::SetCurSel(int index)
{
    if (index < -1 || index >= count())
        return -1;
    setCurrentIndex(index);
    return index;
}

QString MarkupComboBox::GetItemMarkup(int index) const
{
    return itemData(index, MarkupRole).toString();
}

qint64 MarkupComboBox::GetItemData(int index) const
{
    return itemData(index).toLongLong();
}

void MarkupComboBox::SetItemData(int index, qint64 data)
{
    setItemData(index, data);
}

QSize MarkupComboBox::sizeHint() const
{
    QSize s = QComboBox::sizeHint();
    if (m_tallestWidth != s.width()) {
        m_tallest = fontMetrics().height();
        for (int i = 0; i < count(); ++i)
            m_tallest = std::max(m_tallest, markupOf(GetItemMarkup(i)).desiredSize(s.width(), font()).height());
        m_tallestWidth = s.width();
    }
    s.setHeight(std::max(s.height(), m_tallest + 2 * kPadding + 6));
    return s;
}

QSize MarkupComboBox::minimumSizeHint() const
{
    QSize s = QComboBox::minimumSizeHint();
    s.setHeight(sizeHint().height());
    return s;
}

void MarkupComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    p.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const Markup& m = markupOf(GetItemMarkup(currentIndex()));
    QPalette pal = palette();
    if (!isEnabled())
        p.setOpacity(0.5);
    p.save();
    p.setClipRect(field);
    m.render(&p, field.adjusted(kPadding, 0, -kPadding, 0), font(), pal, QPalette::Text);
    p.restore();
}

void MarkupComboBox::remeasure()
{
    // Entry heights follow the width: the list lays itself out again.
    if (auto* d = itemDelegate())
        for (int i = 0; i < count(); ++i)
            emit d->sizeHintChanged(model()->index(i, modelColumn(), rootModelIndex()));
}

void MarkupComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    remeasure();
}

void MarkupComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_tallestWidth = -1;
        remeasure();
    }
}

} // namespace kit
