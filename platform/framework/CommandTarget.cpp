/*
 * Keeps a target's id ranges with their handlers and lets the first matching entry answer.
 * Sending, probing and updating all go through the virtual OnCmdMsg, so an override can pass an id
 * along a chain, while the base version looks only in its own maps. Queued commands carry a weak
 * token instead of the target's pointer.
 */
#include "CommandTarget.h"

#include "Application.h"


#include <algorithm>

namespace fw {

CommandTarget::CommandTarget() : m_life(std::make_shared<CommandTarget*>(this)) {}

CommandTarget::~CommandTarget()
{
    *m_life = nullptr;
}

void CommandTarget::onCommand(CommandId id, Handler h)
{
    onCommandRange(id, id, [h = std::move(h)](CommandId) { h(); });
}

void CommandTarget::onCommandRange(CommandId first, CommandId last, RangeHandler h)
{
    // Newest first, so a later registration wins.
    m_commands.insert(m_commands.begin(), Entry{first, last, std::move(h)});
}

void CommandTarget::onUpdate(CommandId id, UpdateHandler h)
{
    onUpdateRange(id, id, std::move(h));
}

void CommandTarget::onUpdateRange(CommandId first, CommandId last, UpdateHandler h)
{
    m_updates.insert(m_updates.begin(), UpdateEntry{first, last, std::move(h)});
}

void CommandTarget::removeCommand(CommandId id)
{
    // Only entries for exactly this id go; a range covering it stays, so with 5 and 1 to 9
    // registered, removing 5 leaves the range answering it.
    std::erase_if(m_commands, [id](const Entry& e) { return e.first == id && e.last == id; });
    std::erase_if(m_updates, [id](const UpdateEntry& e) { return e.first == id && e.last == id; });
}

bool CommandTarget::handleOwn(CommandId id, CmdPhase phase, CmdUI* ui)
{
    if (phase == CmdPhase::Update) {
        for (const auto& e : m_updates) {
            if (id >= e.first && id <= e.last) {
                if (ui) {
                    // Copy, as for commands: the handler may change this target's map.
                    UpdateHandler h = e.handler;
                    h(*ui);
                }
                return true;
            }
        }
        return false;
    }
    for (const auto& e : m_commands) {
        if (id >= e.first && id <= e.last) {
            if (phase == CmdPhase::Execute) {
                // Copy: the handler may replace its own map entry.
                RangeHandler h = e.handler;
                h(id);
            }
            return true;
        }
    }
    return false;
}

bool CommandTarget::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    return handleOwn(id, phase, ui);
}

bool CommandTarget::SendCommand(CommandId id)
{
    const bool handled = OnCmdMsg(id, CmdPhase::Execute, nullptr);
    requestIdleUpdate();
    return handled;
}

void CommandTarget::UpdateCommand(CmdUI& ui)
{
    const bool hasUpdate = OnCmdMsg(ui.id(), CmdPhase::Update, &ui);
    // An update handler that sets only text or a check leaves enableChanged false, so the probe
    // for a command handler still decides the enabled state.
    if (!hasUpdate || !ui.enableChanged()) {
        const bool enabled = ui.enabled() && OnCmdMsg(ui.id(), CmdPhase::Probe, nullptr);
        ui.Enable(enabled);
    }
}

void postCommand(CommandTarget* target, CommandId id)
{
    if (!target)
        return;
    std::weak_ptr<CommandTarget*> token = target->lifeToken();
    postCall([token, id] {
        // The lock fails once the target is destroyed; the inner pointer is null already after
        // retire, while the object still awaits its deletion.
        if (auto alive = token.lock(); alive && *alive)
            (*alive)->SendCommand(id);
    });
}

bool sendCommand(CommandTarget* target, CommandId id)
{
    return target && target->SendCommand(id);
}

} // namespace fw
