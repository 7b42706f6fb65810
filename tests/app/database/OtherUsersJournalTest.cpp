// The database window of one user while another user's save, killed half-way in a folder everyone
// writes, leaves its journal beside the database. Each user is a process of his own.
#include "support/SharedDatabase.h"

#include "QuoralDoc.h"

#include "framework/MessageBox.h"
#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString connectionString(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;");
}

// A copy of the program's database window: "open <path>" connects and loads the lookup lists;
// "check" runs the company check, which reads the professionals again. Each answers the boxes the
// user saw, their lines joined by "|" (empty for none).
QUORAL_CHILD_ROLE(janela, channel)
{
    fw::MessageBoxResponder boxes;
    CQuoralDoc doc;
    while (const auto line = channel.next()) {
        boxes.clear();
        if (line->rfind("open\t", 0) == 0) {
            if (doc.ConectarBancoDados(connectionString(QString::fromStdString(line->substr(5)))))
                doc.CarregarTabelasAuxiliares();
        } else if (*line == "check") {
            doc.VerificarCadastroEmpresa();
        }
        QStringList texts;
        for (const fw::MessageBoxCall& call : boxes.calls())
            texts << call.text;
        channel.answer(texts.join(u'|').replace(u'\n', u'|').toStdString());
    }
}

// The owner reads the list of professionals while the journal is there: he is told which file,
// whose, and that he may not remove it, never the library's "disk I/O error"; once its owner has
// opened the database, the same window reads again.
TEST(OtherUsersJournal, TheDatabaseWindowNamesTheJournalItsReadMeets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path));
    {
        sql::Connection conn;
        conn.Open(path);
        conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Razao_Social, CREA) VALUES ('1', 'Avalia', 'C')"));
        for (int categoria : {1, 2})
            conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id_CNPJ, Nome, Categoria) VALUES (1, 'P', ?)"),
                         {categoria});
    }
    const QByteArray file = QFile::encodeName(path);
    ASSERT_EQ(::chown(file.constData(), ChildProcess::kAnotherUser, ChildProcess::kAnotherUser), 0);
    ASSERT_EQ(::chmod(file.constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);

    ChildProcess owner("janela", ChildProcess::kAnotherUser);
    if (!owner.skipReason().empty())
        GTEST_SKIP() << owner.skipReason();
    ASSERT_EQ(owner.ask("open\t" + path.toStdString()), "");
    ASSERT_EQ(owner.ask("check"), "");
    ASSERT_EQ(saveKilledHalfWay(path,
                                "UPDATE TabAux_Profissionais SET Nome = hex(randomblob(3000)); "
                                "CREATE TABLE Z AS SELECT hex(randomblob(3000)) AS x FROM TabAux_UF;",
                                ChildProcess::kNobody),
              "");
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_EQ(QFileInfo(journal).ownerId(), ChildProcess::kNobody);

    const std::string seen = owner.ask("check");
    const std::string why = QStringLiteral("Não foi possível ler o banco de dados: o arquivo "
                                           "\"%1\", deixado ao lado do banco de dados pelo usuário \"%2\" numa gravação "
                                           "interrompida, não pode ser apagado por este usuário; o usuário \"%2\" pode "
                                           "desfazer essa gravação abrindo o banco de dados no Quoral")
                                .arg(journal, QFileInfo(journal).owner())
                                .toStdString();
    EXPECT_EQ(seen.rfind(why, 0), 0u) << seen;
    EXPECT_EQ(seen.find("disk I/O error"), std::string::npos) << seen;

    {
        ChildProcess journalsOwner("programa", ChildProcess::kNobody);
        ASSERT_EQ(journalsOwner.ask("open\t" + path.toStdString()), "ok");
        EXPECT_EQ(journalsOwner.ask("value\tSELECT count(*) FROM TabAux_Profissionais WHERE Nome = 'P'"), "2");
    }
    EXPECT_EQ(filesBeside(path), "");
    EXPECT_EQ(owner.ask("check"), "");
}

} // namespace
