#pragma once
// Windows and actions that a later part of the program provides to an earlier one, by id: one
// table per document kind, filled at start-up by each part from its own target, read by the
// command handlers and update handlers of the earlier part. A command whose entry is empty shows
// disabled, so no target has to link the windows it opens.

#include "CommandTarget.h"

#include <any>
#include <functional>
#include <unordered_map>

namespace fw {

class FactoryTable {
public:
    // Adds or replaces the entry of an id (a command id, or an id the table's owner names).
    template <class Signature>
    void Register(int id, std::function<Signature> entry)
    {
        if (entry)
            m_entries[id] = std::move(entry);
        else
            m_entries.erase(id);
    }
    void Unregister(int id) { m_entries.erase(id); }

    // The entry of the id, or an empty function when there is none or it has another signature.
    template <class Signature>
    std::function<Signature> Find(int id) const
    {
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return {};
        if (const auto* f = std::any_cast<std::function<Signature>>(&it->second))
            return *f;
        return {};
    }
    bool Has(int id) const { return m_entries.count(id) != 0; }

    // An update handler for a command whose window comes from the table: enabled exactly when
    // the entry is registered.
    void UpdateRegistered(CmdUI& ui) const { ui.Enable(Has(ui.id())); }

private:
    std::unordered_map<int, std::any> m_entries;
};

} // namespace fw
