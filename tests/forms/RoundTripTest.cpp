// Every page table against the record: values load into their controls, an unchanged save
// leaves each row as read, each changed control writes its own column, and odd stored values
// (positions out of range, unknown Ids, I2 limits, NULL dates, fractions) survive a save.
#include "FormsFixture.h"

#include "widgets/DateEdit.h"
#include "widgets/FieldNote.h"
#include "widgets/NumberEdit.h"

#include <QPlainTextEdit>

using namespace formstest;

namespace {

// Fixture for the tests below, which name a control by its tab index and control id, and a stored
// field by its table index and 1-based column number. They edit through the controls, save through
// the form, then read the database directly, so what is checked is the row and not what the page
// believes it wrote.
class FormsRoundTrip : public FormsTest {
protected:
    QVariant column(int table, qint32 id, int ordinal) { return rowOf(conn, QLatin1String(kTables[table]), linkOf(table, id))[ordinal - 1]; }
    // Goes from the last tab to the first, so the first tab is the last one visited.
    void visitAll()
    {
        for (int i = form->sheet()->GetPageCount() - 1; i >= 0; --i)
            tab(i);
    }
};

// The expected values are those of the second record added, such as "Informante 2" and "Notas 2",
// so a page that loaded a neighbouring record would fail here.
TEST_F(FormsRoundTrip, LoadsEveryPageAndAnUnchangedSaveKeepsEveryRow)
{
    addThree();
    open(m_ids[1]);
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    visitAll();
    EXPECT_EQ(ctl<QLineEdit>(0, 4540)->text(), QStringLiteral("20"));
    EXPECT_EQ(ctl<QComboBox>(0, 4082)->currentText(), QStringLiteral("AM"));
    EXPECT_EQ(ctl<QComboBox>(0, 4002)->currentText(), QStringLiteral("Manaus"));
    EXPECT_EQ(ctl<QLineEdit>(1, 4535)->text(), QStringLiteral("Informante 2"));
    EXPECT_DOUBLE_EQ(ctl<kit::NumberEdit>(1, 4438)->GetValue(), 200000.0);
    EXPECT_TRUE(ctl<QCheckBox>(2, 4142)->isChecked());
    EXPECT_DOUBLE_EQ(ctl<kit::NumberEdit>(3, 4459)->GetValue(), 2.0);
    EXPECT_EQ(ctl<QComboBox>(3, 4047)->currentText(), QStringLiteral("Normal"));
    EXPECT_DOUBLE_EQ(ctl<kit::NumberEdit>(4, 4548)->GetValue(), 3.0);
    EXPECT_EQ(ctl<QComboBox>(4, 4042)->currentIndex(), 1);
    EXPECT_EQ(ctl<QPlainTextEdit>(5, 4541)->toPlainText(), QStringLiteral("Notas 2"));

    // The snapshot is taken after all the tabs were visited, and the form must still count itself
    // unchanged: filling the controls is not an edit. The save then runs with nothing to write,
    // and must succeed without a message.
    const auto before = snapshot(m_ids[1]);
    EXPECT_FALSE(form->IsRecordChanged());
    EXPECT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(snapshot(m_ids[1]), before);
    EXPECT_TRUE(boxes->calls().empty()) << boxTexts().join(u'|').toStdString();
}

// Makes one edit at a time and compares the whole record before and after its save, so a control
// wired to a wrong column fails twice: its own column lacks the value, and another one changed.
TEST_F(FormsRoundTrip, EachChangedControlWritesItsOwnColumn)
{
    addThree();
    // The table index selects a row of the snapshot, and the ordinal is the column's 1-based
    // position in it. The control id serves only to name the case in failure messages.
    struct Case {
        int page;
        int id;
        std::function<void()> act;
        int table;
        int ordinal;
        QVariant expected;
    };
    open(m_ids[0]);
    const QDateTime contrato(QDate(2022, 3, 4), QTime(0, 0));
    // The actions run later, in the loop, but the itemData calls among the expected values run
    // here, while the list is built. Some combos are expected to store the picked position, others
    // the data of the picked item. A ticked box is stored as -1 and a cleared one as 0, and
    // numbers are typed with a decimal comma: "1234,5" must be stored as 1234.5.
    const std::vector<Case> cases = {
        {0, 4540, [&] { type(0, 4540, QStringLiteral("77")); }, 0, 19, QStringLiteral("77")},
        {0, 4175, [&] { ctl<QCheckBox>(0, 4175)->click(); }, 0, 8, 0},
        {0, 4034, [&] { pick(0, 4034, 2); }, 0, 16, 2},
        {0, 4389, [&] { type(0, 4389, QStringLiteral("01310100")); }, 0, 15, QStringLiteral("01310100")},
        {0, 4416, [&] { type(0, 4416, QStringLiteral("12,5")); }, 0, 4, 12.5},
        {1, 4438, [&] { type(1, 4438, QStringLiteral("1234,5")); }, 1, 7, 1234.5},
        {1, 4075, [&] { pick(1, 4075, 1); }, 1, 5, 1},
        {1, 4436, [&] { type(1, 4436, QStringLiteral("12")); }, 1, 12, 12},
        {2, 4142, [&] { ctl<QCheckBox>(2, 4142)->click(); }, 2, 22, -1},
        {2, 4032, [&] { pick(2, 4032, 1); }, 2, 13, ctl<QComboBox>(2, 4032)->itemData(1)},
        {2, 4054, [&] { pick(2, 4054, 2); }, 2, 4, 2},
        {3, 4459, [&] { type(3, 4459, QStringLiteral("9")); }, 5, 6, 9},
        {3, 4047, [&] { pick(3, 4047, 6); }, 5, 8, ctl<QComboBox>(3, 4047)->itemData(6)},
        {3, 4370, [&] { type(3, 4370, QStringLiteral("85,25")); }, 5, 17, 85.25},
        {4, 4042, [&] { pick(4, 4042, 3); }, 5, 44, 3},
        {4, 4108, [&] { ctl<QCheckBox>(4, 4108)->click(); }, 5, 37, 0},
        {5, 4177, [&] { ctl<QCheckBox>(5, 4177)->click(); }, 3, 6, 0},
        {5, 4541, [&] { ctl<QPlainTextEdit>(5, 4541)->setPlainText(QStringLiteral("Vistoriado em maio")); }, 3, 9,
         QStringLiteral("Vistoriado em maio")},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the edits of the earlier cases stay in the record.
        const auto before = snapshot(m_ids[0]);
        c.act();
        EXPECT_TRUE(form->IsRecordChanged()) << c.id;
        ASSERT_TRUE(form->OnSalvarRegistro()) << c.id;
        const auto after = snapshot(m_ids[0]);
        // Exactly the one column changed, in the one table.
        for (int t = 0; t < 6; ++t) {
            // Equal sizes are required before the columns are compared, since the index k is used
            // on both rows.
            ASSERT_EQ(after[std::size_t(t)].size(), before[std::size_t(t)].size());
            for (int k = 0; k < after[std::size_t(t)].size(); ++k) {
                // Ordinals count from 1 and k from 0: the case with ordinal 19 is checked at k =
                // 18. Its value is compared as text, so an int 77 and a text "77" would match; the
                // untouched columns are compared as the variants they were read as.
                if (t == c.table && k == c.ordinal - 1)
                    EXPECT_EQ(after[std::size_t(t)][k].toString(), c.expected.toString()) << "control " << c.id;
                else
                    EXPECT_EQ(after[std::size_t(t)][k], before[std::size_t(t)][k])
                        << "control " << c.id << " table " << t << " column " << k + 1;
            }
        }
        // The save must clear the changed state. Otherwise the next case would find the form
        // changed before its own edit had any effect.
        EXPECT_FALSE(form->IsRecordChanged()) << c.id;
    }
}

TEST_F(FormsRoundTrip, OddStoredValuesShowNothingAndAreWrittenBackAsRead)
{
    addThree();
    const qint32 id = m_ids[0];
    const qint64 evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {id}).toLongLong();
    // Prepares a query only to read the name of a column from its 1-based position; the statement
    // is never stepped. The names are put in double quotes in the SQL below, which also allows for
    // spaces and accents.
    auto colName = [this](const char* table, int ordinal) {
        return conn.prepare(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))).columnName(ordinal - 1);
    };
    // Sets values the controls cannot show: -1 and 99 in two combos stored by position, 999 as an
    // Id no list holds, the largest 16-bit number, and a fraction in column 5. This has to come
    // before the form is opened, or the form would hold the earlier values.
    conn.execute(QStringLiteral("UPDATE TAB_Apartamentos SET \"%1\" = -1, \"%2\" = 99, Padrao_Acabamento_Prd = 999, "
                                "Qtd_Elevadores_Prd = 32767, \"%3\" = 2.5 WHERE Id = ?")
                     .arg(colName("TAB_Apartamentos", 44), colName("TAB_Apartamentos", 45), colName("TAB_Apartamentos", 5)),
                 {id});
    const QString colContrato = colName("TabAux_Evento", 14);
    conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Data_Evento = NULL, Preco_total = 1234.56789, \"%1\" = ? WHERE Id = ?")
                     .arg(colContrato),
                 {QStringLiteral("2020-05-06 13:45:10"), evento});
    open(id);
    visitAll();
    EXPECT_EQ(ctl<QComboBox>(4, 4042)->currentIndex(), -1); // -1
    EXPECT_EQ(ctl<QComboBox>(4, 4086)->currentIndex(), -1); // out of range
    EXPECT_EQ(ctl<QComboBox>(3, 4047)->currentIndex(), -1); // unknown Id
    EXPECT_TRUE(ctl<kit::DateEdit>(1, 3202)->IsNull());     // NULL date
    auto* elevadores = ctl<kit::NumberEdit>(3, 4459);
    EXPECT_DOUBLE_EQ(elevadores->GetValue(), 32767.0);
    EXPECT_DOUBLE_EQ(elevadores->GetMaximum(), 32767.0); // I2 column: never more
    EXPECT_DOUBLE_EQ(elevadores->GetMinimum(), -32768.0);
    // The combos now show no selection, so a save that wrote back what they show would lose the
    // -1, 99 and 999. Equal snapshots prove that controls left alone keep the value read.
    const auto before = snapshot(id);
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(snapshot(id), before);

    // A date changed by its day keeps its time; a text stops at its column's length.
    auto* data = ctl<kit::DateEdit>(1, 3203);
    // The signal is emitted by hand after the value is set, to tell the page of the change as an
    // edit by the user would. Only a day is given; the time 13:45:10 must come from the stored
    // value.
    data->SetValue(QDate(2021, 1, 2));
    emit data->valueChanged(data->GetValue());
    // Sixty characters go into a column that holds 49. The excess is reported in the note beside
    // the field and not in a message box, and the save then stores 49 characters.
    type(0, 4514, QString(60, u'x'));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes->calls().empty());
    EXPECT_TRUE(kit::FieldNoteText(tab(0)->control(4514)).contains(QStringLiteral("guarda no máximo 49 caracteres")));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(value(QStringLiteral("SELECT \"%1\" FROM TabAux_Evento WHERE Id = ?").arg(colContrato), {evento}).toString(),
              QStringLiteral("2021-01-02 13:45:10"));
    EXPECT_EQ(value(QStringLiteral("SELECT Complemento FROM TabAux_Endereco WHERE Id = (SELECT Id_Endereco FROM "
                                   "TAB_Apartamentos WHERE Id = ?)"),
                    {id})
                  .toString()
                  .size(),
              49);

    // A currency typed takes the decimals the edit shows: a third is refused whole, even where the
    // stored value showed more, and the previous amount stays.
    const QString preco = QStringLiteral("SELECT Preco_total FROM TabAux_Evento WHERE Id = ?");
    // Three decimals where two are accepted: "10,129" must not become 10.12 or 10.13. The save
    // itself still succeeds, with one message, and leaves 1234.56789 as it was.
    type(1, 4438, QStringLiteral("10,129"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    QCoreApplication::processEvents();
    EXPECT_EQ(value(preco, {evento}).toDouble(), 1234.56789); // the previous amount, exactly as stored
    // The boxes were not cleared since the form was opened, so this count also covers the earlier
    // saves: the refused amount is the only thing that raised a message.
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls().front().text.contains(QStringLiteral("tem mais casas decimais")));
    type(1, 4438, QStringLiteral("10,12"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_DOUBLE_EQ(value(preco, {evento}).toDouble(), 10.12);
}

// Salvar takes no focus: a date still being typed in its field is ended by the save itself. A
// whole date is stored with the time of day held; an impossible one is refused with its message
// and the stored date stays, shown again in the field.
TEST_F(FormsRoundTrip, ADateStillBeingTypedIsSavedWholeOrRefused)
{
    addThree();
    const qint32 id = m_ids[0];
    const qint64 evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {id}).toLongLong();
    // columnName counts from 0, so 13 is the fourteenth column, the one the previous test reaches
    // as ordinal 14.
    const QString contrato = conn.prepare(QStringLiteral("SELECT * FROM TabAux_Evento")).columnName(13);
    conn.execute(QStringLiteral("UPDATE TabAux_Evento SET \"%1\" = ? WHERE Id = ?").arg(contrato),
                 {QStringLiteral("2020-05-06 13:45:10"), evento});
    auto stored = [&] {
        return value(QStringLiteral("SELECT \"%1\" FROM TabAux_Evento WHERE Id = ?").arg(contrato), {evento}).toString();
    };
    open(id);
    auto* data = ctl<kit::DateEdit>(1, 3203);
    ASSERT_NE(data, nullptr);
    // The cases run in order on one record, and each starts from the date the one before left. The
    // third, seven digits and so an incomplete year, must keep 2024-02-29, which the second
    // stored, and not the 2020 date set at the start. The second is a valid leap day, typed with
    // its separators.
    const struct {
        const char* typed;
        const char* kept;
        bool refused;
    } cases[] = {
        {"31022025", "2020-05-06 13:45:10", true},
        {"29/02/2024", "2024-02-29 13:45:10", false},
        {"0104202", "2024-02-29 13:45:10", true},
        {"01042023", "2023-04-01 13:45:10", false},
    };
    for (const auto& c : cases) {
        boxes->clear();
        // A widget has the focus only while its window is the active one, so the form is activated
        // before the field is focused.
        QApplication::setActiveWindow(form.get());
        data->setFocus();
        // Selects the text already there, so that the typed digits replace it.
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        // Proves that the typing did not end the entry by itself: the field is still being edited
        // when the save starts.
        ASSERT_TRUE(data->hasFocus());
        // A refused date does not make the save fail; it only puts the earlier date back.
        ASSERT_TRUE(form->OnSalvarRegistro()) << c.typed;
        QCoreApplication::processEvents();
        EXPECT_EQ(stored(), QString::fromLatin1(c.kept)) << c.typed;
        // The field must show the stored date again, without its time: "2024-02-29 13:45:10" is
        // shown as 29/02/2024.
        EXPECT_EQ(data->text(), QDateTime::fromString(QString::fromLatin1(c.kept), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .toString(QStringLiteral("dd/MM/yyyy")))
            << c.typed;
        EXPECT_EQ(boxTexts().filter(QStringLiteral("não existe. A data anterior foi mantida.")).size(), c.refused ? 1 : 0)
            << c.typed << " " << boxTexts().join(u'|').toStdString();
    }
}

// Runs each list's query directly and compares the number of rows with the number of items in the
// control. An item added without a row, or a row dropped while filling, makes the two differ.
TEST_F(FormsRoundTrip, EveryListOfEveryFormFillsFromItsQuery)
{
    addThree();
    for (int tipo : {1, 9, 5, 8}) {
        if (tipo == 1)
            open<CFrmApartamentos>(0, 1);
        else if (tipo == 9)
            open<CFrmArmazens>(0, 9);
        else if (tipo == 5)
            open<CFrmEscritorios>(0, 5);
        else
            open<CFrmGaragens>(0, 8);
        for (int i = 0; i < form->sheet()->GetPageCount(); ++i) {
            forms::CTablePage* page = tab(i);
            for (const forms::FieldDef& f : page->definition().fields) {
                // Fields without a query have no list to compare, and list 4002 is left out of the
                // check.
                if (!f.sql || f.id == 4002)
                    continue;
                QString sqlText = QString::fromUtf8(f.sql);
                QVariantList params;
                // A query with a placeholder is given the property type as its single parameter;
                // the others run with none.
                if (sqlText.contains(u'?'))
                    params << tipo;
                int rows = 0;
                sql::Statement st = conn.prepare(sqlText);
                st.bindAll(params);
                while (st.step())
                    ++rows;
                EXPECT_EQ(page->list(f.id)->count(), rows) << tipo << " list " << f.id;
            }
        }
    }
}

} // namespace

namespace {

// A list may offer an Id that the record's column cannot hold. The limit is 32767, so 40000 must
// be refused with a message that names it, and not wrapped to 40000 - 65536 = -25536.
TEST_F(FormsRoundTrip, AnIdTooLargeForASixteenBitColumnIsRefusedWithAMessage)
{
    // Inserted before the form is opened, so that the list contains it when it is filled.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Estado_Conservacao (TpImovel, Id, \"Estado de Conservação\") VALUES (5, 40000, 'Muito grande')"));
    open<CFrmEscritorios>(0, 5);
    boxes->clear();
    const qint32 id = g_IdRegistroAtual;
    auto* unidade = qobject_cast<QComboBox*>(tab(3)->control(4018));
    // The test relies on the new row being the last item of the list; the assertion below stops it
    // if the order is ever different.
    const int last = unidade->count() - 1;
    ASSERT_EQ(unidade->itemData(last).toInt(), 40000);
    unidade->setCurrentIndex(last);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit unidade->activated(last);
    form->OnSalvarRegistro();
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("40000")));
    // toInt gives 0 for a NULL as well as for a stored 0, so either passes here; what matters is
    // that neither 40000 nor a wrapped number was written.
    EXPECT_EQ(value(QStringLiteral("SELECT Estado_Conservacao_Un FROM TAB_Escritorios WHERE Id = ?"), {id}).toInt(), 0);
}

} // namespace

namespace {

// Every date field of the record form, with the index of the tab that holds it.
std::vector<std::pair<int, int>> dateFields(forms::CRecordForm& form)
{
    // The pairs come in tab order and hold plain numbers, not pointers, so they remain usable
    // after the form is opened again.
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < form.sheet()->GetPageCount(); ++i) {
        // Activates each tab in turn, which leaves the last one active when the function returns.
        form.sheet()->SetActivePage(i);
        // The cast is unchecked: every page of the sheet has to be a CTablePage.
        auto* page = static_cast<forms::CTablePage*>(form.sheet()->GetPage(i));
        for (const forms::FieldDef& f : page->definition().fields)
            if (f.kind == forms::Kind::Date)
                out.emplace_back(i, f.id);
    }
    return out;
}

} // namespace

// A date typed whole but not left is an edit: closing the form asks about it, and "Sim" stores it.
// One typed in part is ended by the close as leaving its field ends it: refused with its message,
// shown over the form, which stays open for the user to correct it; closed again, with nothing
// else changed, it closes without a question.
TEST_F(FormsRoundTrip, ADateTypedButNotLeftIsAskedAboutOnClosing)
{
    addThree();
    open(m_ids[0]);
    const auto fields = dateFields(*form);
    // Fixes the number of date fields, so the loop cannot pass by finding none. A date field added
    // to the form has to be counted here.
    ASSERT_EQ(fields.size(), 4u);
    for (const auto& [index, id] : fields) {
        SCOPED_TRACE(id);
        // Each pass needs a form opened anew, because the pass before ended with it closed.
        open(m_ids[0]);
        QApplication::setActiveWindow(form.get());
        auto* data = ctl<kit::DateEdit>(index, id);
        ASSERT_TRUE(data);
        data->setFocus();
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(data, QStringLiteral("17082021"));
        ASSERT_TRUE(data->hasFocus());
        boxes->clear();
        // The answer is set before the close command, since the question comes up while that
        // command runs.
        boxes->answer(fw::IDYES);
        command(QStringLiteral("close"));
        QCoreApplication::processEvents();
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Deseja salvar as alterações do registro atual?")});
        EXPECT_TRUE(form->isHidden());
        // The closed form is only hidden, so its page can still tell which table and row the field
        // belongs to. Only the day is compared, not the time.
        auto* page = pageOf(data);
        EXPECT_EQ(rowOf(conn, page->m_pRecord->TableName(), page->m_pRecord->CurrentRowId())
                      .value(fieldOf(*page, data)->ordinal - 1)
                      .toDateTime()
                      .date(),
                  QDate(2021, 8, 17));

        open(m_ids[0]);
        QApplication::setActiveWindow(form.get());
        // The field is looked up again after the form was reopened. Its text is kept as the date
        // the refusal must bring back.
        data = ctl<kit::DateEdit>(index, id);
        const QString before = data->text();
        data->setFocus();
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(data, QStringLiteral("3102"));
        boxes->clear();
        bool overTheForm = false;
        // Runs while the message is on screen, the only moment at which it can be seen whether the
        // form is still visible behind it.
        boxes->whileShown([&] { overTheForm = form->isVisible(); });
        command(QStringLiteral("close"));
        QCoreApplication::processEvents();
        // The callback refers to a local variable of this pass, so it is removed before that
        // variable goes out of scope.
        boxes->whileShown({});
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("A data 3102 não existe. A data anterior foi mantida.")});
        EXPECT_TRUE(overTheForm);
        EXPECT_FALSE(form->isHidden());
        EXPECT_EQ(data->text(), before);
        boxes->clear();
        // The refused text must leave no trace as an edit: this second close raises neither the
        // question nor the message again.
        command(QStringLiteral("close"));
        EXPECT_TRUE(boxTexts().isEmpty());
        EXPECT_TRUE(form->isHidden());
    }
}

// A date still being typed when its tab is switched away from (Ctrl+Tab) is judged as leaving the
// field judges it: an impossible date is refused with its message and the date before stays.
TEST_F(FormsRoundTrip, ADateLeftBySwitchingTabsIsJudged)
{
    addThree();
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    const auto fields = dateFields(*form);
    ASSERT_EQ(fields.size(), 4u);
    for (const auto& [index, id] : fields) {
        SCOPED_TRACE(id);
        auto* data = ctl<kit::DateEdit>(index, id);
        ASSERT_TRUE(data);
        // Gives each field a known date to fall back on, whatever the record holds. Nothing is
        // saved in this test, and the one form serves all the fields.
        data->SetValue(QDateTime(QDate(2019, 7, 4), QTime(0, 0)));
        data->setFocus();
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(data, QStringLiteral("31022025"));
        boxes->clear();
        QTest::keyClick(data, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The refusal does not hold the user on the tab: the switch goes through and the message
        // is still shown.
        EXPECT_NE(form->sheet()->GetActiveIndex(), index);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("A data 31/02/2025 não existe. A data anterior foi mantida.")});
        // Both the text and the value are checked, since the field could show the earlier date and
        // still hold another.
        EXPECT_EQ(data->text(), QStringLiteral("04/07/2019"));
        EXPECT_EQ(data->GetValue().date(), QDate(2019, 7, 4));
    }
}
