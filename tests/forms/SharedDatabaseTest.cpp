// Two copies of the program on one database file, the same apartment open in both: a save writes
// only the fields its user changed, and a field the other copy changed since it was read stops
// the save with a message; nothing either user saved is put back. The other copy runs on a thread
// of its own, so it has a connection of its own to the file, as another program has.
#include "FormsFixture.h"

#include "support/OtherProgram.h"

#include "platform/database/WriteRefusal.h"
#include "widgets/NumberEdit.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <functional>

using namespace formstest;

namespace {

// The other copy: the event row of the apartment, read and written through a table accessor
// that lives on the copy's own thread.
class OtherCopy {
public:
    explicit OtherCopy(QString connection) : m_connection(std::move(connection))
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~OtherCopy()
    {
        run([this] { m_evento.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs the work on the copy's thread and waits for it.
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    // Reads the event row, as the copy's form shows it.
    void read(qint64 id)
    {
        run([this, id] {
            if (!m_evento) {
                m_evento = std::make_unique<CTabAux_EventoAccessor>();
                ASSERT_EQ(m_evento->OpenAll(m_connection), sql::S_OK);
            }
            ASSERT_EQ(m_evento->FindById(id), sql::S_OK);
        });
    }
    // Saves one changed column of the row read; the result of the write.
    sql::HRESULT save(int ordinal, const QVariant& value)
    {
        sql::HRESULT hr = sql::E_FAIL;
        run([&] {
            m_evento->SetColumnValue(std::size_t(ordinal), value);
            hr = m_evento->SetData(1);
            if (hr == sql::S_OK)
                hr = m_evento->Update();
            if (hr != sql::S_OK)
                m_evento->Undo();
        });
        return hr;
    }

private:
    QString m_connection;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<CTabAux_EventoAccessor> m_evento;
};

class FormsSharedDatabase : public FormsTest {
protected:
    QVariant evento(const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM TabAux_Evento WHERE Id = ?").arg(QLatin1String(column)), {m_evento});
    }
    // Types into a field of the event page as the user does: everything selected, then the keys.
    void type(int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(form->paginaEvento().control(id));
        ASSERT_TRUE(edit);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        typeText(edit, text);
    }
    QString shownIn(int id) { return qobject_cast<QLineEdit*>(form->paginaEvento().control(id))->text(); }
    // A column of the event row as stored, in hexadecimal (a text that is not UTF-8 shows its bytes).
    QString hexOf(const char* column)
    {
        return value(QStringLiteral("SELECT hex(%1) FROM TabAux_Evento WHERE Id = ?").arg(QLatin1String(column)), {m_evento})
            .toString();
    }
    // Adds three apartments and opens the first on its event page.
    void openFirst()
    {
        addThree();
        m_evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
        open(m_ids[0]);
        QApplication::setActiveWindow(form.get());
        tab(1);
    }

    qint64 m_evento = 0;
};

TEST_F(FormsSharedDatabase, ASaveWritesWhatItsUserChangedAndStopsAtWhatTheOtherCopyChanged)
{
    addThree();
    m_evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    OtherCopy b(m_connection);
    b.read(m_evento);
    open(m_ids[0]); // copy A
    QApplication::setActiveWindow(form.get());
    tab(1);

    // A saves a price.
    type(4438, QStringLiteral("150000"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(evento("Preco_total").toDouble(), 150000.0);
    // B, still showing the old price, saves the informant's name: it goes in.
    EXPECT_EQ(b.save(2, QStringLiteral("Informante de B")), sql::S_OK);
    EXPECT_EQ(evento("Nome_Informante").toString(), QStringLiteral("Informante de B"));
    // B saves another price over the one A saved since B read it: refused, A's price stays.
    EXPECT_EQ(b.save(7, 170000.0), sql::DB_E_CONCURRENCYVIOLATION);
    EXPECT_EQ(evento("Preco_total").toDouble(), 150000.0);
    // A saves the price and the contact: B's informant is not put back to A's old text.
    type(4438, QStringLiteral("160000"));
    type(4516, QStringLiteral("Contato de A"));
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(evento("Preco_total").toDouble(), 160000.0);
    EXPECT_EQ(evento("Contato_Informante").toString(), QStringLiteral("Contato de A"));
    EXPECT_EQ(evento("Nome_Informante").toString(), QStringLiteral("Informante de B"));

    // B reads the record again and changes the contact; A, still showing its own contact,
    // changes it too: the save stops, says which field, and A keeps the text.
    b.read(m_evento);
    EXPECT_EQ(b.save(3, QStringLiteral("Contato de B")), sql::S_OK);
    type(4516, QStringLiteral("Contato novo de A"));
    boxes->answer(fw::IDNO);
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    const fw::MessageBoxCall told = boxes->calls()[0];
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("Outro usuário ou programa alterou este registro"))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("\"Contato\""))) << told.text.toStdString();
    EXPECT_FALSE(told.text.contains(QStringLiteral("\"Nome do Informante\"")));
    EXPECT_EQ(told.buttons(), unsigned(fw::MB_YESNO));
    EXPECT_EQ(evento("Contato_Informante").toString(), QStringLiteral("Contato de B"));
    EXPECT_EQ(evento("Preco_total").toDouble(), 160000.0);
    EXPECT_EQ(shownIn(4516), QStringLiteral("Contato novo de A"));
    EXPECT_TRUE(form->IsRecordChanged());
    // Told, A saves again: now its text goes in.
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(evento("Contato_Informante").toString(), QStringLiteral("Contato novo de A"));
    EXPECT_EQ(evento("Nome_Informante").toString(), QStringLiteral("Informante de B"));

    // Or A reloads: the form shows what B saved, and nothing of it is lost.
    b.read(m_evento);
    EXPECT_EQ(b.save(2, QStringLiteral("Outro informante de B")), sql::S_OK);
    type(4535, QStringLiteral("Informante de A"));
    boxes->answer(fw::IDYES);
    EXPECT_FALSE(form->OnSalvarRegistro());
    EXPECT_EQ(evento("Nome_Informante").toString(), QStringLiteral("Outro informante de B"));
    EXPECT_EQ(shownIn(4535), QStringLiteral("Outro informante de B"));
    EXPECT_EQ(shownIn(4516), QStringLiteral("Contato novo de A"));
    EXPECT_FALSE(form->IsRecordChanged());
}

// A record changed by the other copy in a row A left alone is saved without a word, and what the
// other copy wrote stays: the move to the next record saves A's own change only.
TEST_F(FormsSharedDatabase, AMoveSavesOnlyWhatItsUserChanged)
{
    addThree();
    m_evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    tab(1);
    OtherCopy b(m_connection);
    b.read(m_evento);
    EXPECT_EQ(b.save(2, QStringLiteral("Informante de B")), sql::S_OK);
    EXPECT_EQ(b.save(7, 99.5), sql::S_OK);
    type(4516, QStringLiteral("Contato de A"));
    boxes->clear();
    form->OnProximoRegistro();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    EXPECT_EQ(evento("Contato_Informante").toString(), QStringLiteral("Contato de A"));
    EXPECT_EQ(evento("Nome_Informante").toString(), QStringLiteral("Informante de B"));
    EXPECT_EQ(evento("Preco_total").toDouble(), 99.5);
}

// What another program wrote that this user cannot see is no reason to refuse: a text whose bytes
// are not UTF-8 is saved over (and kept where the user left it), a date rewritten in another form
// and the very value this user types do not stop the save.
TEST_F(FormsSharedDatabase, WhatTheUserCannotSeeNeverStopsASave)
{
    addThree();
    m_evento = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    OtherProgram other(m_path);
    other.exec(QStringLiteral("UPDATE TabAux_Evento SET Nome_Informante = CAST(X'4AE9' AS TEXT), "
                              "Contato_Informante = CAST(X'4AE8' AS TEXT) WHERE Id = %1")
                   .arg(m_evento));
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    tab(1);
    type(4535, QStringLiteral("José"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(evento("Nome_Informante").toString(), QStringLiteral("José"));
    EXPECT_EQ(hexOf("Contato_Informante"), QStringLiteral("4AE8"));

    // The other program rewrites the date as the same instant and types the contact this user types.
    other.exec(QStringLiteral("UPDATE TabAux_Evento SET Data_Evento = replace(Data_Evento, ' ', 'T'), "
                              "Contato_Informante = 'Contato igual' WHERE Id = %1")
                   .arg(m_evento));
    type(4516, QStringLiteral("Contato igual"));
    type(4438, QStringLiteral("123456"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(evento("Preco_total").toDouble(), 123456.0);
    EXPECT_EQ(evento("Contato_Informante").toString(), QStringLiteral("Contato igual"));
}

// Another user's long write holds the file: the save waits a moment, says so in Portuguese and
// keeps the user's edits; the same save then goes through. A move with nothing to save does not
// wait, and a deletion that meets the write deletes nothing.
TEST_F(FormsSharedDatabase, ABusyDatabaseIsToldAndTheSameSaveThenGoesThrough)
{
    sql::setBusyTimeout(20);
    openFirst();
    OtherProgram other(m_path);
    other.lock();
    type(4438, QStringLiteral("150000"));
    boxes->clear();
    EXPECT_FALSE(form->OnSalvarRegistro());
    const QString arquivo = QFileInfo(m_path).canonicalFilePath();
    ASSERT_EQ(boxTexts(), QStringList{sql::busyText(sql::WriteAction::Save, arquivo)});
    EXPECT_TRUE(boxTexts()[0].contains(arquivo)) << boxTexts()[0].toStdString();
    EXPECT_EQ(boxes->calls()[0].buttons(), unsigned(fw::MB_OK));
    EXPECT_TRUE(form->IsRecordChanged());
    EXPECT_EQ(evento("Preco_total").toDouble(), 100000.0);
    other.unlock();
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(evento("Preco_total").toDouble(), 150000.0);

    other.lock();
    form->OnProximoRegistro();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    EXPECT_EQ(boxTexts().last(), sql::busyText(sql::WriteAction::Delete, arquivo));
    other.unlock();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[1]}).toInt(), 1);
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[1]}).toInt(), 0);

    // A reader that stays in its read keeps the commit out: told as a reader, not as a writer.
    other.exec(QStringLiteral("BEGIN"));
    other.value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos"));
    type(4438, QStringLiteral("175000"));
    boxes->clear();
    EXPECT_FALSE(form->OnSalvarRegistro());
    EXPECT_EQ(boxTexts(), QStringList{sql::busyText(sql::WriteAction::Save, arquivo, sql::Error::LockHolder::Readers)});
    other.exec(QStringLiteral("COMMIT"));
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    sql::setBusyTimeout(3000);
}

// Another program holds the whole file, reads too: each move of the form and each page shown for
// the first time is told once, with the reason; the form stays on its record, and once the file
// is free the same moves and the page's lists work.
TEST_F(FormsSharedDatabase, AReadTheDatabaseRefusesIsToldOnceAndTheFormStaysOnItsRecord)
{
    sql::setBusyTimeout(20);
    openFirst();
    const int paginas = form->sheet()->GetPageCount();
    // A page not shown yet, with lists of its own.
    int pagina = -1;
    for (int i = 2; i < paginas && pagina < 0; ++i)
        if (!form->sheet()->GetPage(i)->isVisible())
            pagina = i;
    ASSERT_GE(pagina, 0);
    OtherProgram other(m_path);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString recusa = QStringLiteral("Não foi possível ler o banco de dados: outro usuário ou programa está gravando "
                                          "no banco de dados \"%1\"")
                               .arg(QFileInfo(m_path).canonicalFilePath());
    const std::pair<const char*, void (forms::CRecordForm::*)()> moves[] = {
        {"Próximo", &forms::CRecordForm::OnProximoRegistro},
        {"Último", &forms::CRecordForm::OnUltimoRegistro},
        {"Primeiro", &forms::CRecordForm::OnPrimeiroRegistro},
        {"Anterior", &forms::CRecordForm::OnRegistroAnterior},
    };
    for (const auto& [nome, mover] : moves) {
        SCOPED_TRACE(nome);
        boxes->clear();
        (form.get()->*mover)();
        ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(u'|').toStdString();
        EXPECT_TRUE(boxTexts()[0].startsWith(recusa)) << boxTexts()[0].toStdString();
        EXPECT_EQ(shown(), QString::number(m_ids[0]));
    }
    boxes->clear();
    forms::CTablePage* page = tab(pagina);
    EXPECT_EQ(boxTexts().size(), 1) << boxTexts().join(u'|').toStdString();
    other.exec(QStringLiteral("COMMIT"));

    boxes->clear();
    form->OnProximoRegistro();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(shown(), QString::number(m_ids[1]));
    const QList<CDataComboBox*> listas = page->findChildren<CDataComboBox*>();
    EXPECT_TRUE(std::any_of(listas.begin(), listas.end(), [](CDataComboBox* l) { return l->count() > 0; }))
        << "the page's lists stayed empty";
    sql::setBusyTimeout(3000);
}

// The valuation-report row, edited in its own form, names its fields as that form shows them; the
// user who keeps their text sees it saved at the next save.
TEST_F(FormsSharedDatabase, AConflictInTheValuationReportNamesItsField)
{
    RegisterLaudoForm();
    openFirst();
    const qint64 laudo = value(QStringLiteral("SELECT Id_Laudo FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    OtherProgram other(m_path);
    other.exec(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Solicitante = 'Banco B' WHERE Id = %1").arg(laudo));
    withReportForm([&](CFrmUP& report) {
        auto* solicitante = qobject_cast<QLineEdit*>(report.page(0)->control(4557));
        ASSERT_TRUE(solicitante);
        report.sheet()->SetActivePage(0);
        solicitante->setFocus(Qt::MouseFocusReason);
        solicitante->selectAll();
        typeText(solicitante, QStringLiteral("Banco A"));
    });
    boxes->clear();
    boxes->answer(fw::IDNO);
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    const QString told = boxes->calls()[0].text;
    EXPECT_TRUE(told.startsWith(sql::changedText(QStringLiteral("\"Solicitante\"")))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("TabAux"))) << told.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Solicitante FROM TabAux_Laudo_Avaliacao WHERE Id = ?"), {laudo}).toString(),
              QStringLiteral("Banco B"));
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT Solicitante FROM TabAux_Laudo_Avaliacao WHERE Id = ?"), {laudo}).toString(),
              QStringLiteral("Banco A"));
}

// A row another program renumbered is not said to be deleted, and the record still saves; a
// deletion refuses to throw away a change it did not show, and goes once the record was read again.
TEST_F(FormsSharedDatabase, ARenumberedRowAndAChangedRecordToDelete)
{
    openFirst();
    OtherProgram other(m_path);
    other.exec(QStringLiteral("UPDATE TabAux_Evento SET Id = 900 WHERE Id = %1").arg(m_evento));
    type(4438, QStringLiteral("150000"));
    boxes->clear();
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    const QString told = boxes->calls()[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("código %1: outro usuário ou programa o excluiu ou mudou o seu código").arg(m_evento)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Um registro com os mesmos dados está agora com o código 900")));
    // The record shows what is stored now: its event row is missing, and a save gives it one.
    type(4438, QStringLiteral("160000"));
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    const qint64 novo = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toLongLong();
    EXPECT_NE(novo, 900);
    EXPECT_EQ(value(QStringLiteral("SELECT Preco_total FROM TabAux_Evento WHERE Id = ?"), {novo}).toDouble(), 160000.0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TabAux_Evento WHERE Id = 900")).toInt(), 1);

    form->OnProximoRegistro();
    const qint64 evento2 = value(QStringLiteral("SELECT Id_Evento FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[1]}).toLongLong();
    other.exec(QStringLiteral("UPDATE TabAux_Evento SET Nome_Informante = 'Outro' WHERE Id = %1").arg(evento2));
    boxes->clear();
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    ASSERT_EQ(boxes->calls().size(), 2u);
    EXPECT_EQ(boxes->calls()[1].text,
              sql::changedText(QStringLiteral("\"Nome do Informante\""), sql::WriteAction::Delete));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[1]}).toInt(), 1);
    EXPECT_EQ(shownIn(4535), QStringLiteral("Outro"));
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[1]}).toInt(), 0);
}

} // namespace

// A record another program renumbered: the refused save names its new code, the form then shows
// it there, and the same edit saved again goes into it.
TEST_F(FormsSharedDatabase, ARecordRenumberedByAnotherIsShownUnderItsNewCode)
{
    openFirst();
    QLineEdit* quartos = nullptr;
    for (int i = 0; i < form->sheet()->GetPageCount() && !quartos; ++i) {
        forms::CTablePage* page = tab(i);
        if (page->m_pRecord != &form->imovel())
            continue;
        for (const forms::FieldDef& f : page->definition().fields)
            if (f.ordinal == 30) // Qtd_Quartos_Un
                quartos = qobject_cast<QLineEdit*>(page->control(f.id));
    }
    ASSERT_TRUE(quartos);
    OtherProgram other(m_path);
    other.exec(QStringLiteral("UPDATE TAB_Apartamentos SET Id = 900 WHERE Id = %1").arg(m_ids[0]));
    const auto typeQuartos = [&] {
        quartos->setFocus(Qt::MouseFocusReason);
        quartos->selectAll();
        typeText(quartos, QStringLiteral("7"));
    };
    typeQuartos();
    boxes->clear();
    EXPECT_FALSE(form->OnSalvarRegistro());
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("Um registro com os mesmos dados está agora com o código 900")))
        << boxes->calls()[0].text.toStdString();
    EXPECT_EQ(form->imovel().CurrentRowId(), 900);
    EXPECT_EQ(shown(), QStringLiteral("900"));
    typeQuartos();
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT Qtd_Quartos_Un FROM TAB_Apartamentos WHERE Id = 900")).toInt(), 7);
}

// A record another program deleted, with its linked rows or only its own row: a save or a copy of
// it is refused once, then the form ends, as when it opens on a deleted record. No other record
// is shown, written or copied in its place, and no linked row is written.
TEST_F(FormsSharedDatabase, ASaveOrACopyOfADeletedRecordEndsTheFormAndTouchesNoOther)
{
    struct Case {
        const char* command;
        bool onlyItsOwnRow;
    };
    // "untouched" saves with nothing typed: nothing to write, and still the record is told gone.
    for (const Case c : {Case{"save", false}, Case{"save", true}, Case{"untouched", false}, Case{"untouched", true},
                         Case{"duplicate", false}, Case{"duplicate", true}}) {
        SCOPED_TRACE(std::string(c.command) + (c.onlyItsOwnRow ? " (own row deleted)" : " (all rows deleted)"));
        openFirst();
        const qint32 id = m_ids[0];
        const std::vector<QVariantList> others[2] = {snapshot(m_ids[1]), snapshot(m_ids[2])};
        const QVariant precoAntes = evento("Preco_total");
        QStringList deletes;
        if (!c.onlyItsOwnRow)
            for (int t = 0; t < 5; ++t)
                deletes << QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(QLatin1String(kTables[t])).arg(linkOf(t, id));
        deletes << QStringLiteral("DELETE FROM TAB_Apartamentos WHERE Id = %1").arg(id);
        const int rowsOf[2] = {value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos")).toInt(),
                               value(QStringLiteral("SELECT count(*) FROM TabAux_Evento")).toInt()};
        {
            OtherProgram other(m_path);
            other.exec(deletes.join(u';'));
        }
        boxes->clear();
        if (QStringLiteral("save") == QLatin1String(c.command)) {
            type(4438, QStringLiteral("150000"));
            EXPECT_FALSE(form->OnSalvarRegistro());
        } else if (QStringLiteral("untouched") == QLatin1String(c.command)) {
            EXPECT_FALSE(form->OnSalvarRegistro());
        } else {
            boxes->answer(fw::IDYES);
            form->OnDuplicarRegistro();
        }
        const QStringList told = boxTexts();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.back().startsWith(QStringLiteral("Este registro não está mais no banco de dados com o código ")))
            << told.back().toStdString();
        EXPECT_EQ(told.filter(QStringLiteral("não está mais no banco de dados")).size(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(form->result(), fw::IDCANCEL);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(shown(), QString::number(id));
        EXPECT_EQ(snapshot(m_ids[1]), others[0]);
        EXPECT_EQ(snapshot(m_ids[2]), others[1]);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TAB_Apartamentos")).toInt(), rowsOf[0] - 1);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM TabAux_Evento")).toInt(), rowsOf[1] - (c.onlyItsOwnRow ? 0 : 1));
        if (c.onlyItsOwnRow)
            EXPECT_EQ(evento("Preco_total"), precoAntes);
        form.reset();
        conn.execute(QStringLiteral("DELETE FROM TAB_Apartamentos"));
    }
}

// A street typed anew is added to its list as the record is saved: a busy database stops the
// whole save with the busy text, the typed street stays for the next save, which adds and links it.
TEST_F(FormsSharedDatabase, AStreetTypedAnewWaitsForABusyDatabaseLikeTheRest)
{
    sql::setBusyTimeout(20);
    addThree();
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    const int ruas = value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Logradouro")).toInt();
    const QVariant antes = value(QStringLiteral("SELECT Logradouro_Nome FROM TabAux_Endereco WHERE Id = "
                                                "(SELECT Id_Endereco FROM TAB_Apartamentos WHERE Id = ?)"),
                                 {m_ids[0]});
    QLineEdit* rua = form->paginaEndereco().list(4001)->lineEdit();
    rua->selectAll();
    QTest::keyClick(rua, Qt::Key_Delete);
    typeText(rua, QStringLiteral("rua nova"));
    OtherProgram other(m_path);
    other.lock();
    boxes->clear();
    EXPECT_FALSE(form->OnSalvarRegistro());
    EXPECT_EQ(boxTexts(), QStringList{sql::busyText(sql::WriteAction::Save, QFileInfo(m_path).canonicalFilePath())});
    EXPECT_EQ(rua->text(), QStringLiteral("rua nova"));
    EXPECT_TRUE(form->IsRecordChanged());
    other.unlock();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Logradouro")).toInt(), ruas);
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty());
    const QVariant nova = value(QStringLiteral("SELECT Id FROM TabAux_Logradouro WHERE Logradouro = 'RUA NOVA'"));
    ASSERT_TRUE(nova.isValid());
    EXPECT_NE(nova, antes);
    EXPECT_EQ(value(QStringLiteral("SELECT Logradouro_Nome FROM TabAux_Endereco WHERE Id = "
                                   "(SELECT Id_Endereco FROM TAB_Apartamentos WHERE Id = ?)"),
                    {m_ids[0]})
                  .toInt(),
              nova.toInt());
    sql::setBusyTimeout(3000);
}
