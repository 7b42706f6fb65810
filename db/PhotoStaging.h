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
// its transaction begins and before it knows their names (WriteAhead), and only puts them in place
// inside it (PlaceAhead), so that it holds the database's write lock for as short a time as it can:
//
//   auto ahead = fotos.WriteAhead(photo, photoFolder, QStringLiteral("0_Apto_F1.jpg"));   // no transaction
//   ... sql::Transaction tx(conn); write the row; fotos.PlaceAhead(ahead, target); tx.commit(); fotos.Commit();
//
// A photo's name is fixed by its record and position, so two users who save a photo in the same
// position write the same name. A save that copies its photos before its transaction begins (a
// record form) therefore places them with its rows (PlaceWithTheRows): the copies wait beside
// their names, and PutInPlace, inside the transaction that holds the database's write lock, puts
// them in place only where no other save put a file since the user saw the record. A position
// the save empties, or gives a photo of another name, lets its old file go (Leave) under the same
// check, and a file the user asked to remove goes with the rows.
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

    // From now on Place only writes each photo beside its target; PutInPlace puts them in place.
    // `namedByRow` answers whether any inspection row (the record's own too) names a file.
    void PlaceWithTheRows(HeldElsewhere namedByRow);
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
    };
    // With PlaceWithTheRows: the save lets the photo file `target` go from its position (emptied,
    // or given a photo of another name). PutInPlace takes that only while the file is the one the
    // user saw there (Seen), or one no row names; with `remove` the file then goes with the rows,
    // unless another record's row names it.
    void Leave(const QString& target, bool remove);
    // Puts the photos written so far in place, and lets the files left go, inside the write's
    // transaction. False at the first that cannot, told in `refusal`; the rest wait, and Rollback
    // takes everything back.
    bool PutInPlace(Refusal& refusal, const std::function<bool()>& stop = {});
    // Whether photos or files left wait for PutInPlace.
    bool HasWaiting() const { return !m_staged.empty() || !m_left.empty(); }

    // Nested writes (a row inside a workbook): the files placed since a mark go back alone.
    int Mark() const { return int(m_placed.size()); }
    void RollbackTo(int mark);
    void Rollback();
    // The rows are in: the files kept aside go.
    void Commit();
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
// longer names is let go (Leave). The name the column takes goes to `name` (empty for an emptied
// position); false when the chosen photo was not written (see ImportPhotoFile).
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

// Inside the transaction that deletes the rows that named them, before its commit: takes each file
// of `names` in the photo folder that no TabAux_Vistoria row names any more out of its name,
// through `staging`, so no file stays that no record names. A name another row still holds (a
// duplicated record shares its files), a failed query or a name outside the folder keeps its file.
// The caller commits `staging` after the rows, or rolls it back before the transaction ends: another
// copy's save of a deleted row, which waits for the write lock, then finds no file it could put back.
void LetUnnamedPhotosGo(sql::Connection conn, const QString& photoFolder, const QSet<QString>& names,
                        PhotoStaging& staging);
