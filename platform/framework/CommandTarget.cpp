#include "CommandTarget.h"

#include "Application.h"
#include "CommandRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace fw {

namespace {
std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}
// The command ranges of every live target, by target.
std::map<const CommandTarget*, std::vector<std::pair<CommandId, CommandId>>>& registry()
{
    static std::map<const CommandTarget*, std::vector<std::pair<CommandId, CommandId>>> r;
    return r;
}
} // namespace

std::vector<std::pair<CommandId, CommandId>> registeredCommandRanges()
{
    std::lock_guard lock(registryLock());
    std::set<std::pair<CommandId, CommandId>> all;
    for (const auto& [target, ranges] : registry())
        all.insert(ranges.begin(), ranges.end());
    return {all.begin(), all.end()};
}

CommandTarget::CommandTarget() : m_life(std::make_shared<CommandTarget*>(this)) {}

CommandTarget::~CommandTarget()
{
    {
        std::lock_guard lock(registryLock());
        registry().erase(this);
    }
    *m_life = nullptr;
}

void CommandTarget::onCommand(CommandId id, Handler h)
{
    onCommandRange(id, id, [h = std::move(h)](CommandId) { h(); });
}

void CommandTarget::onCommandRange(CommandId first, CommandId last, RangeHandler h)
{
    {
        std::lock_guard lock(registryLock());
        registry()[this].emplace_back(first, last);
    }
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
    std::erase_if(m_commands, [id](const Entry& e) { return e.first == id && e.last == id; });
    {
        std::lock_guard lock(registryLock());
        if (auto it = registry().find(this); it != registry().end())
            std::erase(it->second, std::pair<CommandId, CommandId>(id, id));
    }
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
        if (auto alive = token.lock(); alive && *alive)
            (*alive)->SendCommand(id);
    });
}

bool sendCommand(CommandTarget* target, CommandId id)
{
    return target && target->SendCommand(id);
}

} // namespace fw
