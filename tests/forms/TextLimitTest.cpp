// Every text control of every record form stops at what its column holds, so what the user sees
// after typing or pasting is what the save stores.
#include "FormsFixture.h"

#include "widgets/MaskEdit.h"
#include "widgets/MemoEdit.h"

#include <QClipboard>
#include <QGuiApplication>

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
    const forms::FieldDef* field;
    QString shown;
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
            for (const forms::FieldDef& f : page->definition().fields) {
                if (f.kind != forms::Kind::Text && f.kind != forms::Kind::Memo && f.kind != forms::Kind::Mask)
                    continue;
                const int chars = forms::ColumnChars(*page->m_pRecord, f.ordinal);
                ASSERT_GT(chars, 0) << f.id;
                QWidget* w = page->control(f.id);
                if (auto* mask = qobject_cast<kit::MaskEdit*>(w)) {
                    EXPECT_LE(mask->GetEditMask().size(), chars) << f.id; // a full mask fits its column
                    continue;
                }
                // The user pastes more than the column holds, after a few characters typed.
                const QString longer = QString(chars + 40, QChar(char16_t(u'a' + texts.size() % 26)));
                QGuiApplication::clipboard()->setText(longer.mid(3));
                w->setFocus();
                if (auto* line = qobject_cast<QLineEdit*>(w)) {
                    line->selectAll();
                    typeText(line, longer.left(3));
                    line->paste();
                    texts.push_back({page, &f, line->text()});
                } else {
                    auto* memo = qobject_cast<kit::MemoEdit*>(w);
                    ASSERT_TRUE(memo) << f.id;
                    memo->selectAll();
                    typeText(memo, longer.left(3));
                    memo->paste();
                    texts.push_back({page, &f, memo->toPlainText()});
                }
                EXPECT_EQ(texts.back().shown.size(), chars) << f.id;
            }
        }
        ASSERT_FALSE(texts.empty());
        ASSERT_TRUE(form->OnSalvarRegistro());
        for (const TextField& t : texts) {
            const sql::RowAccessor& row = *t.page->m_pRecord;
            const QVariantList stored = rowOf(conn, row.TableName(), row.CurrentRowId());
            ASSERT_GE(stored.size(), t.field->ordinal) << t.field->id;
            EXPECT_EQ(stored[t.field->ordinal - 1].toString(), t.shown) << t.field->id;
        }
    }
}

} // namespace
