// The dispatcher: which form each code opens, on which record, with which connection string.
#include "FormsFixture.h"

#include "forms/Openers.h"

#include "app/ShellWindows.h"

#include <QApplication>

using namespace formstest;

namespace {

class FormsDispatcher : public FormsTest {};

TEST_F(FormsDispatcher, OpensTheFormOfEachCode)
{
    addThree();
    struct Case {
        int code;
        qint32 id;
        const char* caption;
        int tipo;
    };
    const Case cases[] = {
        {1, 2, "Apartamentos", 1},
        {5, 0, "Salas / Andar Corrido", 5},
        {8, 0, "Garagens", 8},
        {9, 0, "Armazéns / Galpões", 9},
        {0, 2, "Apartamentos", 1},   // outside 1..10: apartments
        {11, 2, "Apartamentos", 1},
        {2, 0, "Casas", 2},
        {3, 0, "Lotes", 3},
        {4, 0, "Lojas", 4},
        {6, 0, "Glebas", 6},
        {7, 0, "Imóveis / Propriedades Rurais", 7},
        {10, 0, "Casas antigas / Sítios Históricos", 10},
    };
    for (const Case& c : cases) {
        boxes->clear();
        QString caption, connection, shownId;
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* f = qobject_cast<forms::CRecordForm*>(d);
            ASSERT_TRUE(f);
            caption = f->windowTitle();
            connection = f->m_strConnection;
            shownId = static_cast<QLineEdit*>(f->GetDlgItem(4528))->text();
            f->OnFechar();
        });
        int id = c.id ? m_ids[c.id - 1] : 0;
        EXPECT_EQ(AbrirFormularioImovel(c.code, m_path, m_fotos, &id, 0), 1) << c.code;
        EXPECT_EQ(hook.count(), 1) << c.code;
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.code;
        EXPECT_EQ(g_TipoImovelAtual, c.tipo) << c.code;
        EXPECT_EQ(connection, QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;"));
        if (c.id) {
            EXPECT_EQ(shownId, QString::number(m_ids[c.id - 1])) << c.code;
            EXPECT_TRUE(boxes->calls().empty()) << c.code;
        } else {
            // No row selected: a new record, already inserted.
            EXPECT_EQ(boxes->calls().size(), 1u) << c.code;
            EXPECT_EQ(shownId, QString::number(g_IdRegistroAtual)) << c.code;
        }
    }
}

// Each form opens at the size it keeps: what it measures as it opens (its lists, filled from the
// database) has made it as large as it gets before the window manager places it. A window that
// its layout makes larger just after it was placed is put back by the toolkit where it stood
// before (a form with its title bar above the screen). At the usual font and a larger one.
TEST_F(FormsDispatcher, EachFormOpensAtTheSizeItKeeps)
{
    addThree();
    conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Bairro) VALUES (?)"),
                 {QStringLiteral("Jardim das Palmeiras do Alto da Boa Vista Norte, segunda gleba")});
    // The size each form has as it is mapped: Qt tells its parent that it showed once mapped.
    struct Shown : QObject {
        QSize size;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::ShowToParent && qobject_cast<forms::CRecordForm*>(o))
                size = static_cast<QWidget*>(o)->size();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    const QFont usual = QApplication::font();
    for (const int points : {0, 4}) {
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() + points);
        QApplication::setFont(font);
        for (int code = 1; code <= 10; ++code) {
            SCOPED_TRACE(QStringLiteral("type %1, font +%2").arg(code).arg(points).toStdString());
            shown.size = QSize();
            QSize settled;
            fw::ModalDialogHook hook([&](QDialog* d) {
                for (int i = 0; i < 6; ++i)
                    QCoreApplication::processEvents();
                settled = d->size();
                static_cast<forms::CRecordForm*>(d)->OnFechar();
            });
            int id = code == 1 ? m_ids[0] : 0;
            AbrirFormularioImovel(code, m_path, m_fotos, &id, 0);
            ASSERT_EQ(hook.count(), 1);
            EXPECT_TRUE(shown.size.isValid());
            EXPECT_EQ(settled, shown.size) << "grew after it was mapped";
        }
    }
    QApplication::setFont(usual);
    qApp->removeEventFilter(&shown);
}

TEST_F(FormsDispatcher, ARelativePathReachesTheFormAsAFullPathAndTheEntryIsRegistered)
{
    addThree();
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QString connection, dbPath;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* f = qobject_cast<forms::CRecordForm*>(d);
        connection = f->m_strConnection;
        dbPath = f->m_strDBPath;
        f->reject();
    });
    RegisterFormWindows();
    auto abrir = shell::windows().Find(shell::AbrirFormularioImovel);
    ASSERT_TRUE(abrir);
    int id = m_ids[0];
    abrir(1, QStringLiteral("QuoralBR.db"), m_fotos, &id, 0);
    QDir::setCurrent(before);
    EXPECT_EQ(dbPath, QFileInfo(m_path).absoluteFilePath());
    EXPECT_TRUE(connection.contains(QStringLiteral("Dbq=") + QFileInfo(m_path).absoluteFilePath() + QStringLiteral(";")));
    EXPECT_EQ(hook.count(), 1);
    shell::windows().Unregister(shell::AbrirFormularioImovel);
}

} // namespace
