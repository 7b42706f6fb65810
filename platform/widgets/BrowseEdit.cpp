/*
 * A line edit with a trailing action whose chooser replaces the text. A click on the action, F4
 * and Alt+Down all lead to Browse(), which takes its start folder or file from startPath() and its
 * dialog from m_style. The result goes in through insert(), so the text changes before pathChosen
 * is emitted. The icon depends on both the browse style and the widget style, so a change of
 * either calls updateIcon().
 */
#include "widgets/BrowseEdit.h"

#include "framework/FileDialog.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QStyle>

namespace kit {

BrowseEdit::BrowseEdit(QWidget* parent) : QLineEdit(parent), m_action(new QAction(this))
{
    m_action->setToolTip(QStringLiteral("Procurar... (F4)"));
    addAction(m_action, QLineEdit::TrailingPosition);
    connect(m_action, &QAction::triggered, this, [this] { Browse(); });
    updateIcon();
}

void BrowseEdit::SetBrowseStyle(BrowseStyle style)
{
    m_style = style;
    updateIcon();
}

void BrowseEdit::SetDlgFilter(const QString& filter)
{
    // A bar marks the "Text|*.a|" form, which needs converting; text without one is taken to be in
    // Qt's form already.
    m_filter = filter.contains(u'|') ? fw::qtFilter(filter) : filter;
}

void BrowseEdit::updateIcon()
{
    m_action->setIcon(style()->standardIcon(m_style == Folder ? QStyle::SP_DirOpenIcon : QStyle::SP_FileDialogStart));
}

QString BrowseEdit::startPath() const
{
    const QString typed = QDir::fromNativeSeparators(text().trimmed());
    if (!typed.isEmpty()) {
        // The typed path, or the nearest folder above it that exists.
        if (m_style != Folder || QFileInfo(typed).isDir())
            return typed;
        // With only C:/dados on disk, C:/dados/2023/x climbs to C:/dados/2023 and stops at
        // C:/dados. A relative name that matches nothing climbs to ".", the current folder.
        QString up = QDir::cleanPath(typed);
        while (!QFileInfo(up).isDir()) {
            // A root is its own parent, so without this test a missing drive would loop forever.
            const QString parent = QFileInfo(up).path();
            if (parent == up)
                break;
            up = parent;
        }
        if (QFileInfo(up).isDir())
            return up;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool BrowseEdit::Browse()
{
    QString chosen;
    switch (m_style) {
    case Folder:
        chosen = fw::GetExistingDirectory(m_title.isEmpty() ? QStringLiteral("Selecione a pasta") : m_title, startPath());
        break;
    case OpenFile:
        chosen = fw::GetOpenFileName(m_title.isEmpty() ? QStringLiteral("Abrir") : m_title, startPath(), m_filter);
        break;
    case SaveFile:
        chosen = fw::GetSaveFileName(m_title.isEmpty() ? QStringLiteral("Salvar como") : m_title, startPath(), m_filter,
                                     m_suffix);
        break;
    }
    // Comes before the test for an empty result, so the edit regains the focus after a cancelled
    // chooser too.
    setFocus();
    if (chosen.isEmpty())
        return false;
    // As a typed change: undo and the change signals see it.
    selectAll();
    insert(QDir::toNativeSeparators(chosen));
    emit pathChosen(chosen);
    return true;
}

void BrowseEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        Browse();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BrowseEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        updateIcon();
}

} // namespace kit
