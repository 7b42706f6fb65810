/*
 * Shows one tip at a time in a dialog and remembers between showings where the reader stopped.
 * LoadTips or SetTips fills the list, ShowTip and NextTip move the index, and each change ends in
 * showCurrent, which puts the tip in the plain or the markup label. DoModal restores the index and
 * the check box from the profile, runs the dialog and writes both back, so the tips have to be
 * loaded before it.
 */
#include "widgets/TipOfTheDay.h"

#include "framework/Dialog.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "widgets/MarkupLabel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>

namespace kit {

namespace {
const QString kNoTips = QStringLiteral("Nenhuma dica disponível.");
}

TipOfTheDay::TipOfTheDay(QWidget* parent)
    : QDialog(parent), m_views(new QStackedWidget), m_plain(new QLabel), m_rich(new MarkupLabel),
      m_startUp(new QCheckBox(QStringLiteral("&Mostrar dicas ao iniciar")))
{
    setWindowTitle(QStringLiteral("Dica do dia"));
    auto* layout = new QVBoxLayout(this);

    // The tip on the window colour of text, beside its light bulb.
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setBackgroundRole(QPalette::Base);
    card->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* bulb = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    bulb->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    bulb->setAlignment(Qt::AlignTop);
    row->addWidget(bulb);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Você sabia..."));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    texts->addWidget(title);
    m_plain->setWordWrap(true);
    m_plain->setTextFormat(Qt::PlainText);
    m_plain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_views->addWidget(m_plain);
    m_views->addWidget(m_rich);
    texts->addWidget(m_views, 1);
    row->addLayout(texts, 1);
    layout->addWidget(card, 1);

    auto* bottom = new QHBoxLayout;
    m_startUp->setChecked(true);
    bottom->addWidget(m_startUp);
    bottom->addStretch(1);
    auto* next = new QPushButton(QStringLiteral("&Próxima dica"));
    next->setObjectName(QStringLiteral("next"));
    auto* close = new QPushButton(QStringLiteral("&Fechar"));
    close->setObjectName(QStringLiteral("close"));
    // Enter closes the dialog rather than moving on to the next tip.
    close->setDefault(true);
    bottom->addWidget(next);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(next, &QPushButton::clicked, this, &TipOfTheDay::NextTip);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    const int chars = fontMetrics().averageCharWidth();
    // With an average character width of 7 the width is max(480, 490) = 490; a font height of 16
    // gives max(260, 224) = 260.
    resize(std::max(480, chars * 70), std::max(260, fontMetrics().height() * 14));
    // The list is still empty here, so the dialog starts out with the kNoTips text.
    showCurrent();
}

QString TipOfTheDay::TipsFilePath()
{
    return fw::ProgramPath(QStringLiteral("tips.txt"));
}

bool TipOfTheDay::LoadTips(const QString& path)
{
    QFile file(path.isEmpty() ? TipsFilePath() : path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened also clears the tips of an earlier load, so the dialog does
        // not go on showing old ones.
        SetTips({});
        return false;
    }
    // A size check before trusting an outside file: tips are short.
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // an older file in the Windows code page
    QStringList tips;
    for (QString line : text.split(u'\n')) {
        // Trimming also removes the carriage return that CRLF files leave on a line. Blank lines
        // and lines starting with a semicolon are dropped; a readable file with nothing else still
        // returns true.
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith(u';'))
            tips.push_back(line);
    }
    SetTips(tips);
    return true;
}

void TipOfTheDay::SetTips(const QStringList& tips)
{
    m_tips = tips;
    // The old index could lie past the end of a shorter list, and showCurrent reads the list at it
    // without a check.
    m_current = 0;
    showCurrent();
}

void TipOfTheDay::EnableMarkup(bool enable)
{
    m_markup = enable;
    showCurrent();
}

void TipOfTheDay::ShowTip(int index)
{
    // With 5 tips, -1 gives (-1 + 5) % 5 = 4 and 7 gives 2, so a stored index still works after
    // the list has shrunk. The empty list is handled apart because a remainder by zero is
    // undefined.
    m_current = m_tips.isEmpty() ? 0 : ((index % m_tips.size()) + m_tips.size()) % m_tips.size();
    showCurrent();
}

void TipOfTheDay::NextTip()
{
    ShowTip(m_current + 1);
}

void TipOfTheDay::showCurrent()
{
    const QString tip = m_tips.isEmpty() ? kNoTips : m_tips.at(m_current);
    if (m_markup) {
        m_rich->SetMarkupText(tip);
        m_views->setCurrentWidget(m_rich);
    } else {
        m_plain->setText(tip);
        m_views->setCurrentWidget(m_plain);
    }
}

bool TipOfTheDay::ShowAtStartup()
{
    // A missing entry counts as on. DoModal uses this only to set the check box; whether to open
    // the dialog at all is left to the caller.
    return fw::Profile::GetInt(QString::fromLatin1(kSection), QString::fromLatin1(kStartUpEntry), 1) != 0;
}

// With 5 tips and the last one (index 4) on screen at closing, (4 + 1) % 5 stores 0. Without tips
// the stored index is left as it was.
int TipOfTheDay::DoModal()
{
    const QString section = QString::fromLatin1(kSection);
    m_startUp->setChecked(ShowAtStartup());
    ShowTip(fw::Profile::GetInt(section, QString::fromLatin1(kIndexEntry), 0));
    const int result = fw::execModal(this);
    // The next showing starts with the tip after the last one read.
    if (!m_tips.isEmpty())
        fw::Profile::WriteInt(section, QString::fromLatin1(kIndexEntry), (m_current + 1) % int(m_tips.size()));
    // Written however the dialog was closed, since the result is not looked at.
    fw::Profile::WriteInt(section, QString::fromLatin1(kStartUpEntry), m_startUp->isChecked() ? 1 : 0);
    return result;
}

} // namespace kit
