#pragma once
// Windows and actions that a module provides to a module it links against (the shell opens the
// model's windows, the model document opens the analysis windows): one table per document kind,
// filled at start-up by each providing module from its own target, read by the command handlers
// and update handlers of the module that opens them. A command whose entry is empty shows
// disabled, so no target has to link the windows it opens.
//
// Each entry has one key, declared at namespace scope in the header of the table's owner:
//     inline const Key<int(CVantroDoc*)> AlterarNome{34043, "AlterarNome"};
// The key carries the entry's signature and its table: registering or finding an entry with
// another signature, or in another table, does not compile. Every key lists itself with its
// table as it is made, so that a test can check the program registers each one.

#include <any>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace fw {

template <class Tag>
class FactoryTable;
template <class Tag, class Signature>
class FactoryKey;

// A key of the table of Tag, whatever its signature: what lists of keys, Has and Unregister
// take. Made only as part of a FactoryKey (a copy keeps the signature check).
template <class Tag>
class FactoryAnyKey {
public:
    int id() const { return m_id; }
    const char* name() const { return m_name; }

protected:
    using HoldsFn = bool (*)(const std::any& entry);
    FactoryAnyKey(int id, const char* name, HoldsFn holds) : m_id(id), m_name(name), m_holds(holds) {}

private:
    friend class FactoryTable<Tag>;
    int m_id;
    const char* m_name;
    HoldsFn m_holds;  // whether an entry has the key's signature
};

template <class Tag>
class FactoryTable {
public:
    using AnyKey = FactoryAnyKey<Tag>;
    template <class Signature>
    using Key = FactoryKey<Tag, Signature>;

    // Adds or replaces the entry of the key; an empty function removes it.
    template <class Signature>
    void Register(const Key<Signature>& key, std::type_identity_t<std::function<Signature>> entry)
    {
        if (entry)
            m_entries[key.id()] = std::move(entry);
        else
            m_entries.erase(key.id());
    }
    void Unregister(const AnyKey& key) { m_entries.erase(key.id()); }

    // The entry of the key, or an empty function when there is none.
    template <class Signature>
    std::function<Signature> Find(const Key<Signature>& key) const
    {
        const auto it = m_entries.find(key.id());
        if (it == m_entries.end())
            return {};
        if (const auto* f = std::any_cast<std::function<Signature>>(&it->second))
            return *f;
        return {};
    }
    // Whether Find of the key gives an entry.
    bool Has(const AnyKey& key) const
    {
        const auto it = m_entries.find(key.id());
        return it != m_entries.end() && key.m_holds(it->second);
    }

    // Every key of this table the program declares, in the order they were made.
    static const std::vector<AnyKey>& Declared() { return declared(); }

private:
    template <class, class>
    friend class FactoryKey;
    static std::vector<AnyKey>& declared()
    {
        static std::vector<AnyKey> keys;
        return keys;
    }

    std::unordered_map<int, std::any> m_entries;
};

template <class Tag, class Signature>
class FactoryKey : public FactoryAnyKey<Tag> {
public:
    // The id is the entry's in the table (a command id, or one the table's owner names); the
    // name is the key's own, for messages.
    FactoryKey(int id, const char* name) : FactoryAnyKey<Tag>(id, name, &holds)
    {
        FactoryTable<Tag>::declared().push_back(*this);
    }

private:
    static bool holds(const std::any& entry) { return std::any_cast<std::function<Signature>>(&entry) != nullptr; }
};

} // namespace fw
