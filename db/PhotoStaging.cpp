#include "db/PhotoStaging.h"

#include "db/TextHelpers.h"

#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/files/Links.h"
#include "platform/files/Replace.h"
#include "platform/imaging/PhotoShrink.h"
#include "platform/threads/Stop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

struct PhotoStaging::Placed {
    std::string target; // links followed
    files::Placed placed;
};

struct PhotoStaging::Ahead {
    std::string written; // the private file, the folder's links followed
    std::atomic<bool> taken{false}; // put in place, or removed
};

struct PhotoStaging::Staged {
    QString target; // as named
    std::string path; // the target, links followed
    std::string written;
    bool replaces = false; // a file held the name when the photo was written
};

PhotoStaging::PhotoStaging(HeldElsewhere heldElsewhere)
    : m_writingBatch(std::make_shared<files::WritingBatch>()), m_heldElsewhere(std::move(heldElsewhere))
{
}

PhotoStaging::~PhotoStaging()
{
    Rollback();
}

bool PhotoStaging::Place(const QString& source, const QString& target, bool shrink, const std::function<bool()>& stop)
{
    return place(source, target, stop, [source, target, shrink](int fd, const std::function<bool()>& givenUp) {
        return shrink ? img::PhotoRead(source, QSize(640, 480)).writeInto(fd, target, givenUp)
                      : img::CopyPhotoInto(source, fd, givenUp);
    });
}

bool PhotoStaging::Place(const img::PhotoRead& photo, const QString& target, const std::function<bool()>& stop)
{
    return place(photo.source(), target, stop, [photo, target](int fd, const std::function<bool()>& givenUp) {
        return photo.writeInto(fd, target, givenUp);
    });
}

void PhotoStaging::PlaceWithTheRows(HeldElsewhere namedByRow)
{
    m_withTheRows = true;
    m_namedByRow = std::move(namedByRow);
}

void PhotoStaging::Seen(const QString& name, const std::optional<files::Identity>& identity)
{
    m_seen.insert(name, identity);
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

// Whether a save may take a photo name from the file it holds now (`now`, null when none): a file
// the user saw under the name (`seen`: not seen at all; seen, with no answer of what file; seen as
// a file), or a file no row names (`named`). EEXIST, with the file in `found`, when another save
// put it there since the user saw the record.
int judgeName(const struct stat* now, const std::optional<std::optional<files::Identity>>& seen, bool named,
              std::optional<files::Identity>& found)
{
    if (!now)
        return 0;
    const files::Identity there = files::identityOf(*now);
    if (seen && (!*seen || **seen == there))
        return 0;
    if (!named)
        return 0;
    found = there;
    return EEXIST;
}

// Takes back the files of `placed`, the last placed first; a file that a later save put under a
// name since stays.
void undo(const std::vector<std::shared_ptr<const PhotoStaging::Placed>>& placed)
{
    for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
        const files::Writing writing((*p)->target);
        files::takeBack((*p)->target, (*p)->placed);
    }
}

} // namespace

std::shared_ptr<PhotoStaging::Ahead> PhotoStaging::WriteAhead(const img::PhotoRead& photo, const QString& folder,
                                                              const QString& provisionalName,
                                                              const std::function<bool()>& stop)
{
    // Written aside, as Place writes: a share that stops answering holds that thread, not the job.
    struct Writing {
        std::atomic<bool> givenUp{false};
        int error = ECANCELED;
        std::shared_ptr<Ahead> ahead;
    };
    const auto writing = std::make_shared<Writing>();
    const auto step = std::make_shared<Unsettled>();
    const QString target = QDir(folder).filePath(provisionalName);
    const bool ended = thr::waitAside(
        [photo, target, writing, step](const std::function<bool()>& keep) {
            const Unsettled::Finish finish{step};
            std::filesystem::path path;
            std::error_code ec;
            if (!files::resolveLinks(QFile::encodeName(target).toStdString(), path, ec)) {
                writing->error = ec.value();
                return;
            }
            const files::Writing file(path.string());
            std::string written;
            const int fd = file.createTemporary(written);
            if (fd < 0) {
                writing->error = errno;
                return;
            }
            int e = 0;
            if (!photo.writeInto(fd, target, [writing] { return writing->givenUp.load(); }) || ::fsync(fd) != 0)
                e = errno ? errno : EIO;
            if (::close(fd) != 0 && e == 0)
                e = errno;
            if (e == 0 && keep()) {
                auto ahead = std::make_shared<Ahead>();
                ahead->written = written;
                writing->ahead = std::move(ahead);
                writing->error = 0;
                return;
            }
            ::unlink(written.c_str());
            writing->error = e ? e : ECANCELED;
        },
        std::chrono::milliseconds::max(), stop);
    if (!ended) {
        writing->givenUp = true;
        m_unsettled.push_back(step);
        m_lastError = ECANCELED;
        return nullptr;
    }
    m_lastError = writing->error;
    if (writing->ahead)
        m_ahead.push_back(writing->ahead);
    return writing->ahead;
}

void PhotoStaging::PlaceAhead(const std::vector<std::pair<std::shared_ptr<Ahead>, QString>>& photos,
                              std::vector<bool>& placed, const std::function<bool()>& stop)
{
    std::vector<Job> jobs;
    jobs.reserve(photos.size());
    for (const auto& [ahead, target] : photos) {
        // A photo that was put in place already, or never written, has nothing to give.
        const QString source = ahead ? QFile::decodeName(QByteArray::fromStdString(ahead->written)) : QString();
        jobs.push_back({source, target,
                        [source](int fd, const std::function<bool()>& givenUp) {
                            return !source.isEmpty() && img::CopyPhotoInto(source, fd, givenUp);
                        },
                        ahead && !ahead->taken ? ahead : nullptr});
    }
    placeAll(std::move(jobs), stop, placed);
}

void PhotoStaging::dropAhead()
{
    if (m_ahead.empty())
        return;
    std::vector<std::shared_ptr<Ahead>> ahead;
    ahead.swap(m_ahead);
    const auto step = std::make_shared<Unsettled>();
    if (!thr::waitAside(
            [ahead = std::move(ahead), step](const std::function<bool()>&) {
                const Unsettled::Finish finish{step};
                for (const auto& a : ahead)
                    if (!a->taken.exchange(true))
                        ::unlink(a->written.c_str());
            },
            std::chrono::milliseconds::max(), {}, true, std::chrono::milliseconds(500)))
        m_unsettled.push_back(step);
}

bool PhotoStaging::place(const QString& source, const QString& target, const std::function<bool()>& stop, Write write,
                         std::shared_ptr<Ahead> ahead)
{
    std::vector<bool> done;
    placeAll({{source, target, std::move(write), std::move(ahead)}}, stop, done);
    return done.front();
}

void PhotoStaging::placeAll(std::vector<Job> jobs, const std::function<bool()>& stop, std::vector<bool>& done)
{
    // The file steps are made aside, all of them in one step: a photo folder on a share that stops
    // answering holds that thread, and a stop of the job (or `stop`) gives the placing up; it is
    // undone once it ends.
    struct Placing {
        bool same = false;
        int error = ECANCELED;
        std::shared_ptr<const Placed> placed;
        std::shared_ptr<const Staged> staged;
    };
    struct Batch {
        std::atomic<bool> givenUp{false};
        std::vector<Placing> placings;
    };
    const auto batch = std::make_shared<Batch>();
    batch->placings.resize(jobs.size());
    const auto step = std::make_shared<Unsettled>();
    const bool withTheRows = m_withTheRows;
    const bool ended = thr::waitAside(
        [jobs = std::move(jobs), withTheRows, batch, step](const std::function<bool()>& keep) {
            const Unsettled::Finish finish{step};
            for (std::size_t i = 0; i < jobs.size() && !batch->givenUp; ++i) {
                const Job& job = jobs[i];
                Placing& placing = batch->placings[i];
                // The stored photo chosen again: nothing to write, nothing to undo (a photo written
                // ahead, a private file, is no stored photo).
                const QFileInfo from(job.source);
                if (!job.ahead && from.exists() && from.canonicalFilePath() == QFileInfo(job.target).canonicalFilePath()) {
                    placing.same = true;
                    placing.error = 0;
                    continue;
                }
                // A link in the photo folder stays a link: the file it names is the one written.
                std::filesystem::path path;
                std::error_code ec;
                if (!files::resolveLinks(QFile::encodeName(job.target).toStdString(), path, ec)) {
                    placing.error = ec.value();
                    continue;
                }
                const files::Writing writing(path.string());
                std::string written;
                int e = 0;
                // A photo written ahead in the target's folder only takes the name.
                if (job.ahead && std::filesystem::path(job.ahead->written).parent_path() == path.parent_path()
                    && !job.ahead->taken.exchange(true)) {
                    written = job.ahead->written;
                } else {
                    const int fd = writing.createTemporary(written);
                    if (fd < 0) {
                        placing.error = errno;
                        continue;
                    }
                    e = job.write(fd, [batch] { return batch->givenUp.load(); }) && ::fsync(fd) == 0 ? 0 : errno;
                    if (::close(fd) != 0 && e == 0)
                        e = errno;
                }
                if (e == 0 && withTheRows) {
                    if (keep()) {
                        struct stat st;
                        const bool replaces = ::lstat(path.c_str(), &st) == 0;
                        placing.staged =
                            std::make_shared<const Staged>(Staged{job.target, path.string(), written, replaces});
                        placing.error = 0;
                        continue;
                    }
                    e = ECANCELED;
                }
                if (e == 0) {
                    auto placed = std::make_shared<Placed>();
                    placed->target = path.string();
                    e = files::putInPlace(written, placed->target, keep, placed->placed, {}, true);
                    if (e == 0) {
                        placing.placed = std::move(placed);
                        placing.error = 0;
                        continue;
                    }
                }
                ::unlink(written.c_str());
                placing.error = e ? e : EIO;
            }
        },
        std::chrono::milliseconds::max(), stop);
    done.assign(batch->placings.size(), false);
    if (!ended) {
        batch->givenUp = true;
        m_unsettled.push_back(step);
        m_lastError = ECANCELED;
        return;
    }
    m_lastError = 0;
    for (std::size_t i = 0; i < batch->placings.size(); ++i) {
        const Placing& placing = batch->placings[i];
        if (placing.error != 0)
            m_lastError = placing.error;
        if (placing.staged)
            m_staged.push_back(placing.staged);
        else if (placing.placed)
            m_placed.push_back(placing.placed);
        done[i] = placing.same || placing.staged || placing.placed;
    }
}

void PhotoStaging::Leave(const QString& target, bool remove)
{
    m_left.push_back({target, remove});
}

std::optional<std::optional<files::Identity>> PhotoStaging::seenAs(const QString& name) const
{
    // Not seen (no entry), seen as a file not known yet (nullopt), or seen as this file.
    std::optional<std::optional<files::Identity>> seen;
    if (m_seen.contains(name))
        seen = m_seen.value(name);
    return seen;
}

bool PhotoStaging::PutInPlace(Refusal& refusal, const std::function<bool()>& stop)
{
    // The files left first: nothing is written in place when one of them changed.
    while (!m_left.empty()) {
        const Left left = m_left.front();
        m_left.erase(m_left.begin());
        // Asked here, inside the caller's transaction: the database's connection stays on its thread.
        const QString name = QFileInfo(left.target).fileName();
        const bool named = m_namedByRow && m_namedByRow(name);
        const bool remove = left.remove && !IsHeldElsewhere(name);
        const auto seen = seenAs(name);
        struct Leaving {
            int error = ECANCELED;
            std::optional<files::Identity> found;
            std::shared_ptr<const Placed> placed;
        };
        const auto leaving = std::make_shared<Leaving>();
        const auto step = std::make_shared<Unsettled>();
        const bool ended = thr::waitAside(
            [target = left.target, remove, named, seen, leaving, step](const std::function<bool()>&) {
                const Unsettled::Finish finish{step};
                std::filesystem::path path;
                std::error_code ec;
                if (!files::resolveLinks(QFile::encodeName(target).toStdString(), path, ec)) {
                    leaving->error = ec.value();
                    return;
                }
                const auto allow = [&](const struct stat* now) { return judgeName(now, seen, named, leaving->found); };
                if (!remove) {
                    struct stat st;
                    const bool there = ::lstat(path.c_str(), &st) == 0;
                    leaving->error = there || errno == ENOENT ? allow(there ? &st : nullptr) : errno;
                    return;
                }
                const files::Writing writing(path.string());
                auto placed = std::make_shared<Placed>();
                placed->target = path.string();
                leaving->error = files::moveAside(writing, placed->target, placed->placed, allow);
                if (leaving->error == 0 && !placed->placed.kept.empty())
                    leaving->placed = std::move(placed);
            },
            std::chrono::milliseconds::max(), stop);
        if (!ended) {
            m_unsettled.push_back(step);
            refusal = {left.target, ECANCELED, std::nullopt};
            return false;
        }
        if (leaving->error != 0) {
            refusal = {left.target, leaving->error, leaving->found};
            return false;
        }
        if (leaving->placed)
            m_placed.push_back(leaving->placed);
    }
    // New names first: a step that fails after them takes them back by removing them alone, where
    // putting an old photo back needs its name again.
    std::stable_partition(m_staged.begin(), m_staged.end(), [](const auto& s) { return !s->replaces; });
    while (!m_staged.empty()) {
        const std::shared_ptr<const Staged> staged = m_staged.front();
        // Asked here, inside the caller's transaction: the database's connection stays on its thread.
        const QString name = QFileInfo(staged->target).fileName();
        const bool named = m_namedByRow && m_namedByRow(name);
        const auto seen = seenAs(name);
        struct Putting {
            int error = ECANCELED;
            std::optional<files::Identity> found;
            std::shared_ptr<const Placed> placed;
        };
        const auto putting = std::make_shared<Putting>();
        const auto step = std::make_shared<Unsettled>();
        const bool ended = thr::waitAside(
            [staged, named, seen, putting, step](const std::function<bool()>& keep) {
                const Unsettled::Finish finish{step};
                const files::Writing writing(staged->path);
                // A name that holds a file is taken for the file the user saw there, or for one no
                // row names (left behind when a record's photo took another extension).
                const auto allow = [&](const struct stat* now) { return judgeName(now, seen, named, putting->found); };
                auto placed = std::make_shared<Placed>();
                placed->target = staged->path;
                // An old photo that cannot be kept aside is not replaced: the write may still roll back.
                putting->error = files::putInPlace(staged->written, staged->path, keep, placed->placed, allow, true);
                if (putting->error == 0)
                    putting->placed = std::move(placed);
                else
                    ::unlink(staged->written.c_str());
            },
            std::chrono::milliseconds::max(), stop);
        m_staged.erase(m_staged.begin());
        if (!ended) {
            m_unsettled.push_back(step);
            refusal = {staged->target, ECANCELED, std::nullopt};
            return false;
        }
        if (!putting->placed) {
            refusal = {staged->target, putting->error, putting->found};
            return false;
        }
        m_placed.push_back(putting->placed);
    }
    return true;
}

void PhotoStaging::RollbackTo(int mark)
{
    if (int(m_placed.size()) <= mark)
        return;
    std::vector<std::shared_ptr<const Placed>> back(m_placed.begin() + mark, m_placed.end());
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

void PhotoStaging::Rollback()
{
    RollbackTo(0);
    dropAhead();
    m_left.clear();
    if (m_staged.empty())
        return;
    std::vector<std::shared_ptr<const Staged>> staged;
    staged.swap(m_staged);
    const auto step = std::make_shared<Unsettled>();
    if (!thr::waitAside(
            [staged = std::move(staged), step](const std::function<bool()>&) {
                const Unsettled::Finish finish{step};
                for (const auto& s : staged)
                    ::unlink(s->written.c_str());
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
    dropAhead();
    std::vector<std::shared_ptr<const Placed>> done;
    done.swap(m_placed);
    if (std::none_of(done.begin(), done.end(), [](const auto& p) { return !p->placed.kept.empty(); }))
        return;
    const auto step = std::make_shared<Unsettled>();
    if (!thr::waitAside(
            [done = std::move(done), step](const std::function<bool()>&) {
                const Unsettled::Finish finish{step};
                for (const auto& p : done)
                    if (!p->placed.kept.empty())
                        ::unlink(p->placed.kept.c_str());
            },
            std::chrono::milliseconds::max(), {}, true, std::chrono::milliseconds(500)))
        m_unsettled.push_back(step);
}

bool StagePhotoPosition(PhotoStaging* staging, const QString& photoFolder, int recordId, int position, int tpImovel,
                        const QString& stored, const QString& chosen, bool remove, QString& name)
{
    name.clear();
    if (!chosen.isEmpty() && !ImportPhotoFile(chosen, recordId, position, tpImovel, name, false, photoFolder, staging))
        return false;
    // A name of one character or none names no photo.
    if (staging && stored.size() > 1 && stored != name)
        if (const QString path = PhotoPathInFolder(photoFolder, stored); !path.isEmpty())
            staging->Leave(path, remove);
    return true;
}

std::optional<QString> StoredPhotoName(sql::Connection conn, qint64 vistoriaId, int position)
{
    sql::Statement st = conn.prepare(QStringLiteral("SELECT Foto%1_Loc FROM TabAux_Vistoria WHERE Id = ?").arg(position));
    st.bindInt(1, vistoriaId);
    if (!st.step())
        return std::nullopt;
    return st.isNull(0) ? QString() : st.columnText(0);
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

namespace {

// Calls `take` with each photo name that some TabAux_Vistoria row holds, in one pass.
template <typename Take>
void forEachHeldPhotoName(sql::Connection conn, Take take)
{
    sql::Statement st = conn.prepare(QStringLiteral("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria"));
    while (st.step())
        for (int c = 0; c < 4; ++c)
            if (!st.isNull(c))
                take(st.columnText(c));
}

} // namespace

QSet<QString> PhotoNamesOfAllRows(sql::Connection conn)
{
    QSet<QString> names;
    forEachHeldPhotoName(conn, [&names](const QString& name) {
        if (!name.isEmpty())
            names.insert(name);
    });
    return names;
}

void LetUnnamedPhotosGo(sql::Connection conn, const QString& photoFolder, const QSet<QString>& names,
                        PhotoStaging& staging)
{
    if (names.isEmpty())
        return;
    // One pass over the inspections: the names of `names` some row still holds.
    QSet<QString> held;
    try {
        forEachHeldPhotoName(conn, [&](const QString& name) {
            if (names.contains(name))
                held.insert(name);
        });
    } catch (const sql::Error&) {
        return;
    }
    for (const QString& name : names) {
        if (name.size() <= 1 || held.contains(name))
            continue;
        if (const QString path = PhotoPathInFolder(photoFolder, name); !path.isEmpty())
            staging.Leave(path, true);
    }
    // A file that cannot be taken out stays, as a removal that failed; the others still go.
    PhotoStaging::Refusal refusal;
    while (!staging.PutInPlace(refusal)) {
    }
}
