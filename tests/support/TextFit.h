#pragma once
// Whether the texts of a window fit their controls. A label, push button, check box, radio
// button, group-box title or closed combo box whose text is wider than the room its widget gives
// it shows the user a cut word ("Iluminação públic"); the style's own rectangles say how much
// room that is, so the check holds whatever the font and the platform.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>

namespace quoraltest {

namespace textfit {

// The text as painted: a mnemonic's "&" is not drawn, "&&" draws one.
inline QString shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

inline QString describe(const QWidget* w, const QString& text, int need, int room)
{
    const QString name = w->objectName().isEmpty() ? QString() : u' ' + w->objectName();
    return QStringLiteral("%1%2 \"%3\": %4 > %5 px").arg(QString::fromLatin1(w->metaObject()->className()), name, text)
        .arg(need)
        .arg(room);
}

// Every line of the text must fit: a text with line breaks is as wide as its widest line.
inline int widest(const QFontMetrics& fm, const QString& text)
{
    int need = 0;
    for (const QString& line : text.split(u'\n'))
        need = std::max(need, fm.horizontalAdvance(line));
    return need;
}

} // namespace textfit

// The controls under `root` (itself included) that are shown and whose text is cut, one line each.
// The window's layouts settle first: a page built or a list filled asks its way up one parent
// at a time.
inline QStringList cutTexts(QWidget* root)
{
    using namespace textfit;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QStringList cut;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(root->window()) || w->width() <= 0)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->buddy() ? shown(label->text()) : label->text();
            if (text.isEmpty() || label->wordWrap() || !label->pixmap().isNull())
                continue;
            int need = widest(fm, text);
            if (label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                QTextDocument doc;
                doc.setDefaultFont(label->font());
                doc.setDocumentMargin(0);
                doc.setHtml(text);
                need = int(std::ceil(doc.idealWidth()));
            }
            const int margin = 2 * label->margin() + std::max(0, label->indent());
            const int room = label->contentsRect().width() - margin;
            if (need > room)
                cut << describe(w, text, need, room);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            const QString text = shown(button->text());
            if (text.isEmpty())
                continue;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            opt.icon = button->icon();
            opt.iconSize = button->iconSize();
            const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
            const QRect contents =
                w->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, w);
            int need = widest(fm, text);
            if (!button->icon().isNull())
                need += button->iconSize().width() + 4;
            if (need > contents.width())
                cut << describe(w, text, need, contents.width());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            const QString text = shown(push->text());
            if (text.isEmpty())
                continue;
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.text = push->text();
            if (push->isDefault())
                opt.features |= QStyleOptionButton::DefaultButton;
            if (push->menu())
                opt.features |= QStyleOptionButton::HasMenu;
            const QRect contents = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w);
            int room = contents.width();
            if (push->menu())
                room -= w->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, w);
            int need = widest(fm, text);
            if (!push->icon().isNull())
                need += push->iconSize().width() + 4;
            if (need > room)
                cut << describe(w, text, need, room);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const QString text = shown(group->title());
            if (text.trimmed().isEmpty())
                continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            opt.text = group->title();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (group->isCheckable())
                opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect label = w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
            const int room = w->width() - label.left();
            const int need = group->fontMetrics().horizontalAdvance(text);
            if (need > room)
                cut << describe(w, text, need, room);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QString text = combo->currentText();
            if (text.isEmpty())
                continue;
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            opt.currentText = text;
            opt.frame = combo->hasFrame();
            const QRect field = w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
            const int need = fm.horizontalAdvance(text) + (combo->isEditable() ? 4 : 0);
            if (need > field.width())
                cut << describe(w, text, need, field.width());
        }
    }
    return cut;
}

// Makes every text under `root` larger by the factor, as a screen of more dots per inch or a wider
// face does: the fonts set on single controls too, not only the one the window hands down.
inline void enlargeTexts(QWidget* root, qreal factor)
{
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    // Read first: a parent's new font would reach the children that inherit it.
    std::vector<std::pair<QWidget*, QFont>> fonts;
    for (QWidget* w : all)
        if (w == root || w->testAttribute(Qt::WA_SetFont)) {
            QFont f = w->font();
            f.setPointSizeF(f.pointSizeF() * factor);
            fonts.emplace_back(w, f);
        }
    for (auto& [w, f] : fonts)
        w->setFont(f);
}

} // namespace quoraltest
