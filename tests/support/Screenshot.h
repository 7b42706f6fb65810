#pragma once
// Widget tests write a picture of what they built when QUORAL_SCREENSHOTS names a folder, so a
// developer can look at every window as a user would. Nothing happens when it is unset.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QCoreApplication>
#include <QLayout>
#include <QWidget>

namespace quoraltest {

// Grabs the widget (shown and laid out first, at its size or the given one) into
// <QUORAL_SCREENSHOTS>/<name>.png; returns the path written, or an empty text.
inline QString screenshot(QWidget* widget, const QString& name, QSize size = QSize())
{
    const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (folder.isEmpty() || !widget)
        return QString();
    QDir().mkpath(folder);
    if (size.isValid())
        widget->resize(size);
    if (!widget->isVisible())
        widget->show();
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

} // namespace quoraltest
