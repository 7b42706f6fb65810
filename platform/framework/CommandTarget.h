#pragma once
// Command maps and routing. A command is a numeric id; each target keeps a map of
// id (or id range) -> handler and id -> update handler. Routing walks from the target that
// receives the command along its chain (view -> document -> frame -> main frame -> application).

#include "Ids.h"

class QObject;

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace fw {

// The state an update handler sets for one command; applied to the command's QAction.
class CmdUI {
public:
    explicit CmdUI(CommandId id, QObject* other = nullptr) : m_nID(id), m_pOther(other) {}

    CommandId id() const { return m_nID; }
    // The QAction being updated (null when none): a handler that owns a control with a value of
    // its own (a combo's text, a gallery's item, a colour) reaches that control through it.
    QObject* other() const { return m_pOther; }
    void Enable(bool on = true) { m_enabled = on; m_enableChanged = true; }
    void SetCheck(int state = 1) { m_check = state; }
    void SetRadio(bool on = true) { m_check = on ? 1 : 0; }
    void SetText(const QString& text) { m_text = text; m_textSet = true; }

    bool enabled() const { return m_enabled; }
    bool enableChanged() const { return m_enableChanged; }
    int check() const { return m_check; } // -1 when no handler set it
    bool textSet() const { return m_textSet; }
    const QString& text() const { return m_text; }

private:
    CommandId m_nID;
    QObject* m_pOther;
    bool m_enabled = true;
    bool m_enableChanged = false;
    int m_check = -1;
    bool m_textSet = false;
    QString m_text;
};

// What a routing call is asked to do with a command id.
enum class CmdPhase {
    Execute, // run the handler
    Update,  // run the update handler (the CmdUI is given)
    Probe    // only tell whether a handler exists
};

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(CommandId)>;
    using UpdateHandler = std::function<void(CmdUI&)>;

    CommandTarget();
    virtual ~CommandTarget();
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    // Map entries; a later entry for the same id replaces the earlier one, so a derived
    // class overrides what its base registered.
    void onCommand(CommandId id, Handler h);
    void onCommandRange(CommandId first, CommandId last, RangeHandler h);
    void onUpdate(CommandId id, UpdateHandler h);
    void onUpdateRange(CommandId first, CommandId last, UpdateHandler h);
    void removeCommand(CommandId id);

    // Routing: offers the command to this target's chain. Returns true when some target
    // of the chain took it (ran it, updated it, or has a handler when probing).
    virtual bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui);

    // Runs the command through this target's chain now (a sent command).
    bool SendCommand(CommandId id);
    // Full update of one command through this target's chain: the update handler when one
    // exists; otherwise, or when it left the enabled state alone, enabled exactly when some
    // target handles the command.
    void UpdateCommand(CmdUI& ui);

    // A token that tells queued calls whether this target still exists.
    std::weak_ptr<CommandTarget*> lifeToken() const { return m_life; }

    // From now on queued calls treat this target as gone (a window closed, its deletion
    // deferred), so a command posted to it before its close never runs.
    void retire() { *m_life = nullptr; }

protected:
    // Looks only at this target's own map.
    bool handleOwn(CommandId id, CmdPhase phase, CmdUI* ui);

private:
    struct Entry {
        CommandId first;
        CommandId last;
        RangeHandler handler;
    };
    struct UpdateEntry {
        CommandId first;
        CommandId last;
        UpdateHandler handler;
    };
    std::vector<Entry> m_commands;
    std::vector<UpdateEntry> m_updates;
    std::shared_ptr<CommandTarget*> m_life;
};

// Queues the command for the target: it runs after the current handler returns and the
// event queue reaches it; dropped when the target is gone by then.
void postCommand(CommandTarget* target, CommandId id);
// Runs the command through the target's chain at once.
bool sendCommand(CommandTarget* target, CommandId id);

} // namespace fw
