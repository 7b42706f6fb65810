/*
 * Turns a folder path into a row of tool buttons and keeps that row fitted to the widget's width.
 * A path arrives through SetPath, called directly or by the browser's currentFolderChanged signal;
 * rebuild makes fresh buttons and separators, then fold places them or moves the leading ones into
 * the menu of m_more. A click, a menu entry or Enter ends in go, which announces the folder and
 * hands it to the browser. m_targets, m_buttons and m_separators run in parallel, index for index,
 * and have to change together.
 */
#include "widgets/PathButtons.h"

#include "widgets/FileList.h"
#include "widgets/ShellBrowser.h"

#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace kit {

PathButtons::PathButtons(QWidget* parent) : PathButtons(nullptr, parent) {}

PathButtons::PathButtons(ShellBrowser* browser, QWidget* parent) : QWidget(parent), m_more(new QToolButton(this))
{
    // Laid out by hand: the row folds to the width it gets instead of asking for more.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_more->setText(QStringLiteral("«"));
    m_more->setToolTip(QStringLiteral("Pastas anteriores"));
    m_more->setAutoRaise(true);
    // The button has no action of its own, so a click opens the menu at once. It stays hidden
    // until fold puts something in that menu.
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setFocusPolicy(Qt::ClickFocus);
    m_more->setMenu(new QMenu(m_more));
    m_more->hide();
    if (browser)
        setBrowser(browser);
}

void PathButtons::SetRelatedList(FileList* list)
{
    if (list)
        setBrowser(list->browser());
}

// Null is ignored, so a browser once set can be replaced but not cleared. The old browser is
// disconnected first, or its folder changes would still move this row. The signal reports later
// changes only, hence the direct SetPath with the present folder.
void PathButtons::setBrowser(ShellBrowser* browser)
{
    if (!browser || browser == m_browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    connect(browser, &ShellBrowser::currentFolderChanged, this, &PathButtons::SetPath);
    SetPath(browser->GetCurrentFolder());
}

QStringList PathButtons::GetFolders() const
{
    return m_targets;
}

// Separators and dot segments are normalised before the comparison, so "/home/ana/../rui/" and
// "/home/rui" count as the same path and the second call leaves the buttons alone.
void PathButtons::SetPath(const QString& path)
{
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (clean == m_path && !m_buttons.empty())
        return;
    m_path = clean;
    rebuild();
}

void PathButtons::rebuild()
{
    // Read before the buttons go, since the focus sits on one of them; the new last button takes
    // it over at the end.
    const bool hadFocus = hasFocus() || (focusWidget() && isAncestorOf(focusWidget()));
    // A button may be the one being clicked right now: it goes once its click is over.
    for (QWidget* w : std::vector<QWidget*>(m_buttons.begin(), m_buttons.end())) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    for (QLabel* l : m_separators)
        delete l;
    // fold walks the three lists by index, so they are emptied together, before the early return
    // for an empty path.
    m_buttons.clear();
    m_separators.clear();
    m_targets.clear();
    if (m_path.isEmpty()) {
        fold();
        return;
    }
    // The root, then each folder under it.
    QStringList names;
    if (m_path.startsWith(u'/')) {
        m_targets << QStringLiteral("/");
        names << QString();
    }
    QString walked;
    const QStringList parts = m_path.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        // For "/home/ana" the targets become "/", "/home" and "/home/ana", with the names empty,
        // "home" and "ana". The empty name makes the button show the drive icon.
        walked += (i == 0 && !m_path.startsWith(u'/') ? QString() : QStringLiteral("/")) + parts[i];
        m_targets << walked;
        names << parts[i];
    }
    for (int i = 0; i < m_targets.size(); ++i) {
        auto* sep = i > 0 ? new QLabel(QStringLiteral("›"), this) : nullptr;
        if (sep) {
            sep->setEnabled(false);
            sep->setAlignment(Qt::AlignCenter);
        }
        // The first entry is null: it keeps the separators aligned with the buttons.
        m_separators.push_back(sep);
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::ClickFocus);
        b->setToolTip(QDir::toNativeSeparators(m_targets[i]));
        if (names[i].isEmpty()) {
            b->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        } else {
            b->setText(names[i]);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        // The click can replace m_targets while it runs, so the handler carries its own copy of
        // the path.
        const QString target = m_targets[i];
        connect(b, &QToolButton::clicked, this, [this, target] { go(target); });
        b->installEventFilter(this);
        m_buttons.push_back(b);
    }
    // The folder shown now stands out.
    QToolButton* last = m_buttons.back();
    QFont f = last->font();
    f.setBold(true);
    last->setFont(f);
    setRovingFocus(last);
    fold();
    if (hadFocus)
        last->setFocus();
    updateGeometry();
}

// One button accepts Tab and the rest take the focus by click alone, which makes the row a single
// tab stop. As focus proxy it also receives a setFocus on the whole widget.
void PathButtons::setRovingFocus(QToolButton* button)
{
    for (QToolButton* b : m_buttons)
        b->setFocusPolicy(b == button ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusProxy(button);
}

// Chooses how many leading folders to hide and places the rest by hand. With widths 40, 60, 60 and
// 80, 200 pixels available and a fold button of 20, the total of 240 is too wide; dropping 40
// leaves 200 + 20, dropping 60 leaves 140 + 20, which fits, so m_folded is 2.
void PathButtons::fold()
{
    auto separatorWidth = [this](size_t i) { return m_separators[i] ? m_separators[i]->sizeHint().width() + 4 : 0; };
    int total = 0;
    std::vector<int> widths;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        widths.push_back(m_buttons[i]->sizeHint().width() + separatorWidth(i));
        total += widths.back();
    }
    const int available = width();
    const int moreWidth = m_more->sizeHint().width();
    m_folded = 0;
    // Tested without the fold button's width, because that button takes room only when something
    // is folded.
    if (total > available) {
        // Fold from the root until the rest fits beside the fold button; the last always shows.
        int shown = total;
        while (m_folded < int(m_buttons.size()) - 1 && shown + moreWidth > available) {
            shown -= widths[size_t(m_folded)];
            ++m_folded;
        }
    }
    QMenu* menu = m_more->menu();
    menu->clear();
    const int h = height();
    int x = 0;
    m_more->setVisible(m_folded > 0);
    if (m_folded > 0) {
        m_more->setGeometry(x, 0, moreWidth, h);
        x += moreWidth;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        QLabel* sep = m_separators[i];
        if (int(i) < m_folded) {
            const QString target = m_targets[int(i)];
            menu->addAction(QDir::toNativeSeparators(target), this, [this, target] { go(target); });
            m_buttons[i]->hide();
            if (sep)
                sep->hide();
            continue;
        }
        // The first button shown has nothing before it, so its separator is hidden although its
        // width was counted above.
        if (sep && int(i) > m_folded) {
            sep->setGeometry(x, 0, separatorWidth(i), h);
            sep->show();
            x += separatorWidth(i);
        } else if (sep) {
            sep->hide();
        }
        const int w = m_buttons[i]->sizeHint().width();
        // A last button wider than the space left is cut to it, and the width is kept from going
        // below zero.
        m_buttons[i]->setGeometry(x, 0, std::min(w, std::max(0, available - x)), h);
        m_buttons[i]->show();
        x += w;
    }
}

// The signal goes out before the folder changes. With a browser the row waits for its change
// signal; without one it moves itself.
void PathButtons::go(const QString& path)
{
    emit folderClicked(path);
    if (m_browser)
        m_browser->SetCurrentFolder(path);
    else
        SetPath(path);
}

QSize PathButtons::sizeHint() const
{
    int w = 0;
    int h = m_more->sizeHint().height();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        w += m_buttons[i]->sizeHint().width() + (m_separators[i] ? m_separators[i]->sizeHint().width() + 4 : 0);
        h = std::max(h, m_buttons[i]->sizeHint().height());
    }
    return QSize(std::max(w, 100), h);
}

// Room for the fully folded form: the fold button and the last folder, of which at most 200 pixels
// are claimed.
QSize PathButtons::minimumSizeHint() const
{
    const int last = m_buttons.empty() ? 0 : m_buttons.back()->sizeHint().width();
    return QSize(std::min(last, 200) + m_more->sizeHint().width(), sizeHint().height());
}

void PathButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fold();
}

bool PathButtons::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
        // A button already replaced by rebuild has no place in the row any more.
        if (it == m_buttons.end())
            return false;
        int i = int(it - m_buttons.begin());
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = key->key() == Qt::Key_Left ? -1 : 1;
            for (int j = i + step; j >= 0 && j < int(m_buttons.size()); j += step) {
                // Folded buttons are hidden and get passed over. At either end the key is still
                // consumed, so the focus stays in the row.
                if (m_buttons[size_t(j)]->isVisible()) {
                    setRovingFocus(m_buttons[size_t(j)]);
                    m_buttons[size_t(j)]->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The click may rebuild the row and drop this very button; its deferred deletion keeps
            // it alive until the key has been handled.
            button->click();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PathButtons::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        const QString path = m_path;
        // Cleared so that SetPath sees a difference and rebuilds: the bold font and the drive icon
        // were taken from the old font and style.
        m_path.clear();
        SetPath(path);
    }
}

} // namespace kit
