#pragma once
// A picture of a window together with the small windows of its own shown over it (a note under
// a field, a drop-down), each painted where it stands on the screen, as a user sees them.

#include "support/Screenshot.h"

#include <QList>
#include <QPainter>

namespace quoraltest {

// Writes <QUORAL_SCREENSHOTS>/<name>.png; returns the path written, or an empty text.
inline QString screenshotWith(QWidget* window, const QList<QWidget*>& over, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (folder.isEmpty() || !window)
        return QString();
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    const QPoint origin = window->geometry().topLeft();
    QRect area(QPoint(0, 0), window->size());
    for (const QWidget* w : over)
        if (w)
            area |= w->geometry().translated(-origin);
    QPixmap shot(area.size());
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.translate(-area.topLeft());
    window->render(&painter, QPoint(0, 0));
    for (QWidget* w : over)
        if (w)
            w->render(&painter, w->geometry().topLeft() - origin);
    painter.end();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return shot.save(path) ? path : QString();
}

} // namespace quoraltest
