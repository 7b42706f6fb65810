// Every text control of every record form stops at what its column holds, so what the user sees
// after pasting is what the save stores.
#include "FormsFixture.h"

using namespace formstest;

namespace {

class FormsTextLimits : public FormsTest {
protected:
    template <class Form>
    void openNew(int tipo)
    {
        open<Form>(0, tipo);
    }
};

struct TextField {
    forms::CTablePage* page;
    Overfilled text;
};

TEST_F(FormsTextLimits, EveryTextControlOfEveryFormStopsAtItsColumn)
{
    const std::pair<int, void (FormsTextLimits::*)(int)> forms[] = {
        {1, &FormsTextLimits::openNew<CFrmApartamentos>},  {2, &FormsTextLimits::openNew<CFrmMoradias>},
        {3, &FormsTextLimits::openNew<CFrmLotes>},         {4, &FormsTextLimits::openNew<CFrmLojas>},
        {5, &FormsTextLimits::openNew<CFrmEscritorios>},   {6, &FormsTextLimits::openNew<CFrmGlebas>},
        {7, &FormsTextLimits::openNew<CFrmImoveis_Rurais>}, {8, &FormsTextLimits::openNew<CFrmGaragens>},
        {9, &FormsTextLimits::openNew<CFrmArmazens>},      {10, &FormsTextLimits::openNew<CFrmSitios_Historicos>},
    };
    for (const auto& [tipo, openForm] : forms) {
        SCOPED_TRACE(tipo);
        (this->*openForm)(tipo);
        std::vector<TextField> texts;
        for (int i = 0; i < form->sheet()->GetPageCount(); ++i) {
            forms::CTablePage* page = tab(i);
            for (const Overfilled& t : overfillTexts(*page))
                texts.push_back({page, t});
        }
        ASSERT_FALSE(texts.empty());
        ASSERT_TRUE(form->OnSalvarRegistro());
        for (const TextField& t : texts) {
            const sql::RowAccessor& row = *t.page->m_pRecord;
            const QVariantList stored = rowOf(conn, row.TableName(), row.CurrentRowId());
            EXPECT_EQ(stored.value(t.text.field->ordinal - 1).toString(), t.text.shown) << t.text.field->id;
        }
    }
}

} // namespace
