/*
 * Stores a control theme as a dynamic property on a root widget and finds it again from any
 * descendant by walking up the parents. setControlTheme normalizes the number, sets the property,
 * re-polishes the whole subtree and then announces the change.
 */
#include "Theme.h"

#include "Look.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace kit {

namespace {
const char* const kProperty = "kitControlTheme";

int normalized(int controlTheme)
{
    return controlTheme == kControlThemeClassic || controlTheme == kControlThemePlain ? controlTheme
                                                                                      : kControlThemeModern;
}
} // namespace

int controlThemeFor(int paintTheme)
{
    switch (paintTheme) {
    case 0:
    case 3:
        return kControlThemeClassic;
    case 1:
        return kControlThemePlain;
    default:
        return kControlThemeModern;
    }
}

void setControlTheme(QWidget* root, int controlTheme)
{
    if (!root)
        return;
    const int theme = normalized(controlTheme);
    root->setProperty(kProperty, theme);

    // Style-sheet rules that look at an ancestor's property are only evaluated on polish.
    QList<QWidget*> widgets{root};
    // The search is recursive, so grandchildren are included; root comes first in the list.
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        QStyle* style = w->style();
        style->unpolish(w);
        style->polish(w);
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(w, &change);
        w->update();
    }
    // Emitted last, so listeners find the subtree already restyled.
    emit Looks::instance()->controlThemeChanged(root, theme);
}

int controlTheme(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // An unset property gives an invalid QVariant, which sends the search on to the parent.
        const QVariant value = w->property(kProperty);
        if (value.isValid())
            return normalized(value.toInt());
    }
    return kControlThemeModern;
}

} // namespace kit
