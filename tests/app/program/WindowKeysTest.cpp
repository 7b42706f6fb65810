// The windows tables after the program's start-up: every key the program declares has its entry,
// registered with the key's signature, so no command waits disabled on a window nobody gives.

#include "../frame/ShellFixture.h"

#include "ModuleWindows.h"
#include "ShellWindows.h"

#include "model/doc/ModelWindows.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A registration with a signature that drifted from its key's does not compile, nor does one
// with a key of the other table.
template <class Table, class Key, class Entry>
concept Registra = requires(Table& t, const Key& k, Entry e) { t.Register(k, e); };
static_assert(Registra<modeldoc::Windows, decltype(modeldoc::PCAView), std::function<fw::View*(CVantroDoc*)>>);
static_assert(!Registra<modeldoc::Windows, decltype(modeldoc::PCAView), std::function<int(CVantroDoc*)>>);
static_assert(!Registra<modeldoc::Windows, decltype(shell::ConectWeb), std::function<int()>>);
static_assert(!Registra<shell::Windows, decltype(shell::GeoCodificar), std::function<int()>>);

// The keys of the table that the program leaves without an entry, or that share an id with
// another key (the later registration would replace the earlier one's entry).
template <class Tag>
std::vector<std::string> faltando(const fw::FactoryTable<Tag>& table)
{
    std::vector<std::string> out;
    std::map<int, std::string> ids;
    for (const auto& key : fw::FactoryTable<Tag>::Declared()) {
        if (!table.Has(key))
            out.push_back(key.name());
        if (const auto [it, novo] = ids.emplace(key.id(), key.name()); !novo)
            out.push_back(key.name() + std::string(" = ") + it->second);
    }
    return out;
}

class WindowKeys : public shelltest::ShellTest {};

} // namespace

TEST_F(WindowKeys, EveryDeclaredKeyIsRegisteredAfterStartUp)
{
    RegisterModuleWindows();
    makeProgramFolder(true, true);
    ASSERT_TRUE(start());

    ASSERT_FALSE(shell::Windows::Declared().empty());
    ASSERT_FALSE(modeldoc::Windows::Declared().empty());
    EXPECT_EQ(faltando(shell::windows()), std::vector<std::string>());
    EXPECT_EQ(faltando(modeldoc::windows()), std::vector<std::string>());
}
