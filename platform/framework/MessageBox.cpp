#include "MessageBox.h"

#include "Application.h"
#include "Dialog.h"
#include "StringTable.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QToolTip>

namespace fw {

namespace {
MessageBoxResponder* g_responder = nullptr;

QString shownCaption(const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    Application* app = Application::instance();
    return app ? app->appName() : QCoreApplication::applicationName();
}

struct ButtonSpec {
    int id;
    const char* text;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsOf(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK", QMessageBox::AcceptRole}, {IDCANCEL, "Cancelar", QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Anular", QMessageBox::RejectRole},
                {IDRETRY, "Repetir", QMessageBox::AcceptRole},
                {IDIGNORE, "Ignorar", QMessageBox::AcceptRole}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Sim", QMessageBox::YesRole},
                {IDNO, "Não", QMessageBox::NoRole},
                {IDCANCEL, "Cancelar", QMessageBox::RejectRole}};
    case MB_YESNO:
        return {{IDYES, "Sim", QMessageBox::YesRole}, {IDNO, "Não", QMessageBox::NoRole}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Repetir", QMessageBox::AcceptRole}, {IDCANCEL, "Cancelar", QMessageBox::RejectRole}};
    default:
        return {{IDOK, "OK", QMessageBox::AcceptRole}};
    }
}

int defaultIndex(unsigned flags, size_t count)
{
    const int i = static_cast<int>((flags & MB_DEFMASK) >> 8);
    return i < static_cast<int>(count) ? i : 0;
}

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

void hideToolTips()
{
    QToolTip::hideText();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::ToolTip && w->isVisible())
            w->hide();
}

// A box narrower than its caption gets the caption cut in the middle by the window manager: the
// box keeps room for the whole caption in a bold title font, beside the title bar's icon and buttons.
void reserveTitleWidth(QMessageBox& box, const QString& caption)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(messageBoxTitleWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Keeps a box up against Escape and its title bar's close: only its buttons answer it.
class AnsweredByButtonsOnly : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
};

int showBox(const QString& text, const QString& caption, unsigned flags)
{
    // While the session ends, Escape or the title bar would answer "Não" to a question about the
    // user's work and drop it unasked: only a button answers it.
    const Application* app = Application::instance();
    const bool buttonsOnly = app && app->isEnding() && (flags & MB_TYPEMASK) == MB_YESNO;
    const auto specs = buttonsOf(flags);
    QMessageBox box(iconOf(flags), caption, QString(), QMessageBox::NoButton, modalParent());
    // A message is plain text: a file name or a cell's text in it is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    std::vector<QPushButton*> buttons;
    for (const ButtonSpec& s : specs)
        buttons.push_back(box.addButton(QString::fromUtf8(s.text), s.role));
    box.setDefaultButton(buttons[defaultIndex(flags, specs.size())]);
    // Escape and the title bar answer like Windows does: Cancel when there is one, else the only button.
    const int escape = defaultAnswer(flags);
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].id == escape)
            box.setEscapeButton(buttons[i]);
    AnsweredByButtonsOnly buttonsOnlyFilter;
    if (buttonsOnly)
        box.installEventFilter(&buttonsOnlyFilter);
    reserveTitleWidth(box, caption);
    execModal(&box);
    for (size_t i = 0; i < specs.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return specs[i].id;
    return escape;
}
} // namespace

int messageBoxTitleWidth(const QString& caption)
{
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    const QFontMetrics metrics(title);
    // The window icon and three buttons of a title bar, with its margins.
    return metrics.horizontalAdvance(caption) + 4 * (metrics.height() + 8) + 16;
}

int defaultAnswer(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

int MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    // Boxes belong to the interface thread; a worker's box is shown there and waited for.
    // (The core application: a program without widgets may still be answered by a responder.)
    QCoreApplication* core = QCoreApplication::instance();
    if (QThread::currentThread() != core->thread()) {
        int result = IDCANCEL;
        QMetaObject::invokeMethod(
            core, [&] { result = MessageBox(text, caption, flags); }, Qt::BlockingQueuedConnection);
        return result;
    }
    const QString shown = shownCaption(caption);
    // A question is never asked beside a tip left from before it.
    hideToolTips();
    // While the session ends the program, "Cancelar" could not keep it: the question asks only
    // what to do with the user's work.
    if (Application* app = Application::instance(); app && app->isEnding() && (flags & MB_TYPEMASK) == MB_YESNOCANCEL)
        flags = (flags & ~MB_TYPEMASK) | MB_YESNO;
    if (g_responder)
        return g_responder->respond(text, shown, flags);
    return showBox(text, shown, flags);
}

int AfxMessageBox(const QString& text, unsigned flags)
{
    return MessageBox(text, QString(), flags);
}

int AfxMessageBox(int stringId, unsigned flags)
{
    return MessageBox(LoadString(stringId), QString(), flags);
}

MessageBoxResponder::MessageBoxResponder() : m_previous(g_responder)
{
    g_responder = this;
}

MessageBoxResponder::~MessageBoxResponder()
{
    g_responder = m_previous;
}

MessageBoxResponder& MessageBoxResponder::answer(int id)
{
    m_queue.push_back(id);
    return *this;
}

MessageBoxResponder& MessageBoxResponder::answers(std::initializer_list<int> ids)
{
    m_queue.insert(m_queue.end(), ids.begin(), ids.end());
    return *this;
}

int MessageBoxResponder::respond(const QString& text, const QString& caption, unsigned flags)
{
    if (m_show) {
        const int answer = showBox(text, caption, flags);
        m_calls.push_back({text, caption, flags, answer, false});
        return answer;
    }
    if (m_whileShown)
        m_whileShown();
    MessageBoxCall call{text, caption, flags, 0, false};
    if (!m_queue.empty()) {
        call.answer = m_queue.front();
        call.fromQueue = true;
        m_queue.pop_front();
    } else {
        const auto specs = buttonsOf(flags);
        call.answer = specs[defaultIndex(flags, specs.size())].id;
    }
    m_calls.push_back(call);
    return call.answer;
}

} // namespace fw
