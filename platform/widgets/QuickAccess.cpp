/*
 * Keeps an ordered list of command ids and shows an icon button for each, followed by a drop-down
 * that adds and removes commands. Changes to the list go through setCommands, which cleans it,
 * rebuilds the buttons if the result differs and emits changed. The user's actions wrap that call
 * and emit changedByUser after it. The drop-down is filled again each time it opens, so its check
 * marks follow the list.
 */
#include "QuickAccess.h"

#include "CommandBarButton.h"
#include "CommandBarControls.h"
#include "CommandBars.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

namespace kit {

QuickAccessBar::QuickAccessBar(const CommandBars* bars, QWidget* parent)
    : QWidget(parent), m_bars(bars), m_layout(new QHBoxLayout(this)), m_customize(new CommandBarButton(this))
{
    setObjectName(QStringLiteral("quickAccess"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // No caption: the arrow alone is the button; the prompt is its tip.
    m_customize->setCommand(0, nullptr, QString(), QStringLiteral("Personalizar Barra de Ferramentas de Acesso Rápido"),
                            QIcon());
    m_customize->setObjectName(QStringLiteral("quickAccessCustomize"));
    m_customize->setLook(CommandBarButton::Look::IconOnly);
    m_customize->setKind(ControlType::PopupButton);
    m_customize->setFixedWidth(14);
    auto* menu = new QMenu(m_customize);
    m_customize->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &QuickAccessBar::fillMenu);
    m_layout->addWidget(m_customize);
}

void QuickAccessBar::setDefaultCommands(const std::vector<int>& ids)
{
    m_defaults = ids;
    setCommands(ids);
}

void QuickAccessBar::setCommands(const std::vector<int>& ids)
{
    // The list is cleaned before it is compared: {5, 0, 5, 7} becomes {5, 7}, and setting it over
    // {5, 7} neither rebuilds the buttons nor emits changed.
    std::vector<int> unique;
    for (int id : ids)
        if (id > 0 && std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    if (unique == m_ids)
        return;
    m_ids = unique;
    rebuild();
    emit changed();
}

bool QuickAccessBar::contains(int id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void QuickAccessBar::addCommand(int id)
{
    if (id <= 0 || contains(id))
        return;
    std::vector<int> ids = m_ids;
    ids.push_back(id);
    setCommands(ids);
    emit changedByUser();
}

void QuickAccessBar::removeCommand(int id)
{
    if (!contains(id))
        return;
    std::vector<int> ids = m_ids;
    std::erase(ids, id);
    setCommands(ids);
    emit changedByUser();
}

void QuickAccessBar::reset()
{
    // When the bar already shows the defaults setCommands stays silent, but changedByUser goes out
    // all the same.
    setCommands(m_defaults);
    emit changedByUser();
}

CommandBarButton* QuickAccessBar::button(int id) const
{
    for (CommandBarButton* b : m_buttons)
        if (b->commandId() == id)
            return b;
    return nullptr;
}

void QuickAccessBar::rebuild()
{
    // The old buttons are deleted at once, so a pointer got from button() or buttons() must not be
    // kept across a change of the list.
    for (CommandBarButton* b : std::as_const(m_buttons))
        delete b;
    m_buttons.clear();
    int position = 0;
    for (int id : m_ids) {
        ControlDef def = kit::button(id);
        def.style = ButtonStyle::IconOnly;
        auto* b = qobject_cast<CommandBarButton*>(createControl(def, m_bars, nullptr, ControlPlace::QuickAccess, this));
        if (!b)
            continue;
        // The position counts buttons made, not ids read, so key tips run 1, 2, 3 without a gap
        // when an id yields no button. Inserting at it keeps the drop-down arrow last.
        b->setKeyTip(QString::number(position + 1));
        m_layout->insertWidget(position++, b);
        m_buttons << b;
    }
    updateGeometry();
}

void QuickAccessBar::fillMenu()
{
    auto* menu = m_customize->menu();
    menu->clear();
    QAction* title = menu->addAction(QStringLiteral("Personalizar Barra de Ferramentas de Acesso Rápido"));
    title->setEnabled(false);
    // The default set and whatever the user added, each with its check mark.
    std::vector<int> listed = m_defaults;
    // A default command that was removed stays listed, unchecked; one the user added leaves the
    // menu once it is removed.
    for (int id : m_ids)
        if (std::find(listed.begin(), listed.end(), id) == listed.end())
            listed.push_back(id);
    for (int id : listed) {
        QString caption = stripMnemonic(commandText(id).caption);
        if (caption.isEmpty())
            caption = QString::number(id);
        QAction* a = menu->addAction(caption);
        a->setCheckable(true);
        a->setChecked(contains(id));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id](bool on) {
            if (on)
                addCommand(id);
            else
                removeCommand(id);
        });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Mais Comandos...")), &QAction::triggered, this,
            &QuickAccessBar::customizeRequested);
}

} // namespace kit
