// Another copy of the program for the tests (OtherCopy.h): one user's step on shared files, through
// the program's own classes, without a window. It writes "ok" when the step went through, or
// "refused: <why>" (exit status 1), and exits with 2 on a wrong command line.
//
//   write <path> <text> [hold]
//       Saves <text> as the file, the way every route of the program saves a file. With "hold" it
//       writes "holding" once its private file is written, and goes on at the next line of its
//       input (or at its end).
//   photo <database> <photo folder> <type 1..10> <record Id> <position 1..4> <file|-> [remove] [hold]
//       Puts the file as the record's photo in that position and saves the inspection row, as the
//       record form does; "-" empties the position, and "remove" then removes the stored file too.
//       The stored photo is as this copy sees it when it starts. With "hold" it writes "holding"
//       once it has read the record and written the photo beside its name, and saves at the next
//       line of its input, as a user who saves a while after choosing the photo.
//   import <database> <photo folder> <workbook>
//       Imports the workbook as the import command does: "ok <rows imported>", or "refused: " and
//       the workbook's failures. It ends once its photos have their names.
//   turn <path>
//       Takes a save's turn at the file, as a save on a slow share holds it, writes "holding" and
//       lets it go at the next line of its input.
//   model <model file> <description> [hold]
//       Opens the model, gives it that description and saves it, as the model document does: a
//       file another user or program changed since it was read is asked about first, and the
//       question's default ("Não") refuses, with its text; a save the writing refuses says why.
//       With "hold" it writes "holding " and the description it read, and saves at the next line
//       of its input.
#include "db/LaudoRows.h"
#include "db/PhotoStaging.h"
#include "db/TableAccessors.h"
#include "db/TextHelpers.h"
#include "exchange/ImportadorPlanilhas.h"
#include "framework/Document.h"
#include "framework/MessageBox.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/TextoUtf8.h"
#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/database/WriteRefusal.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include "Prazo.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

int done(const std::string& refusal = {})
{
    std::cout << (refusal.empty() ? std::string("ok") : "refused: " + refusal) << std::endl;
    return refusal.empty() ? 0 : 1;
}

// Waits until the old file a save of this process replaced is gone from beside `path`: the program
// removes it on a thread aside, which the end of this process would cut short. Only a hang ends
// the wait first.
void settle(const std::string& path)
{
    const std::filesystem::path target(path);
    const std::string prefix = files::temporaryPrefix(target.filename().string());
    const std::string mine = "-" + files::detail::ownerMark() + ".old";
    for (const auto until = std::chrono::steady_clock::now() + quoraltest::limite(std::chrono::seconds(15));
         std::chrono::steady_clock::now() < until;) {
        bool old = false;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(target.parent_path(), ec)) {
            const std::string name = e.path().filename().string();
            old = old || (name.rfind(prefix, 0) == 0 && name.size() > mine.size()
                          && name.compare(name.size() - mine.size(), mine.size(), mine) == 0);
        }
        if (!old)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Says where it holds and waits for the next line of its input (or its end).
void holdHere(const std::string& saying)
{
    std::cout << saying << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

int write(const std::vector<std::string>& a)
{
    const bool hold = a.size() > 3 && a[3] == "hold";
    const std::string& text = a[2];
    const int e = files::writeFile(a[1], [&](int fd, const std::string&) {
        if (const int w = files::writeAll(fd, text.data(), text.size()))
            return w;
        if (hold)
            holdHere("holding");
        return 0;
    });
    settle(a[1]);
    return done(e ? files::reasonOf(e) : std::string());
}

int turn(const std::vector<std::string>& a)
{
    const files::SaveTurn held(a[1]);
    if (!held.held())
        return done("the turn was not taken");
    holdHere("holding");
    return done(std::string());
}

int photo(const std::vector<std::string>& a)
{
    const QString database = QString::fromStdString(a[1]);
    const QString folder = QString::fromStdString(a[2]);
    const int tipo = std::stoi(a[3]);
    const int record = std::stoi(a[4]);
    const int position = std::stoi(a[5]);
    const QString chosen = a[6] == "-" ? QString() : QString::fromStdString(a[6]);
    const bool remove = std::find(a.begin() + 7, a.end(), "remove") != a.end();
    const bool hold = std::find(a.begin() + 7, a.end(), "hold") != a.end();
    const QString cs = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + database + QStringLiteral(";Uid=;Pwd=;");
    try {
        sql::Connection conn;
        conn.Open(cs);
        const qint64 vistoria =
            conn.scalar(QStringLiteral("SELECT Id_Vistoria FROM %1 WHERE Id = ?").arg(PropertyTableName(tipo)), {record})
                .toLongLong();
        CTabAux_VistoriaAccessor row;
        if (row.OpenAll(cs) != sql::S_OK || row.FindById(vistoria) != sql::S_OK)
            return done("no inspection row");
        const auto ord = std::size_t(1 + position);
        const QString stored = row.GetColumnValue(ord).toString();
        PhotoStaging fotos([conn, vistoria](const QString& name) { return PhotoHeldByOtherRow(conn, name, vistoria); });
        fotos.PlaceWithTheRows([conn](const QString& name) { return PhotoHeldByOtherRow(conn, name, 0); });
        if (stored.size() > 1) {
            files::Identity seen;
            if (files::identityOf(QFile::encodeName(PhotoPathInFolder(folder, stored)).toStdString(), seen, true))
                fotos.Seen(stored, seen);
            else
                fotos.Seen(stored, files::Identity{});
        }
        QString name;
        fotos.FilesThere(ListPhotoFolder(folder));
        if (!StagePhotoPosition(&fotos, folder, record, position, tipo, stored, chosen, remove, name))
            return done("the photo was not written: " + files::reasonOf(fotos.LastError()));
        if (hold)
            holdHere("holding");
        sql::Transaction tx(row.connection());
        // A save that does not go through takes its photo back inside its transaction, as the
        // record form does; this process ends only once its files are as they will stay.
        const auto settled = qScopeGuard([&fotos] {
            fotos.Rollback();
            const auto ended = std::make_shared<std::promise<void>>();
            fotos.WhenSettled([ended] { ended->set_value(); });
            ended->get_future().wait();
        });
        // As the record form: the photo goes in only while the inspection row is there.
        if (const sql::HRESULT there = row.ResyncColumns({}); there != sql::S_OK)
            return done("the row was refused: " + sql::refusalText(sql::Error(there, sql::messageForCode(there))).toStdString());
        // As the record form: what copies that died in the folder left is finished or removed.
        fotos.FilesThere(
            SettleLeftPhotos(folder, [&row](const QSet<QString>& names) { return PhotoNamesNamed(row.connection(), names); }));
        // As the record form: the position still holds the name read.
        PhotoStaging::Refusal refusal;
        const std::optional<QString> now = StoredPhotoName(row.connection(), vistoria, position);
        const bool asRead = !now || *now == stored;
        if (!asRead)
            refusal = {*now, EEXIST, std::nullopt, position};
        if (!asRead || !fotos.PutInPlace(refusal))
            return done(QStringLiteral("position %1: %2").arg(position).arg(QString::fromStdString(
                                                                                refusal.error == EEXIST ? "changed by another copy"
                                                                                                        : files::reasonOf(refusal.error)))
                            .toStdString());
        row.SetColumnValue(ord, name);
        if (row.SetData(1) != sql::S_OK || row.Update() != sql::S_OK)
            return done("the row was refused: " + sql::refusalText(row.LastError()).toStdString());
        tx.commit();
        for (const PhotoStaging::Refusal& r : fotos.Commit()) {
            // As the record form: a photo whose name another database took meanwhile went in under
            // a name of its own, which the row then names.
            if (!r.takenAs.isEmpty())
                RenamePhotoInRows(row.connection(), name, r.takenAs);
            else
                return done(QStringLiteral("position %1: saved, but not named: ").arg(position).toStdString()
                            + files::reasonOf(r.error));
        }
        return done();
    } catch (const sql::Error& e) {
        return done(sql::failureReason(e).toStdString());
    }
}

// Waits until this process's private files in `folder` are gone: a commit gives the photos their
// names on a thread aside, which the end of this process would cut short. Only a hang ends the
// wait first.
void settleFolder(const std::string& folder)
{
    const std::string mine = "-" + files::detail::ownerMark();
    for (const auto until = std::chrono::steady_clock::now() + quoraltest::limite(std::chrono::seconds(30));
         std::chrono::steady_clock::now() < until;) {
        bool left = false;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = e.path().filename().string();
            left = left || (name[0] == '.' && name.find(mine) != std::string::npos);
        }
        if (!left)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int import(const std::vector<std::string>& a)
{
    SpreadsheetLibrary library;
    if (!library.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName))
        return done("no spreadsheet engine: " + library.Error());
    const SpreadsheetEnginePtr engine = library.CreateEngine();
    const QString cs = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + QString::fromStdString(a[1])
        + QStringLiteral(";Uid=;Pwd=;");
    CImportadorPlanilhas importer(engine, cs, QString::fromStdString(a[2]));
    const ResultadoImportacao res = importer.Importar(VerificarPlanilhas(*engine, {QString::fromStdString(a[3])}));
    settleFolder(a[2]);
    if (res.planilhasComFalha != 0 || res.cancelada)
        return done(res.falhas.join(u' ').toStdString());
    std::cout << "ok " << res.linhasImportadas << std::endl;
    return 0;
}

int model(const std::vector<std::string>& a)
{
    SpreadsheetLibrary library;
    if (!library.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName))
        return done("no spreadsheet engine: " + library.Error());
    const SpreadsheetEnginePtr engine = library.CreateEngine();
    const QString path = QString::fromStdString(a[1]);
    const bool hold = a.size() > 3 && a[3] == "hold";
    fw::Document doc;
    CModelo m;
    CDadosModelo d(engine.get());
    d.Modelo = &m;
    files::Identity read;
    if (!d.LerModelo(a[1], &read))
        return done("not read");
    // The file as read, as the program's document remembers it.
    doc.RememberFile(path, read);
    if (hold)
        holdHere("holding " + ParaUtf8(m.Identificacao.Descricao));
    m.Identificacao.Descricao = DeUtf8(a[2]);
    // No answer queued: the question, if asked, takes its default.
    fw::MessageBoxResponder boxes;
    std::shared_ptr<files::SaveTurn> turn;
    if (!doc.MayWriteOver(path, &turn))
        return done(boxes.calls().empty() ? std::string("not asked") : boxes.calls().back().text.toStdString());
    if (!d.SalvarModelo(a[1], true, turn))
        return done(ParaUtf8(d.Erro.Texto));
    turn.reset();
    settle(a[1]);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    // The waits of a save show their window (offscreen: no screen is needed).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Its saves wait for the other copies' however long a loaded machine makes them, or as long as
    // QUORAL_BUSY_TIMEOUT_MS says.
    const int busy = qEnvironmentVariableIntValue("QUORAL_BUSY_TIMEOUT_MS");
    sql::setBusyTimeout(busy > 0 ? busy : 600000);
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 3 && a[0] == "write")
        return write(a);
    if (a.size() == 2 && a[0] == "turn")
        return turn(a);
    if (a.size() >= 7 && a[0] == "photo")
        return photo(a);
    if (a.size() == 4 && a[0] == "import")
        return import(a);
    if ((a.size() == 3 || a.size() == 4) && a[0] == "model")
        return model(a);
    std::cerr << "usage: see OtherCopyMain.cpp" << std::endl;
    return 2;
}
