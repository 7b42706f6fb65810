// The import dialogs on the offscreen platform: the choice of workbooks, the review and the
// progress window.

#include "ExchangeSupport.h"

#include "exchange/DialogosImportacao.h"

#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "support/Prazo.h"
#include "support/Screenshot.h"
#include "widgets/FileList.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <thread>

namespace {

// Writes the sample workbooks with the Python script and returns their folder. The check is an
// EXPECT because ASSERT needs a function returning void; a failed script is therefore reported,
// but the caller still goes on with the path.
QString fixtures(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath("planilhas/w");
    EXPECT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/exchange/write_import.py"), folder}), 0);
    return folder;
}

// Drives the dialog without a modal loop: OnInitDialog and OnOK are called by hand. The list
// pointer is set first and points to a local that outlives the calls, since OnOK puts the chosen
// paths there.
TEST(ExchangeImportDialogs, ChoiceCollectsTheWorkbooksOfASelectedFolder)
{
    QTemporaryDir dir;
    const QString folder = fixtures(dir);
    QStringList paths;
    CImportXlsDlg dlg;
    dlg.m_pListaPlanilhas = &paths;
    dlg.OnInitDialog();
    {
        // With nothing selected OnOK only shows the message; the dialog stays usable for the
        // second attempt below.
        fw::MessageBoxResponder boxes;
        dlg.OnOK();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "Selecione a planilha a ser importada e click em Importar!");
    }
    kit::FileList* list = dlg.fileList();
    ASSERT_TRUE(list->DisplayFolder(dir.filePath("planilhas")));
    QModelIndex w;
    // The rows of a folder may arrive after DisplayFolder has returned, so the search is repeated,
    // with events handled in between, until the folder w has a valid index.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
            const QModelIndex i = list->model()->index(r, 0, list->rootIndex());
            if (list->GetItemPath(i).endsWith("/w"))
                w = i;
        }
        return w.isValid();
    }, quoraltest::limiteMs(5000)));
    list->selectionModel()->select(w, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), fw::IDOK);
    // The selected folder stands for the workbooks in it, listed by full path in name order; the
    // comparison is exact, so an extra file or another order fails.
    const QStringList expected = {folder + "/firma.xlsx",    folder + "/firma_cnpj.xlsx", folder + "/marker.xlsx",
                                  folder + "/noheader.xlsx", folder + "/own.xlsx",        folder + "/terreno.xlsx",
                                  folder + "/units.xlsx"};
    EXPECT_EQ(paths, expected);
    quoraltest::screenshot(&dlg, "exchange_import_choice", QSize(760, 480));
}

// The list writes dates, sizes and types as the program does (pt_BR), whatever the system's locale.
TEST(ExchangeImportDialogs, TheListShowsDatesAndSizesAsTheProgramWritesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("planilha.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3000 bytes divided by 1024 is 2.929..., which the list must round and write with a
        // decimal comma as 2,93 KiB.
        f.write(QByteArray(3000, 'x'));
        // The bytes must reach the disk before the time is set; a write left in the buffer until
        // closing would move the modification time to now.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)), QFileDevice::FileModificationTime));
    }
    CImportXlsDlg dlg;
    dlg.OnInitDialog();
    kit::FileList* list = dlg.fileList();
    ASSERT_TRUE(list->DisplayFolder(dir.path()));
    QModelIndex item;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                if (const QModelIndex i = list->model()->index(r, 0, list->rootIndex()); list->GetItemPath(i) == path)
                    item = i;
            return item.isValid();
        },
        quoraltest::limiteMs(5000)));
    // Columns 1, 2 and 3 hold size, type and date; the index found above is in column 0 of the
    // same row.
    EXPECT_EQ(item.siblingAtColumn(3).data().toString(), "14/12/2026 10:30");
    EXPECT_EQ(item.siblingAtColumn(1).data().toString(), "2,93 KiB");
    EXPECT_EQ(item.siblingAtColumn(2).data().toString(), "Arquivo XLSX");
}

// The list shows the workbooks of every kind the import reads first; every file is one choice
// of type away.
TEST(ExchangeImportDialogs, TheListOffersWorkbooksFirst)
{
    QTemporaryDir dir;
    const QString folder = fixtures(dir);
    // Opening for writing is enough to create each empty file, and the temporary closes it at
    // once. The upper-case XLS checks that the filter ignores case.
    QFile(folder + "/notas.txt").open(QIODevice::WriteOnly);
    QFile(folder + "/livre.ods").open(QIODevice::WriteOnly);
    QFile(folder + "/antiga.XLS").open(QIODevice::WriteOnly);
    CImportXlsDlg dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.tipos()->count(), 2);
    EXPECT_EQ(dlg.tipos()->currentIndex(), 0);
    EXPECT_EQ(dlg.tipos()->itemText(0), "Planilhas (*.xls *.xlsx *.ods)");
    EXPECT_EQ(dlg.tipos()->itemText(1), "Todos os arquivos (*)");
    kit::FileList* list = dlg.fileList();
    ASSERT_TRUE(list->DisplayFolder(folder));
    // Reads the rows afresh on each call, because they change as the folder loads and when the
    // type is switched.
    auto nomes = [&] {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
            out << QFileInfo(list->GetItemPath(list->model()->index(r, 0, list->rootIndex()))).fileName();
        return out;
    };
    // Waiting for a workbook first gives the absence of notas.txt below a meaning: an unloaded
    // list would lack it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nomes().contains("own.xlsx"); }, quoraltest::limiteMs(5000)));
    EXPECT_TRUE(nomes().contains("livre.ods")) << nomes().join(',').toStdString();
    EXPECT_TRUE(nomes().contains("antiga.XLS")) << nomes().join(',').toStdString();
    EXPECT_FALSE(nomes().contains("notas.txt")) << nomes().join(',').toStdString();
    dlg.tipos()->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nomes().contains("notas.txt"); }, quoraltest::limiteMs(5000)))
        << nomes().join(',').toStdString();
    EXPECT_TRUE(nomes().contains("own.xlsx"));
}

// Checks the review against the vector it works on: which entry the grid shows, which path the
// edit command uses, and what is left of the vector after OnOK.
TEST(ExchangeImportDialogs, ReviewShowsTheSelectedHeaderAndDropsDeletedEntries)
{
    QTemporaryDir dir;
    const QString folder = fixtures(dir);
    // The order given here is the order of the list: own.xlsx is 0, units.xlsx 1 and marker.xlsx
    // 2.
    std::vector<DadosPlanilhaImportacao> recs =
        VerificarPlanilhas(*engine(), {folder + "/own.xlsx", folder + "/units.xlsx", folder + "/marker.xlsx"});
    CImportarDadosDlg dlg;
    // The dialog works on this vector through the pointer, so it must outlive the dialog's use;
    // OnOK changes its size.
    dlg.m_pPlanilhas = &recs;
    dlg.OnInitDialog();
    kit::PropertyGrid* grid = dlg.propriedades();
    EXPECT_EQ(grid->FindItemByID(101)->GetValue(), "Imobiliária Planilha");
    EXPECT_EQ(grid->FindItemByID(109)->GetValue(), "own.xlsx");
    EXPECT_FALSE(grid->FindItemByID(110)->GetReadOnly());
    dlg.lista()->SelectItem(2);
    // Handles pending events so that the grid has taken over the new selection before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->FindItemByID(109)->GetValue(), "marker.xlsx");
    EXPECT_EQ(grid->FindItemByID(106)->GetValue(), "quoral");
    quoraltest::screenshot(&dlg, "exchange_import_review", QSize(760, 540));
    {
        fw::MessageBoxResponder boxes;
        boxes.answer(fw::IDNO);
        dlg.SendCommand(2076);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "Deseja abrir a planilha para edição?");
    }
    // A path typed over "Pasta de trabalho" is the one "Editar planilha" opens; the entry keeps
    // its own, shown again when it is selected again.
    dlg.show();
    // The editor is found through the focus widget, which exists only in an active window, so the
    // dialog is shown and activated before editing starts.
    QApplication::setActiveWindow(&dlg);
    grid->FindItemByID(110)->StartEdit();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, folder + "/units.xlsx");
    // Return commits the typed text to the grid; the command reads the path from there.
    QTest::keyClick(edit, Qt::Key_Return);
    {
        fw::MessageBoxResponder boxes;
        boxes.answer(fw::IDYES);
        fw::LaunchResponder launches;
        dlg.SendCommand(2076);
        ASSERT_EQ(launches.calls().size(), 1u);
        EXPECT_EQ(launches.calls()[0].url, QUrl::fromLocalFile(folder + "/units.xlsx"));
    }
    EXPECT_EQ(recs[2].m_strCaminho, folder + "/marker.xlsx");
    // Selecting another entry and coming back makes the grid fill again from the entry, dropping
    // the typed path.
    dlg.lista()->SelectItem(1);
    QCoreApplication::processEvents();
    dlg.lista()->SelectItem(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->FindItemByID(110)->GetValue(), folder + "/marker.xlsx");
    // Removing entry 0 must take own.xlsx out of the vector by the end of OnOK, moving the others
    // down: units.xlsx from 1 to 0 and marker.xlsx from 2 to 1.
    dlg.lista()->RemoveItem(0);
    dlg.OnOK();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].m_strNomeArquivo, "units.xlsx");
    EXPECT_EQ(recs[1].m_strNomeArquivo, "marker.xlsx");
}

// The function given to run() plays the worker: it reports progress, has the cancel button clicked
// and waits for the stop flag. This works only if the dialog handles events while the function
// runs.
TEST(ExchangeImportDialogs, ProgressFollowsTheWorkerAndCancelAsksItToStop)
{
    CRelatorioImpDlg dlg;
    dlg.setWindowTitle("Importando dados de planilhas no formato XLS");
    dlg.texto()->setText("Importando dados de 3 planilhas ... Aguarde!");
    dlg.barraPlanilhas()->setRange(0, 3);
    bool stopSeen = false;
    dlg.run([&] {
        dlg.setPlanilha(1, "own.xlsx");
        dlg.setLinha(2, 4);
        dlg.appendLog("own.xlsx, Apartamento, linha 7: linha não importada (vistoria recusada).");
        // Queued, so the click is made in the dialog's own thread; widgets must not be touched
        // from a worker.
        QMetaObject::invokeMethod(&dlg, [&dlg] { dlg.cancelar()->click(); }, Qt::QueuedConnection);
        // Looks at the flag every 10 ms and gives up at the deadline, so a cancel that is not
        // heard fails the check below instead of hanging the test.
        for (const QDeadlineTimer prazo(quoraltest::limite(std::chrono::seconds(2))); !dlg.stopFlag().load() && !prazo.hasExpired();)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Kept for after run() has returned, so the check is made outside the worker.
        stopSeen = dlg.stopFlag().load();
    });
    EXPECT_TRUE(stopSeen);
    EXPECT_EQ(dlg.barraPlanilhas()->value(), 1);
    EXPECT_EQ(dlg.barraLinhas()->value(), 2);
    EXPECT_TRUE(dlg.log()->toPlainText().contains("linha 7"));
    quoraltest::screenshot(&dlg, "exchange_import_progress", QSize(520, 340));
}

} // namespace
