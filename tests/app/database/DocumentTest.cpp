// The property-database document: opening and connecting, the lookup lists, saving refused.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "framework/Dialog.h"
#include "platform/database/Recordset.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>

using namespace dbtest;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

using ShellDocument = DatabaseTest;

// Whatever path the framework passes, the document connects to the configured database, loads
// every lookup list and shows no box; the window title is the path's name.
TEST_F(ShellDocument, OpensTheConfiguredDatabaseWithItsLookupLists)
{
    auto* doc = qobject_cast<CQuoralDoc*>(app->m_pDocTemplate->OpenDocumentFile(dir.filePath(QStringLiteral("outro.xyz")),
                                                                               false, true));
    settle();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
    ASSERT_TRUE(doc->m_pConnection && doc->m_pConnection->isOpen());
    EXPECT_EQ(QFileInfo(doc->m_pConnection->path()).canonicalFilePath(), QFileInfo(dbPath).canonicalFilePath());
    EXPECT_TRUE(doc->m_strConnection.endsWith(QStringLiteral(";Uid=Admin;Pwd=;")));
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("outro.xyz"));
    EXPECT_EQ(CQuoralDoc::listasAuxiliares().size(), 36u);
    for (const auto& lista : CQuoralDoc::listasAuxiliares()) {
        const auto& rs = doc->*lista.member;
        ASSERT_TRUE(rs) << lista.sql;
        EXPECT_EQ(rs->State(), sql::adStateOpen) << lista.sql;
    }
    // The two lists of the building position are separate recordsets.
    EXPECT_NE(doc->m_pRsPosicaoEdificacao.get(), doc->m_pRsPosicaoEdificacao2.get());
    EXPECT_EQ(doc->m_nTpImovel, -1);
    EXPECT_EQ(doc->m_nIdEmpresa, 1);
    EXPECT_EQ(doc->m_strRazaoSocial, QStringLiteral("Avalia Engenharia Ltda"));

    // A second window connects with an empty user and does not upgrade.
    auto* novo = qobject_cast<CQuoralDoc*>(app->m_pDocTemplate->OpenDocumentFile(QString(), false, true));
    settle();
    ASSERT_NE(novo, nullptr);
    EXPECT_TRUE(novo->m_strConnection.endsWith(QStringLiteral(";Uid=;Pwd=;")));
    EXPECT_TRUE(novo->m_pConnection->isOpen());
}

// The database document is never saved: both save commands are disabled wherever the focus
// is, and a save asked of the document directly writes nothing.
TEST_F(ShellDocument, SaveIsRefusedAndLeavesTheFileUnchanged)
{
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = digest(dbPath);
    const QDateTime modified = QFileInfo(dbPath).lastModified();

    EXPECT_FALSE(habilitado(fw::ID_FILE_SAVE));
    EXPECT_FALSE(habilitado(fw::ID_FILE_SAVE_AS));
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    EXPECT_FALSE(habilitado(fw::ID_FILE_SAVE));
    EXPECT_FALSE(habilitado(fw::ID_FILE_SAVE_AS));
    EXPECT_FALSE(doc->OnCmdMsg(fw::ID_FILE_SAVE, fw::CmdPhase::Probe, nullptr));

    doc->SetModifiedFlag(true);
    EXPECT_FALSE(doc->OnSaveDocument(dbPath));
    EXPECT_FALSE(doc->DoSave(dbPath));
    conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_EQ(digest(dbPath), before);
    EXPECT_EQ(QFileInfo(dbPath).lastModified(), modified);
}

// Without the database file the window still opens, with the connection's failure shown and an
// empty list.
TEST_F(ShellDocument, MissingDatabaseShowsTheFailureAndStillOpens)
{
    app->m_strDBPath = dir.filePath(QStringLiteral("Dados/NaoExiste.db"));
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().icon(), fw::MB_ICONSTOP);
    EXPECT_FALSE(doc->m_pConnection->isOpen());
    EXPECT_FALSE(QFileInfo::exists(app->m_strDBPath));
    selecionar(doc, 1);
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 0);
}

// Lookup lists load each on its own: two missing tables are named in one box, every other list
// opens, and the company check still runs.
TEST_F(ShellDocument, MissingLookupTablesAreNamedInOneBox)
{
    conn.execute(QStringLiteral("DROP TABLE TabAux_Situacao"));
    conn.execute(QStringLiteral("DROP TABLE TabAux_Cota_Greide"));
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString text = boxes.calls().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("TabAux_Situacao"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TabAux_Cota_Greide"))) << text.toStdString();
    EXPECT_NE(doc->m_pRsSituacao->State(), sql::adStateOpen);
    EXPECT_NE(doc->m_pRsCotaGreide->State(), sql::adStateOpen);
    EXPECT_EQ(doc->m_pRsMetodologia->State(), sql::adStateOpen);
    EXPECT_EQ(doc->m_pRsPosicaoEdificacao->State(), sql::adStateOpen);
    EXPECT_EQ(doc->m_nIdEmpresa, 1);
    // The filter's choices come from the lists that did open.
    EXPECT_GT(doc->GetChildFrame()->m_pItemUF->GetConstraintCount(), 1);
}

namespace {

// How many descriptors of this process are open on the file.
int abertos(const QString& file)
{
    const QString alvo = QFileInfo(file).canonicalFilePath();
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget() == alvo ? 1 : 0;
    return n;
}

} // namespace

// "Concectar a Banco de Dados" to another folder and back: one database window at a time, and the
// file of the database left is closed in the process.
TEST_F(ShellDocument, SwitchingTheDatabaseClosesTheOneLeft)
{
    const QString outra = dir.filePath(QStringLiteral("Outra/QuoralBR.db"));
    QDir().mkpath(QFileInfo(outra).path());
    ASSERT_TRUE(QFile::copy(dbPath, outra));
    QFile::setPermissions(outra, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_NE(abrir(), nullptr);
    const auto trocar = [&](const QString& banco) {
        fw::ModalDialogHook hook([&](QDialog* d) {
            // Each database with the photo folder beside it: a folder that served the other one
            // would be asked about.
            d->findChild<QLineEdit*>(QStringLiteral("1365"))->setText(QFileInfo(banco).path());
            d->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(QFileInfo(banco).path() + QStringLiteral("/Fotos"));
            static_cast<fw::Dialog*>(d)->SendCommand(fw::IDOK);
        });
        std::vector<CQuoralDoc*> bancos;
        for (fw::Document* d : app->documents())
            if (auto* q = qobject_cast<CQuoralDoc*>(d))
                bancos.push_back(q);
        ASSERT_EQ(bancos.size(), 1u);
        bancos.front()->GetChildFrame()->SendCommand(dbid::ID_CONECTAR_BANCO_DADOS);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(hook.count(), 1);
    };
    const auto janelas = [&] {
        int n = 0;
        for (fw::Document* d : app->documents())
            n += qobject_cast<CQuoralDoc*>(d) ? int(d->frames().size()) : 0;
        return n;
    };

    trocar(outra);
    EXPECT_EQ(app->m_strDBPath, outra);
    EXPECT_EQ(janelas(), 1);
    EXPECT_EQ(abertos(outra), 1);

    trocar(dbPath);
    EXPECT_EQ(janelas(), 1);
    EXPECT_EQ(main->findChild<QMdiArea*>()->subWindowList().size(), 1);
    EXPECT_EQ(abertos(outra), 0);
    CQuoralDoc* doc = nullptr;
    for (fw::Document* d : app->documents())
        if (auto* q = qobject_cast<CQuoralDoc*>(d))
            doc = q;
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(QFileInfo(doc->m_pConnection->path()).canonicalFilePath(), QFileInfo(dbPath).canonicalFilePath());
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text;
}
