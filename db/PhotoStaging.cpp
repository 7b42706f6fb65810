#include "db/PhotoStaging.h"

#include "db/TextHelpers.h"

#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/imaging/PhotoShrink.h"
#include "platform/threads/Stop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

PhotoStaging::PhotoStaging(HeldElsewhere heldElsewhere) : m_heldElsewhere(std::move(heldElsewhere))
{
}

PhotoStaging::~PhotoStaging()
{
    Rollback();
}

bool PhotoStaging::Place(const QString& source, const QString& target, bool shrink, const std::function<bool()>& stop)
{
    return place(source, target, stop, [source, target, shrink](const std::function<bool()>& givenUp) {
        return shrink ? img::ShrinkPhotoFile(source, target, 640, 480) : img::CopyPhotoFile(source, target, givenUp);
    });
}

bool PhotoStaging::Place(const img::PhotoRead& photo, const QString& target, const std::function<bool()>& stop)
{
    return place(photo.source(), target, stop,
                 [photo, target](const std::function<bool()>& givenUp) { return photo.writeTo(target, givenUp); });
}

// A step given up while it waited: it still ends, and undoes itself, on its own thread.
struct PhotoStaging::Unsettled {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    void finish()
    {
        const std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return done; });
    }
    // Finishes the step however its call returns.
    struct Finish {
        std::shared_ptr<Unsettled> step;
        ~Finish() { step->finish(); }
    };
};

namespace {

// Puts the files of `placed` back as they were, the last placed first.
void undo(const std::vector<PhotoStaging::Placed>& placed)
{
    for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
        QFile::remove(p->target);
        if (!p->kept.isEmpty())
            QFile::rename(p->kept, p->target);
    }
}

} // namespace

bool PhotoStaging::place(const QString& source, const QString& target, const std::function<bool()>& stop, Write write)
{
    // The file steps are made aside: a photo folder on a share that stops answering holds that
    // thread, and a stop of the job (or `stop`) gives the placing up; it is undone once it ends.
    struct Placing {
        std::atomic<bool> givenUp{false};
        bool same = false, written = false;
        Placed placed;
    };
    const auto placing = std::make_shared<Placing>();
    const auto step = std::make_shared<Unsettled>();
    const bool ended = thr::waitAside(
        [source, target, write = std::move(write), placing, step](const std::function<bool()>& keep) {
            const Unsettled::Finish finish{step};
            const QFileInfo from(source);
            // The stored photo chosen again: nothing to write, nothing to undo.
            if (from.exists() && from.canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
                placing->same = true;
                return;
            }
            Placed placed{target, QString()};
            if (QFileInfo::exists(target)) {
                // Kept aside under a hidden name of its own in the same folder, to be put back.
                {
                    const QFileInfo to(target);
                    QTemporaryFile aside(to.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(to.fileName())));
                    if (!aside.open())
                        return;
                    placed.kept = aside.fileName();
                } // the reserved name is free again for the copy
                if (!QFile::copy(target, placed.kept))
                    return;
            }
            if (!write([placing] { return placing->givenUp.load(); })) {
                // The photo-file writes leave the target as it was when they fail.
                if (!placed.kept.isEmpty())
                    QFile::remove(placed.kept);
                return;
            }
            if (!keep()) {
                undo({placed});
                return;
            }
            placing->placed = placed;
            placing->written = true;
        },
        std::chrono::milliseconds::max(), stop);
    if (!ended) {
        placing->givenUp = true;
        m_unsettled.push_back(step);
        return false;
    }
    if (placing->same)
        return true;
    if (!placing->written)
        return false;
    m_placed.push_back(placing->placed);
    return true;
}

void PhotoStaging::RollbackTo(int mark)
{
    if (int(m_placed.size()) <= mark)
        return;
    std::vector<Placed> back(m_placed.begin() + mark, m_placed.end());
    m_placed.resize(std::size_t(mark));
    // In a stopped job a share that stops answering is not waited for past half a second: the files
    // are put back when it answers again.
    const auto step = std::make_shared<Unsettled>();
    if (!thr::waitAside(
            [back = std::move(back), step](const std::function<bool()>&) {
                const Unsettled::Finish finish{step};
                undo(back);
            },
            std::chrono::milliseconds::max(), {}, true, std::chrono::milliseconds(500)))
        m_unsettled.push_back(step);
}

void PhotoStaging::WhenSettled(std::function<void()> then)
{
    thr::waitAside(
        [pending = m_unsettled, then = std::move(then)](const std::function<bool()>&) {
            for (const auto& step : pending)
                step->wait();
            then();
        },
        std::chrono::milliseconds::max(), {}, true, std::chrono::milliseconds(500));
}

void PhotoStaging::Commit()
{
    std::vector<Placed> done;
    done.swap(m_placed);
    if (std::none_of(done.begin(), done.end(), [](const Placed& p) { return !p.kept.isEmpty(); }))
        return;
    thr::waitAside(
        [done = std::move(done)](const std::function<bool()>&) {
            for (const Placed& p : done)
                if (!p.kept.isEmpty())
                    QFile::remove(p.kept);
        },
        std::chrono::milliseconds::max(), {}, true, std::chrono::milliseconds(500));
}

bool PhotoHeldByOtherRow(sql::Connection conn, const QString& name, qint64 vistoriaId)
{
    if (name.isEmpty())
        return false;
    try {
        const QVariant n = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Vistoria WHERE Id <> ?1 AND (Foto1_Loc = ?2 OR "
                                                      "Foto2_Loc = ?2 OR Foto3_Loc = ?2 OR Foto4_Loc = ?2)"),
                                       {vistoriaId, name});
        return n.toLongLong() > 0;
    } catch (const sql::Error&) {
        return true;
    }
}

namespace {

// Calls `take` with each photo name of the TabAux_Vistoria rows with these Ids.
template <typename Take>
void forEachPhotoNameOfRows(sql::Connection conn, const std::vector<qint64>& vistoriaIds, Take take)
{
    // In batches well inside SQLite's parameter limit.
    constexpr std::size_t kBatch = 500;
    for (std::size_t start = 0; start < vistoriaIds.size(); start += kBatch) {
        const std::size_t end = std::min(vistoriaIds.size(), start + kBatch);
        QString text = QStringLiteral("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria WHERE Id IN (");
        QVariantList params;
        for (std::size_t i = start; i < end; ++i) {
            text += i > start ? QStringLiteral(",?") : QStringLiteral("?");
            params << vistoriaIds[i];
        }
        text += u')';
        sql::Statement st = conn.prepare(text);
        st.bindAll(params);
        while (st.step())
            for (int c = 0; c < 4; ++c) {
                const QString name = st.isNull(c) ? QString() : st.columnText(c);
                if (name.size() > 1)
                    take(name);
            }
    }
}

} // namespace

void PhotoNamesOfRows(sql::Connection conn, const std::vector<qint64>& vistoriaIds, QSet<QString>& names)
{
    forEachPhotoNameOfRows(conn, vistoriaIds, [&names](const QString& name) { names.insert(name); });
}

QStringList PhotoNamesOfRows(sql::Connection conn, const std::vector<qint64>& vistoriaIds)
{
    QStringList names;
    QSet<QString> seen;
    forEachPhotoNameOfRows(conn, vistoriaIds, [&](const QString& name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    });
    return names;
}

void RemoveUnnamedPhotos(sql::Connection conn, const QString& photoFolder, const QSet<QString>& names)
{
    if (names.isEmpty())
        return;
    // One pass over the inspections: the names of `names` some row still holds.
    QSet<QString> held;
    try {
        sql::Statement st = conn.prepare(QStringLiteral("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria"));
        while (st.step())
            for (int c = 0; c < 4; ++c)
                if (!st.isNull(c)) {
                    const QString name = st.columnText(c);
                    if (names.contains(name))
                        held.insert(name);
                }
    } catch (const sql::Error&) {
        return;
    }
    for (const QString& name : names) {
        if (name.size() <= 1 || held.contains(name))
            continue;
        const QString path = PhotoPathInFolder(photoFolder, name);
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

void RemoveUnnamedPhotos(sql::Connection conn, const QString& photoFolder, const QStringList& names)
{
    RemoveUnnamedPhotos(conn, photoFolder, QSet<QString>(names.begin(), names.end()));
}
