#include "Fixture.h"

#include "framework/Archive.h"
#include "framework/DataExchange.h"
#include "framework/FileDialog.h"
#include "framework/FormView.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "framework/RecentFileList.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>

using namespace fwtest;

namespace {

// A document whose contents are the file's bytes.
class TextDoc : public fw::Document {
public:
    QByteArray text;
    bool failMidway = false;
    void Serialize(fw::Archive& ar) override
    {
        if (ar.IsLoading()) {
            text = ar.Read(ar.GetLength());
            return;
        }
        ar.Write(text.left(text.size() / 2));
        if (failMidway)
            throw fw::ArchiveError{QStringLiteral("disco cheio")};
        ar.Write(text.mid(text.size() / 2));
    }
};

class DocumentTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        first = addTemplate(QStringLiteral("Banco\n\nQuoral\n\n\n"));
        sheets = addTemplate(QStringLiteral("\nExcel\nExcel\nPlanilha (*.xls)\n.xls;.xlsx\n"));
        app->LoadStdProfileSettings(4);
    }
    fw::DocTemplate* first = nullptr;
    fw::DocTemplate* sheets = nullptr;
};

} // namespace

// The template whose extension matches opens the file (case ignored), any other file goes to
// the first template, and an open path only activates its document.
TEST_F(DocumentTest, TemplateByExtensionAndOpenPathActivates)
{
    struct Case {
        const char* name;
        bool sheet;
    };
    for (const Case& c : {Case{"a.xls", true}, Case{"B.XLSX", true}, Case{"c.mdb", false}, Case{"xls", false}}) {
        fw::Document* doc = app->OpenDocumentFile(file(QString::fromLatin1(c.name)));
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(doc->GetDocTemplate(), c.sheet ? sheets : first) << c.name;
        EXPECT_EQ(doc->GetTitle(), QString::fromLatin1(c.name));
    }
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 4);

    const QString path = dir.filePath(QStringLiteral("a.xls"));
    fw::Document* a = sheets->documents().front();
    EXPECT_NE(main->MDIGetActive(), a->frames().front());
    // Another spelling of the same file.
    fw::Document* again = app->OpenDocumentFile(dir.path() + QStringLiteral("/./sub/../a.xls"));
    EXPECT_EQ(again, a);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 4);
    EXPECT_EQ(main->MDIGetActive(), a->frames().front());
    EXPECT_EQ(a->GetPathName(), path);

    // A link to an open file names the same document.
    const QString link = dir.filePath(QStringLiteral("atalho.xls"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(app->OpenDocumentFile(link), a);
}

TEST_F(DocumentTest, FailedOpenLeavesNothingBehind)
{
    fw::MessageBoxResponder boxes;
    EXPECT_EQ(app->OpenDocumentFile(dir.filePath(QStringLiteral("missing.xls"))), nullptr);
    flush();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Falha ao abrir o documento."));
    EXPECT_TRUE(app->documents().empty());
    EXPECT_TRUE(main->mdiArea()->subWindowList().empty());
    EXPECT_EQ(app->recentFiles()->size(), 0);
}

// Opened files go to the front of the recent list, which lives in the settings; opening
// without adding leaves the list alone; an entry that no longer opens leaves the list.
TEST_F(DocumentTest, RecentFileListInSettings)
{
    QStringList paths;
    for (const char* n : {"1.xls", "2.xls", "3.xls", "4.xls", "5.xls"})
        paths << file(QString::fromLatin1(n));
    for (const QString& p : paths)
        app->OpenDocumentFile(p);
    const QString quiet = file(QStringLiteral("quiet.xls"));
    sheets->OpenDocumentFile(quiet, false, true);

    fw::RecentFileList stored(4);
    stored.ReadList();
    EXPECT_EQ(stored.items(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Recent File List"), QStringLiteral("File1")), paths[4]);
    QAction* entry1 = app->action(fw::ID_FILE_MRU_FILE1);
    QAction* entry5 = app->action(fw::ID_FILE_MRU_FILE1 + 4);
    flush();
    EXPECT_EQ(entry1->text(), QStringLiteral("&1 ") + paths[4]);
    EXPECT_TRUE(entry1->isEnabled());
    EXPECT_FALSE(entry5->isEnabled());

    // Reopening an older entry moves it to the front.
    app->CloseAllDocuments();
    flush();
    app->commandRoot()->SendCommand(fw::ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(app->recentFiles()->items().front(), paths[2]);

    QFile::remove(paths[3]);
    fw::MessageBoxResponder boxes;
    const int index = static_cast<int>(app->recentFiles()->items().indexOf(paths[3]));
    app->commandRoot()->SendCommand(fw::ID_FILE_MRU_FILE1 + index);
    EXPECT_FALSE(app->recentFiles()->items().contains(paths[3]));
    stored.ReadList();
    EXPECT_FALSE(stored.items().contains(paths[3]));

    // A file that is there but does not open this time (here a folder by its name) stays.
    app->CloseAllDocuments();
    flush();
    ASSERT_TRUE(QFile::remove(paths[1]) && QDir().mkdir(paths[1]));
    const int kept = static_cast<int>(app->recentFiles()->items().indexOf(paths[1]));
    ASSERT_GE(kept, 0);
    app->commandRoot()->SendCommand(fw::ID_FILE_MRU_FILE1 + kept);
    EXPECT_FALSE(boxes.calls().empty()) << "the folder opened as a document";
    EXPECT_TRUE(app->recentFiles()->items().contains(paths[1]));
}

// Every view but the sender hears the hint.
TEST_F(DocumentTest, UpdateAllViewsSkipsTheSender)
{
    fw::Document* doc = app->OnFileNew();
    ASSERT_NE(doc, nullptr);
    auto* v1 = static_cast<TestView*>(doc->views().front());
    auto* v2 = new TestView(doc);
    v2->setParent(doc->frames().front());
    EXPECT_EQ(v1->updates.size(), 1u); // the initial update
    EXPECT_EQ(v1->updates[0].hint, 0);

    QObject payload;
    doc->UpdateAllViews(v2, 2, &payload);
    ASSERT_EQ(v1->updates.size(), 2u);
    EXPECT_EQ(v1->updates[1].sender, v2);
    EXPECT_EQ(v1->updates[1].hint, 2);
    EXPECT_EQ(v1->updates[1].object, &payload);
    EXPECT_TRUE(v2->updates.empty());
}

// Closing the last window of a modified document asks; Cancel keeps it, No closes it
// unsaved, Yes saves an untitled document under the name the user gives.
TEST_F(DocumentTest, SaveModifiedPrompt)
{
    auto* doc = static_cast<TestDoc*>(app->OnFileNew());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Sem título1"));
    QPointer<fw::Document> alive(doc);
    doc->SetModifiedFlag();

    fw::MessageBoxResponder boxes;
    fw::FileDialogResponder files;
    boxes.answer(fw::IDCANCEL);
    EXPECT_FALSE(doc->frames().front()->Close());
    flush();
    ASSERT_TRUE(alive);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Salvar alterações em Sem título1?"));
    EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNOCANCEL);
    EXPECT_EQ(boxes.calls()[0].caption, QStringLiteral("Quoral"));

    // Yes on an untitled document asks for a name; cancelling that keeps the window.
    boxes.answer(fw::IDYES);
    files.cancel();
    EXPECT_FALSE(doc->frames().front()->Close());
    ASSERT_EQ(files.calls().size(), 1u);
    EXPECT_EQ(files.calls()[0].kind, fw::FileDialogCall::Save);
    EXPECT_TRUE(doc->saved.empty());

    const QString target = dir.filePath(QStringLiteral("novo.qdb"));
    boxes.answer(fw::IDYES);
    files.answer(target);
    EXPECT_TRUE(doc->frames().front()->Close());
    EXPECT_EQ(doc->saved, std::vector<QString>{target});
    flush();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(app->documents().empty());

    // No closes without saving.
    auto* second = static_cast<TestDoc*>(app->OnFileNew());
    QPointer<fw::Document> alive2(second);
    second->SetModifiedFlag();
    boxes.answer(fw::IDNO);
    EXPECT_TRUE(second->frames().front()->Close());
    flush();
    EXPECT_FALSE(alive2);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DocumentTest, SaveWritesToThePathAndFailureKeepsModified)
{
    auto* doc = static_cast<TestDoc*>(app->OpenDocumentFile(file(QStringLiteral("m.mdb"))));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    doc->failSave = true;
    app->commandRoot()->SendCommand(fw::ID_FILE_SAVE);
    EXPECT_TRUE(doc->IsModified());
    doc->failSave = false;
    app->commandRoot()->SendCommand(fw::ID_FILE_SAVE);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(doc->saved.size(), 1u);
    EXPECT_EQ(doc->saved[0], doc->GetPathName());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quoral - m.mdb"));

    // Save as takes the new name, and the window captions follow it.
    fw::FileDialogResponder files;
    const QString renamed = dir.filePath(QStringLiteral("n.mdb"));
    files.answer(renamed);
    app->commandRoot()->SendCommand(fw::ID_FILE_SAVE_AS);
    ASSERT_EQ(doc->saved.size(), 2u);
    EXPECT_EQ(doc->saved[1], renamed);
    EXPECT_EQ(doc->GetPathName(), renamed);
    EXPECT_EQ(doc->frames().front()->windowTitle(), QStringLiteral("n.mdb"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quoral - n.mdb"));
    EXPECT_EQ(app->recentFiles()->items().front(), renamed);
}

// Closing the main window asks for every modified document; Cancel keeps everything open.
TEST_F(DocumentTest, MainFrameCloseAsksAndCanBeCancelled)
{
    fw::Document* doc = app->OnFileNew();
    doc->SetModifiedFlag();
    fw::MessageBoxResponder boxes;
    boxes.answer(fw::IDCANCEL);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(app->documents().size(), 1u);

    boxes.answer(fw::IDNO);
    EXPECT_TRUE(main->close());
    flush();
    EXPECT_TRUE(app->documents().empty());
}

// A form view: controls with ids, loaded from its members at the first update.
class CValidarView : public fw::FormView {
public:
    explicit CValidarView(fw::Document* doc) : fw::FormView(doc)
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("6121"));
    }
    int m_nLinhas = 12;
    void DoDataExchange(fw::DataExchange& dx) override
    {
        fw::DDX_Text(dx, 6121, m_nLinhas);
        fw::DDV_MinMaxInt(dx, m_nLinhas, 1, 99);
    }
};

// A second window of another kind on one document: closing it keeps the document (without
// asking); closing the last one closes the document and leaves the MDI area empty.
TEST_F(DocumentTest, SecondWindowOfAnotherKind)
{
    fw::Document* doc = app->OnFileNew();
    QPointer<fw::Document> alive(doc);
    fw::ChildFrame* second =
        first->CreateNewFrame(doc, new TestFrame, [](fw::Document* d) { return new CValidarView(d); });
    ASSERT_NE(second, nullptr);
    first->InitialUpdateFrame(second, doc);
    ASSERT_EQ(doc->frames().size(), 2u);
    EXPECT_EQ(second->windowTitle(), doc->GetTitle() + QStringLiteral(":2"));
    EXPECT_EQ(main->MDIGetActive(), second);

    auto* form = doc->findView<CValidarView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetParentFrame(), second);
    EXPECT_EQ(form->item<QLineEdit>(6121)->text(), QStringLiteral("12"));
    fw::MessageBoxResponder boxes;
    form->item<QLineEdit>(6121)->setText(QStringLiteral("100"));
    EXPECT_FALSE(form->UpdateData());
    form->item<QLineEdit>(6121)->setText(QStringLiteral("40"));
    EXPECT_TRUE(form->UpdateData());
    EXPECT_EQ(form->m_nLinhas, 40);
    ASSERT_EQ(boxes.calls().size(), 1u);

    doc->SetModifiedFlag();
    fw::postClose(second); // runs later, like a posted close request
    EXPECT_EQ(doc->frames().size(), 2u);
    flush();
    EXPECT_TRUE(alive);
    EXPECT_EQ(boxes.calls().size(), 1u); // not the last window: no question
    EXPECT_EQ(doc->frames().size(), 1u);
    EXPECT_EQ(doc->findView<CValidarView>(), nullptr);

    doc->SetModifiedFlag(false);
    doc->frames().front()->subWindow()->close(); // the window's own close button
    flush();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(main->mdiArea()->subWindowList().empty());
}

// Closing the active window of a document hands over to that document's window used last, not
// to a window of another document used in between; a window that was not the active one
// changes nothing.
TEST_F(DocumentTest, ClosingAWindowActivatesTheSameDocumentsNextWindow)
{
    fw::Document* a = app->OnFileNew();
    main->OnWindowNew();
    ASSERT_EQ(a->frames().size(), 2u);
    fw::ChildFrame* a1 = a->frames()[0];
    fw::ChildFrame* a2 = a->frames()[1];
    fw::Document* b = app->OnFileNew();
    ASSERT_NE(b, a);
    fw::ChildFrame* b1 = b->frames().front();
    a2->ActivateFrame();
    ASSERT_EQ(main->MDIGetActive(), a2);

    a2->Close();
    flush();
    EXPECT_EQ(main->MDIGetActive(), a1);

    main->OnWindowNew();
    fw::ChildFrame* a3 = main->MDIGetActive();
    ASSERT_NE(a3, a1);
    b1->ActivateFrame();
    a3->Close();
    flush();
    EXPECT_EQ(main->MDIGetActive(), b1);
}

// A window opened from another (a report from a model) gives the focus back to it when it
// closes, its document's last window too, not to whichever window the area would pick next.
TEST_F(DocumentTest, ClosingAWindowReturnsToTheWindowItWasOpenedFrom)
{
    fw::Document* first = app->OnFileNew();
    fw::Document* a = app->OnFileNew();
    fw::ChildFrame* a1 = a->frames().front();
    ASSERT_EQ(main->MDIGetActive(), a1);
    fw::Document* b = app->OnFileNew();
    fw::ChildFrame* b1 = b->frames().front();
    ASSERT_EQ(main->MDIGetActive(), b1);
    EXPECT_EQ(b1->opener(), a1);

    b1->Close();
    flush();
    EXPECT_EQ(main->MDIGetActive(), a1);
    EXPECT_EQ(a1->GetActiveDocument(), a);

    // An opener that closed first hands over to nothing of its own: the window used last takes
    // over, not the one made after it.
    fw::Document* c = app->OnFileNew();
    fw::ChildFrame* c1 = c->frames().front();
    fw::Document* d = app->OnFileNew();
    ASSERT_NE(d, nullptr);
    a1->Close();
    flush();
    first->frames().front()->ActivateFrame();
    c1->ActivateFrame();
    c1->Close();
    flush();
    EXPECT_EQ(main->MDIGetActive(), first->frames().front());
}

// A close posted to a window whose document closes before the queue reaches it does nothing:
// no second save question for a document already gone.
TEST_F(DocumentTest, PostedCloseAfterTheDocumentClosed)
{
    fw::Document* doc = app->OnFileNew();
    QPointer<fw::Document> alive(doc);
    doc->SetModifiedFlag();
    fw::MessageBoxResponder boxes;
    boxes.answer(fw::IDNO);
    fw::postClose(doc->frames().front());
    doc->SendCommand(fw::ID_FILE_CLOSE);
    flush();
    flush();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(alive);
}

// The main window may go while documents are still open, one of them in two windows: its
// documents close with their windows and nothing reaches the dying frame.
TEST_F(DocumentTest, MainWindowDeletedWithDocumentsOpen)
{
    fw::Document* doc = app->OnFileNew();
    fw::ChildFrame* second = first->CreateNewFrame(doc);
    first->InitialUpdateFrame(second, doc);
    QPointer<fw::Document> one(doc);
    QPointer<fw::Document> two(app->OnFileNew());
    bool frameHandedOut = false;
    QObject::connect(doc->views().front(), &QObject::destroyed, [&] { frameHandedOut = app->mainFrame() != nullptr; });
    delete main.data();
    EXPECT_FALSE(frameHandedOut);
    flush();
    EXPECT_FALSE(one);
    EXPECT_FALSE(two);
    EXPECT_TRUE(app->documents().empty());
}

// While long work runs on a document, neither the window's close button nor a posted close
// takes the document from under it; the posted close runs once the work has ended. The main
// window's close and the document window's tell the user why they stay.
TEST_F(DocumentTest, WindowsStayWhileLongWorkRuns)
{
    fw::MessageBoxResponder boxes;
    fw::Document* doc = app->OnFileNew();
    QPointer<fw::Document> alive(doc);
    fw::ChildFrame* frame = doc->frames().front();
    fw::ProgressDialog progress(QStringLiteral("Calculando"));
    bool stillThere = false;
    QTimer::singleShot(10, [&] {
        frame->subWindow()->close();
        fw::postClose(frame);
        main->close();
    });
    QTimer::singleShot(60, [&] {
        stillThere = alive && main->isVisible() && frame->subWindow()->isVisible();
        progress.requestStop();
    });
    progress.run([](fw::ProgressReporter& r) {
        while (!r.stopRequested())
            QThread::msleep(2);
    });
    EXPECT_TRUE(stillThere);
    // The document window's close and the main window's are each told why the window stays.
    ASSERT_EQ(boxes.calls().size(), 2u);
    for (const auto& b : boxes.calls())
        EXPECT_TRUE(b.text.startsWith(QStringLiteral("Uma operação está em andamento."))) << b.text.toStdString();
    flush();
    flush();
    EXPECT_FALSE(alive);
}

TEST_F(DocumentTest, AlwaysMaximisedFrames)
{
    fw::DocTemplate* maximised = addTemplate(QStringLiteral("\nBig\nBig\n\n.big\n"), true);
    fw::Document* normal = app->OnFileNew();
    fw::Document* big = maximised->OpenDocumentFile(QString());
    EXPECT_TRUE(big->frames().front()->subWindow()->isMaximized());
    main->mdiArea()->setActiveSubWindow(normal->frames().front()->subWindow());
    big->frames().front()->subWindow()->showNormal();
    main->mdiArea()->setActiveSubWindow(big->frames().front()->subWindow());
    EXPECT_TRUE(big->frames().front()->subWindow()->isMaximized());
}

// A window taken out of the area as it closes is not shown again, whatever asks for it later
// (an activation that arrives while a dialog runs): parentless, it would stand as a window of its
// own over the whole program until its deletion.
TEST_F(DocumentTest, AClosedWindowIsNotShownOnItsOwn)
{
    fw::DocTemplate* maximised = addTemplate(QStringLiteral("\nBig\nBig\n\n.big\n"), true);
    fw::Document* big = maximised->OpenDocumentFile(QString());
    main->OnWindowNew();
    ASSERT_EQ(big->frames().size(), 2u);
    fw::ChildFrame* f = main->MDIGetActive();
    QPointer<QMdiSubWindow> sub = f->subWindow();
    ASSERT_TRUE(f->Close());
    ASSERT_TRUE(f->isClosing());
    f->ActivateFrame();
    emit main->mdiArea()->subWindowActivated(sub);
    EXPECT_FALSE(sub && sub->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QMdiSubWindow*>(w)) << w->windowTitle().toStdString();
}

// Saving goes through a temporary file: a save that fails half-way, or a write-protected
// file, leaves the old file as it was and the document modified. A file another program changed
// since is written over only when the user says so.
TEST_F(DocumentTest, SerializeSavesSafelyAndLoadsBack)
{
    fw::DocTemplate* texts = app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        100, QStringLiteral("\nTexto\nTexto\n\n.txt\n"), [] { return new TextDoc; }, [] { return new TestFrame; },
        [](fw::Document* d) { return new TestView(d); }));
    const QString path = dir.filePath(QStringLiteral("laudo.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("versão antiga");
    }
    auto* doc = static_cast<TextDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), texts);
    EXPECT_EQ(doc->text, QByteArray("versão antiga"));

    auto fileText = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    fw::MessageBoxResponder boxes;
    doc->text = "versão nova, bem mais longa";
    doc->SetModifiedFlag();
    doc->failMidway = true;
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(fileText(), QByteArray("versão antiga"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Falha ao salvar o documento."));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("laudo")).size(), 1)
        << "no temporary file left behind";

    doc->failMidway = false;
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(fileText(), QByteArray("versão nova, bem mais longa"));

    // Marked read-only (by its mode: the superuser too): refused with the reason, whatever the
    // folder allows.
    boxes.clear();
    doc->text = "versão protegida";
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(fileText(), QByteArray("versão nova, bem mais longa"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.endsWith(QStringLiteral(": o arquivo só pode ser lido, não alterado.")))
        << boxes.calls()[0].text.toStdString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    // Another program wrote the file after this document last wrote it: the save asks first. "Não"
    // keeps the other program's file; "Sim" writes over it, and the next save asks nothing.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("versão de outro programa");
    }
    doc->SetModifiedFlag();
    boxes.clear();
    boxes.answer(fw::IDNO);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(fileText(), QByteArray("versão de outro programa"));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Outro usuário ou programa alterou o arquivo \"%1\" depois que ele foi lido ou salvo aqui.\n\n"
                             "Deseja salvar por cima dele?\n"
                             "Sim: grava o que está aberto aqui, e as alterações feitas fora dele se perdem.\n"
                             "Não: não salva; o arquivo fica como está.")
                  .arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNO);
    boxes.answer(fw::IDYES);
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(fileText(), QByteArray("versão protegida"));
    doc->SetModifiedFlag();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(boxes.calls().size(), 2u);
}

// A document without a file format of its own (the property database keeps its data in its
// own file) is never written over its path by the default save: the file stays, the save fails.
TEST_F(DocumentTest, DefaultSaveRefusedWithoutSerialization)
{
    app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        100, QStringLiteral("\nBanco\nBanco\n\n.db\n"), [] { return new fw::Document; },
        [] { return new TestFrame; }, [](fw::Document* d) { return new TestView(d); }));
    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    fw::Document* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    fw::MessageBoxResponder boxes;
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(doc->IsModified());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SQLite format 3"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Falha ao salvar o documento."));
}

// A document that cannot tell which file it read (its reading does not say; a look at the file the
// user gave up): its save does not take the file for unchanged, it asks. "Sim" writes, and the next
// save, which knows the file it wrote, asks nothing. A file that is gone is no one's change.
TEST_F(DocumentTest, AFileNotKnownIsAskedAboutBeforeItIsWrittenOver)
{
    struct UntoldDoc : TextDoc {
        bool OnOpenDocument(const QString&) override { return true; }
    };
    app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        100, QStringLiteral("\nTexto\nTexto\n\n.txt\n"), [] { return new UntoldDoc; }, [] { return new TestFrame; },
        [](fw::Document* d) { return new TestView(d); }));
    const QString path = dir.filePath(QStringLiteral("laudo.txt"));
    auto fileText = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nenhum)");
    };
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro programa");
    }
    auto* doc = static_cast<TextDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    fw::MessageBoxResponder boxes;
    doc->text = "deste documento";
    doc->SetModifiedFlag();
    boxes.answers({fw::IDNO, fw::IDYES});
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(fileText(), QByteArray("de outro programa"));
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(fileText(), QByteArray("deste documento"));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Não foi possível saber se outro usuário ou programa alterou o arquivo \"%1\" depois que ele "
                             "foi lido ou salvo aqui.\n\n"
                             "Deseja salvar por cima dele?\n"
                             "Sim: grava o que está aberto aqui, e as alterações feitas fora dele, se houver, se perdem.\n"
                             "Não: não salva; o arquivo fica como está.")
                  .arg(QDir::toNativeSeparators(path)));
    doc->SetModifiedFlag();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(boxes.calls().size(), 2u);

    doc->RememberFile(path, std::nullopt);
    ASSERT_TRUE(QFile::remove(path));
    doc->text = "de novo";
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(fileText(), QByteArray("de novo"));
    EXPECT_EQ(boxes.calls().size(), 2u);
}
