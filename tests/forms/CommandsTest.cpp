// The record form's commands on three records: moves and end messages, save, new, duplicate,
// delete, a refused write rolled back, the unsaved-edits question, and odd links.
#include "FormsFixture.h"

#include <QApplication>

using namespace formstest;

namespace {

// The helpers give two views of the same number: numero() reads what the database stores,
// numeroShown() what the form's field displays. The tests compare both, since a command may update
// one and not the other.
class FormsCommands : public FormsTest {
protected:
    // Follows the property row's Id_Endereco to the address row, because the address has an id of
    // its own that need not equal the record's.
    QString numero(qint32 id)
    {
        return value(QStringLiteral("SELECT Numero FROM TabAux_Endereco WHERE Id = (SELECT Id_Endereco FROM "
                                    "TAB_Apartamentos WHERE Id = ?)"),
                     {id})
            .toString();
    }
    // The table name goes into the SQL text, since a bound parameter can stand only for a value;
    // pass it only fixed names.
    int count(const char* table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // Empties the field by key before typing, so the new text replaces the old: 11 typed over 10
    // gives 11, not 1011. It only edits the form; nothing is stored until a command saves.
    void typeNumero(const QString& text)
    {
        auto* e = qobject_cast<QLineEdit*>(form->paginaEndereco().control(4540));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }
    QString numeroShown() { return qobject_cast<QLineEdit*>(form->paginaEndereco().control(4540))->text(); }
};

TEST_F(FormsCommands, MovesSaveFirstAndStopAtTheEnds)
{
    addThree();
    open(m_ids[0]);
    // The form already stands on the first record, so this move has nowhere to go: it must say so
    // and leave the record shown.
    form->OnRegistroAnterior();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Primeiro registro da tabela de dados!")});
    EXPECT_EQ(shown(), QString::number(m_ids[0]));
    typeNumero(QStringLiteral("11"));
    form->OnProximoRegistro(); // saves before it moves
    EXPECT_EQ(numero(m_ids[0]), QStringLiteral("11"));
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    EXPECT_EQ(numeroShown(), QStringLiteral("20"));
    form->OnProximoRegistro();
    // The recorder keeps the boxes of earlier commands, here the first-record message. Without
    // clearing it, the comparison with a list of exactly one text below would fail.
    boxes->clear();
    form->OnProximoRegistro();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Último registro da tabela de dados!")});
    EXPECT_EQ(shown(), QString::number(m_ids[2]));
    // After the end message the form stands on the record shown again.
    typeNumero(QStringLiteral("33"));
    form->OnRegistroAnterior();
    EXPECT_EQ(numero(m_ids[2]), QStringLiteral("33"));
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    form->OnUltimoRegistro();
    EXPECT_EQ(shown(), QString::number(m_ids[2]));
    form->OnPrimeiroRegistro();
    EXPECT_EQ(shown(), QString::number(m_ids[0]));
    EXPECT_EQ(g_IdRegistroAtual, m_ids[0]);
}

TEST_F(FormsCommands, SaveWithPagesNeverOpenedLeavesTheirRowsAlone)
{
    addThree();
    // The property row holds the id of its event row; the test needs that id to change the event
    // row directly, past the form.
    const qint64 evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    const QVariantList before = rowOf(conn, QStringLiteral("TabAux_Evento"), evento);
    open(m_ids[0]);
    // Changed behind the form: a page never opened must not write it back.
    conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Nome_Informante = 'Outro' WHERE Id = ?"), {evento});
    // An edit on the address page gives the save something to write, so the test shows that the
    // save ran and still left the event row alone.
    typeNumero(QStringLiteral("12"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(numero(m_ids[0]), QStringLiteral("12"));
    EXPECT_EQ(value(QStringLiteral("SELECT Nome_Informante FROM TabAux_Evento WHERE Id = ?"), {evento}).toString(),
              QStringLiteral("Outro"));
    EXPECT_EQ(rowOf(conn, QStringLiteral("TabAux_Evento"), evento).size(), before.size());
}

TEST_F(FormsCommands, NewRecordInsertsSixLinkedRowsWithTheirDefaults)
{
    addThree();
    open(m_ids[0]);
    // A value other than the usual defaults, so that finding 7 in the last column of the new row
    // shows it came from this member.
    form->m_nNewRecordValue = 7;
    form->OnCriarNovoRegistro();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("O novo registro foi criado com sucesso.")});
    EXPECT_EQ(count("TAB_Apartamentos"), 4);
    const qint32 novo = g_IdRegistroAtual;
    EXPECT_EQ(shown(), QString::number(novo));
    const QVariantList row = rowOf(conn, QStringLiteral("TAB_Apartamentos"), novo);
    ASSERT_EQ(row.size(), 50);
    EXPECT_EQ(row[6].toInt(), -1);  // Eq_Pilotis_Prd
    EXPECT_EQ(row[36].toInt(), -1); // Eq_Armarios_Embutidos_Un
    EXPECT_EQ(row[49].toInt(), 7);  // the new-record value
    const char* tables[5] = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria", "TabAux_Laudo_Avaliacao"};
    // Positions of the link columns counted from 1, in the order of the tables above, while the
    // row list counts from 0. Id_Endereco is column 2 and so is read from row[1].
    const int links[5] = {2, 3, 4, 48, 49};
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(count(tables[t]), 4) << tables[t];
        // The row just inserted has the highest id of its table, so a link equal to MAX(Id) points
        // at the new linked row and not at one of the three older ones.
        EXPECT_EQ(row[links[t] - 1].toLongLong(),
                  value(QStringLiteral("SELECT MAX(Id) FROM %1").arg(QLatin1String(tables[t]))).toLongLong())
            << tables[t];
    }
    EXPECT_EQ(value(QStringLiteral("SELECT Municipio FROM TabAux_Endereco WHERE Id = ?"), {row[1]}).toInt(), 5639);
    EXPECT_EQ(numeroShown(), QString());

    // No record asked for: the form opens on a new one.
    boxes->clear();
    open(0);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("O novo registro foi criado com sucesso.")});
    EXPECT_EQ(count("TAB_Apartamentos"), 5);
}

TEST_F(FormsCommands, DuplicateAsksAndCopiesTheStoredRecord)
{
    addThree();
    open(m_ids[0]);
    // Answers are queued before the command, because the question is put and answered inside the
    // call. With No the count stays at 3; with Yes below it becomes 4.
    boxes->answer(fw::IDNO);
    form->OnDuplicarRegistro();
    EXPECT_EQ(count("TAB_Apartamentos"), 3);
    boxes->answer(fw::IDYES);
    form->OnDuplicarRegistro();
    EXPECT_EQ(count("TAB_Apartamentos"), 4);
    EXPECT_EQ(count("TabAux_Endereco"), 4);
    const qint32 copia = g_IdRegistroAtual;
    EXPECT_NE(copia, m_ids[0]);
    EXPECT_EQ(shown(), QString::number(copia));
    // The number is checked in the database and on screen: the copy must carry the original's 10
    // in its own address row, and the form must have moved to it.
    EXPECT_EQ(numero(copia), QStringLiteral("10"));
    EXPECT_EQ(numeroShown(), QStringLiteral("10"));
    // The copy has rows of its own: changing it leaves the original alone.
    typeNumero(QStringLiteral("99"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(numero(copia), QStringLiteral("99"));
    EXPECT_EQ(numero(m_ids[0]), QStringLiteral("10"));
}

TEST_F(FormsCommands, DeleteShowsTheNextThePreviousOrANewRecord)
{
    addThree();
    // Starting in the middle lets one run reach the three outcomes: with records 1, 2 and 3,
    // deleting 2 shows 3, deleting 3 shows 1, and deleting 1 leaves none to show.
    open(m_ids[1]);
    boxes->answer(fw::IDNO);
    form->OnExcluirRegistro();
    EXPECT_EQ(count("TAB_Apartamentos"), 3);
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro(); // middle: the next
    EXPECT_EQ(shown(), QString::number(m_ids[2]));
    EXPECT_EQ(count("TAB_Apartamentos"), 2);
    // The linked rows go with the property row, so their tables drop from 3 to 2 as well.
    EXPECT_EQ(count("TabAux_Endereco"), 2);
    EXPECT_EQ(count("TabAux_Laudo_Avaliacao"), 2);
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro(); // last: the previous
    EXPECT_EQ(shown(), QString::number(m_ids[0]));
    EXPECT_EQ(numeroShown(), QStringLiteral("10"));
    boxes->clear();
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro(); // only: a new record
    // The count is 1 and not 0: the last record went and the new one took its place. The next
    // check tells the two apart by id.
    EXPECT_EQ(count("TAB_Apartamentos"), 1);
    EXPECT_NE(shown(), QString::number(m_ids[0]));
    EXPECT_EQ(boxTexts().last(), QStringLiteral("O novo registro foi criado com sucesso."));
}

TEST_F(FormsCommands, ARefusedWriteRollsTheWholeRecordBack)
{
    addThree();
    open(m_ids[0]);
    typeNumero(QStringLiteral("44"));
    // A change of the property row too, which is written last.
    auto* marcado = tab(3)->findChild<QCheckBox*>();
    ASSERT_TRUE(marcado);
    marcado->click();
    // The trigger makes the database refuse the property row's update. As that row is written
    // last, the address row has already been written by then, and only a rollback of the whole
    // save can bring its 10 back.
    conn.execute(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON TAB_Apartamentos BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    // A move saves first, so the refusal is met here through a move; the checks below also prove
    // that the move was given up.
    form->OnProximoRegistro();
    ASSERT_EQ(boxes->calls().size(), 1u);
    // Said in Portuguese, without the table's name or the database's own text.
    EXPECT_TRUE(boxTexts()[0].startsWith(QStringLiteral("Não foi possível gravar o registro: um valor não obedece")))
        << boxTexts()[0].toStdString();
    EXPECT_FALSE(boxTexts()[0].contains(QStringLiteral("TAB_")) || boxTexts()[0].contains(QStringLiteral("recusado")));
    EXPECT_EQ(numero(m_ids[0]), QStringLiteral("10")); // the address write went back too
    EXPECT_EQ(shown(), QString::number(m_ids[0]));     // no move after a failed save
    EXPECT_TRUE(form->IsRecordChanged());
    // With the obstacle gone the same save must work without typing again, which shows that the
    // edits outlived the failure.
    conn.execute(QStringLiteral("DROP TRIGGER recusa"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(numero(m_ids[0]), QStringLiteral("44"));

    // A new record refused leaves no linked row behind and the form where it was.
    conn.execute(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON TAB_Apartamentos BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    form->OnCriarNovoRegistro();
    EXPECT_EQ(count("TabAux_Endereco"), 3);
    EXPECT_EQ(count("TAB_Apartamentos"), 3);
    EXPECT_EQ(shown(), QString::number(m_ids[0]));
}

TEST_F(FormsCommands, UnsavedEditsAreNeverDroppedWithoutAsking)
{
    addThree();
    // Each case holds the command, the answer to the question, whether the edit must reach the
    // database, and whether the form must stay on the record. Yes saves and goes on, No drops the
    // edit and goes on, Cancel does neither and keeps the edit on screen.
    const UnsavedCase cases[] = {
        {"first", fw::IDYES, true, false},   {"first", fw::IDNO, false, false},   {"first", fw::IDCANCEL, false, true},
        {"close", fw::IDYES, true, false},   {"close", fw::IDNO, false, false},   {"close", fw::IDCANCEL, false, true},
        {"closebox", fw::IDYES, true, false}, {"closebox", fw::IDNO, false, false}, {"closebox", fw::IDCANCEL, false, true},
        {"new", fw::IDCANCEL, false, true},  {"duplicate", fw::IDCANCEL, false, true}, {"last", fw::IDNO, false, false},
    };
    for (const UnsavedCase& c : cases) {
        const std::string name = std::string(c.command) + " " + std::to_string(c.answer);
        // Puts the stored number back to 20 before the form reads it. A case answered Yes leaves
        // 55 behind, and a later No case would then find 55 without having saved anything.
        conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET Numero = '20' WHERE Id = (SELECT Id_Endereco FROM "
                                    "TAB_Apartamentos WHERE Id = ?)"),
                     {m_ids[1]});
        // The middle record is used so that both "first" and "last" really have to move away from
        // it.
        open(m_ids[1]);
        boxes->clear();
        typeNumero(QStringLiteral("55"));
        boxes->answer(c.answer);
        const QString cmd = QLatin1String(c.command);
        command(cmd);
        // Stops here when no question came, since the next line reads the first box.
        ASSERT_FALSE(boxes->calls().empty()) << name;
        EXPECT_EQ(boxes->calls()[0].text, QStringLiteral("Deseja salvar as alterações do registro atual?")) << name;
        EXPECT_EQ(numero(m_ids[1]), c.saved ? QStringLiteral("55") : QStringLiteral("20")) << name;
        const bool closed = form->isHidden();
        if (c.stays) {
            EXPECT_FALSE(closed) << name;
            EXPECT_EQ(shown(), QString::number(m_ids[1])) << name;
            EXPECT_EQ(numeroShown(), QStringLiteral("55")) << name;
        } else if (cmd == QStringLiteral("close") || cmd == QStringLiteral("closebox")) {
            EXPECT_TRUE(closed) << name;
            // The result tells the two ways of closing apart, whichever of Yes or No was answered:
            // the close command gives IDOK, the close box IDCANCEL.
            EXPECT_EQ(form->result(), cmd == QStringLiteral("close") ? fw::IDOK : fw::IDCANCEL) << name;
        } else {
            EXPECT_NE(shown(), QString::number(m_ids[1])) << name;
        }
    }
}

// An amount still being typed that cannot be read keeps the form open when the user closes it by
// its close box (or moves away): the refusal shows over the form, and the user corrects it there.
TEST_F(FormsCommands, AMalformedAmountKeepsTheFormOpenAndIsToldOverIt)
{
    addThree();
    open(m_ids[0]);
    // Qt gives keyboard focus only within the active window; without this the field would not gain
    // and lose focus as it does for a user.
    QApplication::setActiveWindow(form.get());
    auto* preco = qobject_cast<QLineEdit*>(tab(1)->control(4438));
    ASSERT_TRUE(preco);
    for (const char* cmd : {"closebox", "close", "first"}) {
        SCOPED_TRACE(cmd);
        boxes->clear();
        preco->setFocus(Qt::MouseFocusReason);
        preco->selectAll();
        // Written like a number, but beyond the range of a double, which ends near 1.8e308, so it
        // cannot be read as an amount.
        typeText(preco, QStringLiteral("1e400"));
        bool formShown = false;
        // Runs while a box is on screen and notes whether the form is visible at that moment.
        // Checking after the command would not show whether the form had been hidden under the
        // message.
        boxes->whileShown([&] { formShown = form->isVisible(); });
        command(QLatin1String(cmd));
        QCoreApplication::processEvents(); // the refusal is told once the focus settled
        // The callback holds a reference to formShown, which ends with this pass of the loop, so
        // it is taken off before then.
        boxes->whileShown({});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(shown(), QString::number(m_ids[0]));
        ASSERT_EQ(boxTexts().size(), 1);
        EXPECT_TRUE(boxTexts()[0].startsWith(QStringLiteral("\"1e400\" não é um número válido para \"Preço total (R$)\"")))
            << boxTexts()[0].toStdString();
        EXPECT_TRUE(formShown);
    }
    // Nothing left to ask about: the close box closes.
    boxes->clear();
    command(QStringLiteral("closebox"));
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(FormsCommands, AMissingLinkedRowGetsANewRowOfItsOwn)
{
    addThree();
    // The neighbour's condominium row is kept for comparison: a save that repaired the broken link
    // by borrowing or overwriting another record's row would show up here.
    const qint64 outro = value(QStringLiteral("SELECT Id_Condominio FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[1]}).toLongLong();
    const QVariantList outroAntes = rowOf(conn, QStringLiteral("TabAux_Condominio"), outro);
    // No condominium row has this id, so the record's link now leads nowhere.
    conn.execute(QStringLiteral("UPDATE TAB_Apartamentos SET Id_Condominio = 9999 WHERE Id = ?"), {m_ids[0]});
    open(m_ids[0]);
    forms::CTablePage* cond = tab(2);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(cond->control(4138))->isChecked()); // new-row values
    EXPECT_FALSE(qobject_cast<QCheckBox*>(cond->control(4142))->isChecked());
    ASSERT_TRUE(form->OnSalvarRegistro());
    const qint64 novo = value(QStringLiteral("SELECT Id_Condominio FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    EXPECT_NE(novo, 9999);
    // Three rows were there and the save adds one: 4. The row the record pointed to before the
    // link was broken is still counted, though the record no longer names it.
    EXPECT_EQ(count("TabAux_Condominio"), 4);
    EXPECT_EQ(rowOf(conn, QStringLiteral("TabAux_Condominio"), outro), outroAntes);
}

TEST_F(FormsCommands, ATableThatDoesNotOpenEndsTheForm)
{
    g_TipoImovelAtual = 1;
    g_IdRegistroAtual = 1;
    CFrmApartamentos frm;
    // This form is built by hand, not by open(), so that it can be given a connection to another
    // database file in the test folder.
    frm.m_strConnection = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + dir.filePath(QStringLiteral("nada.db")) +
                          QStringLiteral(";Uid=;Pwd=;");
    EXPECT_EQ(frm.DoModal(), fw::IDCANCEL);
    // One message only, though the record spans six tables: after the failure on the address table
    // the form gives up.
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.startsWith(QStringLiteral("Não foi possível abrir a tabela TabAux_Endereco.")));
}

TEST_F(FormsCommands, PhotoCommandsOnlyOnTheInspectionTab)
{
    addThree();
    open(m_ids[0]);
    for (int i = 0; i < form->sheet()->GetPageCount(); ++i) {
        // Switches to the page first, since whether the photo commands are enabled depends on the
        // page in front; only index 5 enables them.
        tab(i);
        for (int id : {forms::ID_INCLUIR_FOTO, forms::ID_EXCLUIR_FOTO, forms::ID_AMPLIAR_FOTO}) {
            fw::CmdUI ui(id);
            form->UpdateCommand(ui);
            EXPECT_EQ(ui.enabled(), i == 5) << id << " tab " << i;
        }
    }
    fw::CmdUI undo(forms::ID_DESFAZER);
    form->UpdateCommand(undo);
    EXPECT_FALSE(undo.enabled());
}

} // namespace

namespace {

TEST_F(FormsCommands, RecordCommandsHaveKeys)
{
    addThree();
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    QWidget* focus = form->paginaEndereco().control(4540);
    // The keys are sent to a text field that has the focus, where Home, End and the arrows would
    // otherwise move the cursor. With Alt they must reach the form and move between records.
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    QTest::keyClick(focus, Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(shown(), QString::number(m_ids[2]));
    QTest::keyClick(focus, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(shown(), QString::number(m_ids[0]));
    // Enter in a field never closes the form.
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
