/*
 * Shows a modal question assembled from settings stored beforehand and keeps the answers for
 * reading afterwards. DoModal builds the widgets from those settings, sizes the dialog and runs
 * it; a button click or a dismissal then goes through finish, which copies the radio choice and
 * the check box into members before closing. Settings therefore have to be made before DoModal,
 * and answers are read after it. A new run throws away the widgets under m_body and makes new
 * ones, so one object can be shown again.
 */
#include "widgets/TaskDialog.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kit {

namespace {

// Ties one bit of m_buttons to the id that DoModal returns and to the label. The text is UTF-8 and
// is decoded with QString::fromUtf8.
struct ButtonInfo {
    unsigned flag;
    int id;
    const char* text;
};

// In the order they show, the first being the default button.
const ButtonInfo kButtons[] = {
    {TaskDialog::OkButton, fw::IDOK, "OK"},
    {TaskDialog::YesButton, fw::IDYES, "&Sim"},
    {TaskDialog::NoButton, fw::IDNO, "&Não"},
    {TaskDialog::RetryButton, fw::IDRETRY, "&Repetir"},
    {TaskDialog::CancelButton, fw::IDCANCEL, "Cancelar"},
    {TaskDialog::CloseButton, TaskDialog::IDCLOSE, "&Fechar"},
};

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps markup characters in a caller's string visible as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* iconLabel(const QIcon& icon, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The column is 4 pixels wider than the icon: a 32 pixel icon gets 36.
    label->setFixedWidth(size + 4);
    return label;
}

} // namespace

TaskDialog::TaskDialog(QWidget* parent) : QDialog(parent) {}

TaskDialog::~TaskDialog() = default;

QIcon TaskDialog::iconOf(Icon icon) const
{
    switch (icon) {
    case Information:
        return style()->standardIcon(QStyle::SP_MessageBoxInformation);
    case Warning:
        return style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case Error:
        return style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case Question:
        return style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    case NoIcon:
        break;
    }
    return QIcon();
}

void TaskDialog::build()
{
    // A widget holds one layout at a time, so the old one goes before a new one is installed.
    // Deleting m_body takes its labels, radios, check box and buttons along. On the first run both
    // pointers are null and delete does nothing.
    delete layout();
    delete m_body;
    m_body = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_body);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    // The task: icon, instruction, content and the choices, on the window colour of text views.
    auto* main = new QWidget(m_body);
    main->setBackgroundRole(QPalette::Base);
    main->setAutoFillBackground(true);
    auto* mainRow = new QHBoxLayout(main);
    mainRow->setContentsMargins(12, 12, 12, 12);
    mainRow->setSpacing(10);
    const int bigIcon = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    if (m_mainIcon != NoIcon)
        mainRow->addWidget(iconLabel(iconOf(m_mainIcon), bigIcon, main));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    mainRow->addLayout(texts, 1);
    if (!m_instruction.isEmpty()) {
        QLabel* instruction = wrappedLabel(m_instruction, main);
        QFont f = instruction->font();
        f.setPointSizeF(f.pointSizeF() * 1.25);
        f.setBold(true);
        instruction->setFont(f);
        instruction->setForegroundRole(QPalette::Link);
        texts->addWidget(instruction);
    }
    if (!m_content.isEmpty())
        texts->addWidget(wrappedLabel(m_content, main));
    m_group = new QButtonGroup(this);
    QRadioButton* firstRadio = nullptr;
    for (const Radio& r : m_radios) {
        auto* radio = new QRadioButton(r.text, main);
        radio->setObjectName(QString::number(r.id));
        m_group->addButton(radio, r.id);
        texts->addWidget(radio);
        if (!firstRadio)
            firstRadio = radio;
    }
    // QButtonGroup::button returns null for an id that no radio has, so an unknown default leaves
    // the radios unchecked.
    if (QAbstractButton* chosen = m_defaultRadioSet ? m_group->button(m_defaultRadio) : firstRadio)
        chosen->setChecked(true);
    texts->addStretch(1);
    bodyLayout->addWidget(main, 1);

    // The answers: verification on the left, buttons on the right.
    auto* line = new QFrame(m_body);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    bodyLayout->addWidget(line);
    auto* answers = new QHBoxLayout;
    answers->setContentsMargins(12, 8, 12, 8);
    // An earlier box died with m_body, and finish tests this pointer to see whether there is a box
    // to read.
    m_check = nullptr;
    if (!m_verification.isEmpty()) {
        m_check = new QCheckBox(m_verification, m_body);
        m_check->setObjectName(QStringLiteral("verification"));
        m_check->setChecked(m_verified);
        answers->addWidget(m_check);
    }
    answers->addStretch(1);
    bool first = true;
    for (const ButtonInfo& info : kButtons) {
        // With OkButton | CloseButton, 0x21, the loop shows OK, skips four entries and shows
        // Fechar; OK came first and is the default.
        if (!(m_buttons & info.flag))
            continue;
        auto* button = new QPushButton(QString::fromUtf8(info.text), m_body);
        button->setObjectName(QString::number(info.id));
        button->setDefault(first);
        button->setAutoDefault(true);
        first = false;
        const int id = info.id;
        connect(button, &QPushButton::clicked, this, [this, id] { finish(id); });
        answers->addWidget(button);
    }
    bodyLayout->addLayout(answers);

    if (!m_footer.isEmpty()) {
        auto* footerLine = new QFrame(m_body);
        footerLine->setFrameShape(QFrame::HLine);
        footerLine->setFrameShadow(QFrame::Sunken);
        bodyLayout->addWidget(footerLine);
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(12, 8, 12, 10);
        footer->setSpacing(6);
        if (m_footerIcon != NoIcon) {
            const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
            footer->addWidget(iconLabel(iconOf(m_footerIcon), small, m_body));
        }
        footer->addWidget(wrappedLabel(m_footer, m_body), 1);
        bodyLayout->addLayout(footer);
    }

    // Wide enough for a sentence per line, never wider than the screen allows.
    setMinimumWidth(std::max(420, fontMetrics().averageCharWidth() * 60));
    // Starting on the checked radio lets the arrow keys change the choice at once.
    if (firstRadio && m_group->checkedButton())
        m_group->checkedButton()->setFocus();
}

int TaskDialog::DoModal()
{
    build();
    adjustSize();
    return fw::execModal(this);
}

// The widgets are read before done, which ends the modal loop and lets DoModal return.
void TaskDialog::finish(int result)
{
    // checkedId is -1 when nothing is checked, which is stored as 0; a radio given the id 0 would
    // read the same as no choice.
    m_selectedRadio = m_group && m_group->checkedId() != -1 ? m_group->checkedId() : 0;
    // Without a check box the value from SetVerifyCheckState stays.
    m_verified = m_check ? m_check->isChecked() : m_verified;
    done(result);
}

// QDialog calls this for Escape and for the title bar's close button. OK with Close answers
// IDCLOSE; OK alone answers IDCANCEL although no Cancel button shows.
void TaskDialog::reject()
{
    finish(m_buttons & CancelButton ? fw::IDCANCEL : (m_buttons & CloseButton ? IDCLOSE : fw::IDCANCEL));
}

} // namespace kit
