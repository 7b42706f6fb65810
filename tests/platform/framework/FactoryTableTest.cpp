// The table through which a module gives the module it links against its windows: entries by
// typed key.

#include "framework/FactoryTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Janelas;
struct Outra;
using Tabela = fw::FactoryTable<Janelas>;

const fw::FactoryKey<Janelas, int(int)> Abrir{233, "Abrir"};
const fw::FactoryKey<Outra, int(int)> AbrirOutra{233, "AbrirOutra"};
const fw::FactoryKey<Janelas, void()> Fechar{234, "Fechar"};

// Whether the table takes the entry under the key, or finds an entry under it, as code that
// compiles.
template <class Table, class Key, class Entry>
concept Registra = requires(Table& t, const Key& k, Entry e) { t.Register(k, e); };
template <class Table, class Key>
concept Procura = requires(const Table& t, const Key& k) { t.Find(k); };
template <class Table, class Key>
concept Consulta = requires(const Table& t, const Key& k) { t.Has(k); };

// A registration with another signature, a key of another table or a bare id does not compile.
static_assert(Registra<Tabela, decltype(Abrir), std::function<int(int)>>);
static_assert(Registra<Tabela, decltype(Abrir), int (*)(int)>);
static_assert(!Registra<Tabela, decltype(Abrir), std::function<void()>>);
static_assert(!Registra<Tabela, decltype(Abrir), std::function<std::string(int)>>);
static_assert(!Registra<Tabela, decltype(AbrirOutra), std::function<int(int)>>);
static_assert(!Registra<Tabela, int, std::function<int(int)>>);
// A lookup gives the key's signature, and takes only a key of its table.
static_assert(std::is_same_v<decltype(std::declval<const Tabela&>().Find(Abrir)), std::function<int(int)>>);
static_assert(!std::is_constructible_v<std::function<void(std::string)>, decltype(std::declval<Tabela&>().Find(Abrir))>);
static_assert(!Procura<Tabela, decltype(AbrirOutra)> && !Procura<Tabela, int>);
static_assert(Consulta<Tabela, decltype(Fechar)>);
static_assert(!Consulta<Tabela, decltype(AbrirOutra)> && !Consulta<Tabela, int>);

std::vector<int> ids(const std::vector<Tabela::AnyKey>& keys)
{
    std::vector<int> out;
    for (const auto& k : keys)
        out.push_back(k.id());
    return out;
}

} // namespace

// A providing module registers what the module it links opens; that one finds it by its key and
// shows the command disabled while nothing is registered.
TEST(FactoryTable, EntriesByKey)
{
    Tabela table;
    EXPECT_FALSE(table.Has(Abrir));
    EXPECT_FALSE(table.Find(Abrir));

    int opened = 0;
    table.Register(Abrir, [&](int type) { return opened = type; });
    ASSERT_TRUE(table.Find(Abrir));
    EXPECT_EQ(table.Find(Abrir)(7), 7);
    EXPECT_EQ(opened, 7);
    EXPECT_TRUE(table.Has(Abrir));
    EXPECT_FALSE(table.Has(Fechar));
    // A key copied into a list of keys of any signature still answers for its own.
    const Tabela::AnyKey copia = Abrir;
    EXPECT_TRUE(table.Has(copia));

    table.Register(Abrir, {});
    EXPECT_FALSE(table.Has(Abrir));
    table.Register(Fechar, [] {});
    table.Unregister(Fechar);
    EXPECT_FALSE(table.Has(Fechar));
}

// Every key lists itself with its own table as it is made; a copy lists nothing.
TEST(FactoryTable, KeysListThemselvesWithTheirTable)
{
    const fw::FactoryKey<Janelas, int(int)> copia = Abrir;
    EXPECT_EQ(ids(Tabela::Declared()), (std::vector<int>{233, 234}));
    EXPECT_EQ(std::string(Tabela::Declared().front().name()), "Abrir");
    ASSERT_EQ(fw::FactoryTable<Outra>::Declared().size(), 1u);
    EXPECT_EQ(copia.id(), 233);
}
