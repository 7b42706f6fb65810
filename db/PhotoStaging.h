// Photo files written for one database write. The write copies the photos in before its rows
// go in; when the rows roll back, the files it placed are removed and the files it replaced are
// put back, so the photo folder always matches what the database names. A name that another
// inspection row holds is never overwritten: ImportPhotoFile then takes the record's next free
// name.
//
//   PhotoStaging fotos([&](const QString& n) { return PhotoHeldByOtherRow(conn, n, idVistoria); });
//   ImportPhotoFile(src, id, 2, 1, name, false, photoFolder, &fotos);
//   ... write the rows ...; tx.commit(); fotos.Commit();   // or nothing: the destructor rolls back
//
// A write whose photos take long to make (an import shrinks thousands) writes them ahead, before
// its transaction begins and before it knows their names (WriteAhead), and only gives them their
// names inside it (PlaceAhead), so that it holds the database's write lock for as short a time as
// it can:
//
//   auto ahead = fotos.WriteAhead(photo, photoFolder, QStringLiteral("0_Apto_F1.jpg"));   // no transaction
//   ... sql::Transaction tx(conn); write the row; fotos.PlaceAhead(ahead, target); tx.commit(); fotos.Commit();
//
// The photos of database rows (a record form's save, an import) are placed with the rows
// (PlaceWithTheRows): nothing is under a name a row may hold before the rows that name it are
// committed. Each new photo takes a name of its own, one that no row names and no file holds or
// waits for (a photo folder another database shares, or a photo a killed copy left, stays as it
// is), and waits beside it under a private name; Commit gives it the name. A file a position lets
// go (Leave) is taken out of its name inside the transaction, kept under a private name, and goes
// after the commit. A copy killed at any step leaves private files only, which the leftover rule
// of the photo folder (SettleLeftPhotos) finishes by what the committed rows name: a photo whose
// row is committed takes its name, a file let go by a write that was not committed goes back.
#pragma once

#include "platform/database/Connection.h"
#include "platform/files/Identity.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace img {
class PhotoRead;
}

// A photo folder as listed: the names of its files, and the private files (full paths) by the name
// each waits beside.
struct PhotoFolderListing {
    QSet<QString> files;
    QHash<QString, QStringList> privates;
};

class PhotoStaging {
public:
    using HeldElsewhere = std::function<bool(const QString& name)>;

    explicit PhotoStaging(HeldElsewhere heldElsewhere = {});
    ~PhotoStaging(); // rolls back what was not committed
    PhotoStaging(const PhotoStaging&) = delete;
    PhotoStaging& operator=(const PhotoStaging&) = delete;

    // Whether another record's row names the file (so it must not be replaced).
    bool IsHeldElsewhere(const QString& name) const { return m_heldElsewhere && m_heldElsewhere(name); }

    // Writes `source` as `target`, copied or shrunk by the "640x480^>" rule. A file already there
    // is kept aside until Commit. False when nothing was written, with the system's reason in
    // LastError.
    bool Place(const QString& source, const QString& target, bool shrink, const std::function<bool()>& stop = {});
    // The same for a photo already read (and judged whole) once: written as it was read.
    bool Place(const img::PhotoRead& photo, const QString& target, const std::function<bool()>& stop = {});
    // The errno of the last Place that wrote nothing (ECANCELED when it was given up).
    int LastError() const { return m_lastError; }

    // A photo written ahead into `folder` under a private name beside `provisionalName` (a name
    // of the photo's kind that no record uses: the extension chooses the format), for a write that
    // does not know yet the name it will give it. Null, with LastError, when nothing was written.
    // What PlaceAhead does not take goes at Commit, Rollback or the end of the staging.
    struct Ahead;
    std::shared_ptr<Ahead> WriteAhead(const img::PhotoRead& photo, const QString& folder, const QString& provisionalName,
                                      const std::function<bool()>& stop = {});
    // Puts photos written ahead in place, each as its target, as Place does (undone with the
    // write), all in one step aside: by its name alone where it lies in the target's folder, else
    // copied there. `placed[i]` tells whether photo i went in place; a photo is put in place once.
    void PlaceAhead(const std::vector<std::pair<std::shared_ptr<Ahead>, QString>>& photos, std::vector<bool>& placed,
                    const std::function<bool()>& stop = {});

    // From now on the photos wait under private names beside their targets (Place, PlaceAhead)
    // until Commit gives them their names, and a name is taken only where no row names it and no
    // file holds it (IsTaken). `namedByRow`, when given, answers whether any inspection row (the
    // record's own too) names a file; it is asked inside the write's transaction.
    void PlaceWithTheRows(HeldElsewhere namedByRow);
    bool PlacesWithTheRows() const { return m_withTheRows; }
    // Whether a new photo may not take the name: another row names it (IsHeldElsewhere, or any row
    // with PlaceWithTheRows), or a file holds it or waits for it (FileThere, FilesThere).
    bool IsTaken(const QString& name) const;
    // A file holds the name in the photo folder (seen by whoever chooses the name).
    void FileThere(const QString& name) { m_files.insert(name); }
    // The photo folder as listed (ListPhotoFolder, SettleLeftPhotos): its files, and the names that
    // private files wait beside (another save's under way, or a killed copy's the leftover rule has
    // not finished), this write's own left out.
    void FilesThere(const PhotoFolderListing& listing);
    // The file the user saw under a photo name when the record was read (none known: nullopt).
    // A name that holds a file is taken only while it holds that file, or a file no row names.
    void Seen(const QString& name, const std::optional<files::Identity>& identity);
    struct Refusal {
        QString target;
        int error = 0; // EEXIST: another save put a file under the name since the user saw it
        std::optional<files::Identity> found; // with EEXIST: the file that holds the name now
        // With EEXIST: the position whose column another save changed since the read (0: the file
        // under `target` changed); `target` is then the name the column holds now (empty for none).
        int position = 0;
        // From Commit: a file another database or program put under `target` since the write
        // checked the name; the photo went in place as this name instead (NextPhotoFileName), which
        // the rows are to name (RenamePhotoInRows).
        QString takenAs = QString();
    };
    // With PlaceWithTheRows: the save lets the photo file `target` go from its position (emptied,
    // or given a photo of another name). PutInPlace takes that only while the file is the one the
    // user saw there (Seen), or one no row names; with `remove` the file then goes with the rows,
    // unless another record's row names it.
    void Leave(const QString& target, bool remove);
    // Inside the write's transaction, once the leftover rule of the photo folder ran there
    // (SettleLeftPhotos): takes the files left out of their names (kept aside until Commit removes
    // them, or Rollback puts them back), and, with
    // PlaceWithTheRows, checks that the names of the photos written so far are still free (they
    // take them at Commit); without it, puts those photos in place. False at the first that cannot,
    // told in `refusal` (EEXIST with position 0: a file or another row took the photo's name); the
    // rest wait, and Rollback takes everything back.
    bool PutInPlace(Refusal& refusal, const std::function<bool()>& stop = {});
    // Whether photos or files left wait for PutInPlace.
    bool HasWaiting() const { return !m_staged.empty() || !m_left.empty(); }

    // Nested writes (a row inside a workbook): the files placed since a mark go back alone.
    int Mark() const { return int(m_placed.size()); }
    void RollbackTo(int mark);
    void Rollback();
    // The rows are in: the photos waiting beside their names take them, then the files kept aside
    // or let go go. Answered (once the steps ended, within half a second): each photo whose name a
    // file took since the check, with the name it took instead (`takenAs`); and each that could
    // not take a name, with the errno of the step that failed, its private file left to the
    // leftover rule, which gives it its name later.
    std::vector<Refusal> Commit();
    // Runs `then` once every step given up while it waited (a share that stopped answering) has
    // ended and been undone, and every removal of a commit has ended: a folder made for the photos goes only once it is empty again. In a
    // stopped job this waits half a second at most; `then` runs later, on its own.
    void WhenSettled(std::function<void()> then);

    struct Placed; // a file put in place (or taken out), and how to take it back
    struct Staged; // a photo written beside its target, waiting for PutInPlace
    struct Left { // a file a position lets go, waiting for PutInPlace
        QString target;
        bool remove = false;
    };

private:
    // Writes the photo into the open file; given whether the placing was given up, to end a long
    // copy. False, with errno, when nothing whole was written.
    using Write = std::function<bool(int fd, const std::function<bool()>& givenUp)>;
    bool place(const QString& source, const QString& target, const std::function<bool()>& stop, Write write,
               std::shared_ptr<Ahead> ahead = {});
    // The same for several photos, in one step aside; `done[i]` tells whether job i went in place.
    struct Job {
        QString source;
        QString target;
        Write write;
        std::shared_ptr<Ahead> ahead;
    };
    void placeAll(std::vector<Job> jobs, const std::function<bool()>& stop, std::vector<bool>& done);
    // Removes the photos written ahead that were not put in place.
    void dropAhead();
    // What the user saw under a photo name (see Seen): nothing, a file not known yet, or this file.
    std::optional<std::optional<files::Identity>> seenAs(const QString& name) const;

    struct Unsettled;
    // The staging's writings list each folder for leftovers once (files::WritingBatch). First: it
    // outlives every writing the members end.
    std::shared_ptr<void> m_writingBatch;
    HeldElsewhere m_heldElsewhere;
    HeldElsewhere m_namedByRow;
    bool m_withTheRows = false;
    QSet<QString> m_files;
    QHash<QString, std::optional<files::Identity>> m_seen;
    int m_lastError = 0;
    std::vector<std::shared_ptr<const Placed>> m_placed;
    std::vector<std::shared_ptr<const Staged>> m_staged;
    std::vector<Left> m_left;
    std::vector<std::shared_ptr<Ahead>> m_ahead;
    std::vector<std::shared_ptr<Unsettled>> m_unsettled;
};

// Stages the save of one photo position of record `recordId`: `stored` is the name its column held
// as read, `chosen` the file the user chose for it (empty: the position emptied), `remove` whether
// the user asked that the stored file go from the photo folder. A stored file the position no
// longer names is let go (Leave): removed with the rows when the user asked so, or when it is the
// record's own file of that position and kind, which the new photo replaces. The name the column
// takes goes to `name` (empty for an emptied position); false when the chosen photo was not
// written (see ImportPhotoFile).
bool StagePhotoPosition(PhotoStaging* staging, const QString& photoFolder, int recordId, int position, int tpImovel,
                        const QString& stored, const QString& chosen, bool remove, QString& name);

// The name photo position `position` (1..4) of the TabAux_Vistoria row `vistoriaId` holds now (empty
// for none); nothing when the row is not there. Asked inside a save's transaction, it tells whether
// another save changed the position since the read: a save that keeps the name it read writes no
// column, and its file would stay under a name no row holds. A failed query throws sql::Error.
std::optional<QString> StoredPhotoName(sql::Connection conn, qint64 vistoriaId, int position);

// Whether a TabAux_Vistoria row other than `vistoriaId` (0: any row) names the photo file in one of
// its four positions. A failed query counts as held, so that nothing is overwritten or deleted.
bool PhotoHeldByOtherRow(sql::Connection conn, const QString& name, qint64 vistoriaId);

// Every photo name the TabAux_Vistoria rows hold, in one pass: asked inside a write's transaction,
// what PhotoHeldByOtherRow answers for each name of a write that names many photos. A failed query
// throws sql::Error.
QSet<QString> PhotoNamesOfAllRows(sql::Connection conn);

// The photo names of the TabAux_Vistoria rows with these Ids, in their four positions; a name of
// one character or none names no photo. The second form adds them to `names`.
QStringList PhotoNamesOfRows(sql::Connection conn, const std::vector<qint64>& vistoriaIds);
void PhotoNamesOfRows(sql::Connection conn, const std::vector<qint64>& vistoriaIds, QSet<QString>& names);

// The file to read for the photo `name` that a committed row names: the file under the name, or,
// while none is there, the one waiting beside it under a private name (a save that committed the
// row and has not given the file its name yet, a save that took the file out of its name and has
// not committed, or a copy that died at either step, whose photo the leftover rule names at the
// next photo save). Empty for a name that leads out of the folder. Reads the folder when the name
// has no file: called aside.
QString PhotoFileToRead(const QString& photoFolder, const QString& name);

// Lists the photo folder aside (`stop` gives the wait up: nothing listed).
PhotoFolderListing ListPhotoFolder(const QString& photoFolder, const std::function<bool()>& stop = {});

// The leftover rule of a photo folder, inside a write transaction of its database (so that no other
// save of it commits meanwhile): the private files that copies of the program left there when they
// died at any step of a save (their owner gone, or untouched for a week: files::abandoned), and
// this process's own that a commit could not name, are judged by what this database's committed
// rows name (`whichNamed` answers which of the given names some row names):
//   - one beside a name that a row names and no file holds takes the name: a photo whose rows were
//     committed before it was named, or a photo taken out of its name by a write that was not;
//   - any other is a write's that was not committed, or a file its commit let go: it goes once it
//     has been untouched for a week, for a folder shared with another database (which the folders
//     dialog advises against) may hold that one's photo waiting for its name. Until then its name
//     counts as taken, so that no later photo's writing removes it.
// Returns the folder as the rule leaves it. Its file steps are made aside; `stop` gives the wait up
// (nothing listed; what is left waits for the next write).
PhotoFolderListing SettleLeftPhotos(const QString& photoFolder,
                                    const std::function<QSet<QString>(const QSet<QString>& names)>& whichNamed,
                                    const std::function<bool()>& stop = {});
// After a commit whose photo took another name (PhotoStaging::Refusal::takenAs): the rows that name
// `from` name `to`, in a transaction of their own. A failed write throws sql::Error.
void RenamePhotoInRows(sql::Connection conn, const QString& from, const QString& to);

// Which of `names` some TabAux_Vistoria row names (for SettleLeftPhotos). A failed query throws
// sql::Error.
QSet<QString> PhotoNamesNamed(sql::Connection conn, const QSet<QString>& names);

// Whether `name` is one the program gives photo `position` of record `recordId` with `extension`
// (PhotoFileName, any copy): the record's own file, which a new photo of the same kind replaces.
bool IsOwnPhotoName(const QString& name, int recordId, int position, int tpImovel, const QString& extension);

// Inside the transaction that deletes the rows that named them, before its commit: takes each file
// of `names` in the photo folder that no TabAux_Vistoria row names any more out of its name,
// through `staging`, so no file stays that no record names. A name another row still holds (a
// duplicated record shares its files), a failed query or a name outside the folder keeps its file.
// The caller commits `staging` after the rows, or rolls it back before the transaction ends: another
// copy's save of a deleted row, which waits for the write lock, then finds no file it could put back.
void LetUnnamedPhotosGo(sql::Connection conn, const QString& photoFolder, const QSet<QString>& names,
                        PhotoStaging& staging);
