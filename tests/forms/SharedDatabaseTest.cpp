// Two copies of the program on one database file, the same apartment open in both: a save writes
// only the fields its user changed, and a field the other copy changed since it was read stops
// the save with a message; nothing either user saved is put back. The other copy runs on a thread
// of its own, so it has a connection of its own to the file, as another program has.
#include "FormsFixture.h"

#include "widgets/NumberEdit.h"

#include <QThread>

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

} // namespace
