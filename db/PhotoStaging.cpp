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

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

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

bool PhotoStaging::IsTaken(const QString& name) const
{
    return IsHeldElsewhere(name) || m_files.contains(name) || (m_namedByRow && m_namedByRow(name));
}

void PhotoStaging::FilesThere(const PhotoFolderListing& listing)
{
    m_files.unite(listing.files);
    // A private file of this write's own photo does not take its name from it.
    QSet<QString> own;
    for (const auto& s : m_staged)
        own.insert(QFile::decodeName(QByteArray::fromStdString(s->written)));
    for (auto it = listing.privates.cbegin(); it != listing.privates.cend(); ++it)
        for (const QString& path : it.value())
            if (!own.contains(path))
                m_files.insert(it.key());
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

// The private files of this process that a commit could not name: left to the leftover rule
// (SettleLeftPhotos), as those of a copy that died.
struct GivenUp {
    std::mutex m;
    std::set<std::string> paths;
};
GivenUp& givenUp()
{
    // Never destroyed: a commit's step aside may still end after the program's statics went.
    static GivenUp* g = new GivenUp;
    return *g;
}
void giveUp(const std::string& path)
{
    GivenUp& g = givenUp();
    const std::lock_guard lock(g.m);
    g.paths.insert(path);
}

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
                // A photo written ahead in the target's folder only takes the name; with the rows, a
                // private name of the target's, so that the leftover rule knows its name after a death.
                if (job.ahead && std::filesystem::path(job.ahead->written).parent_path() == path.parent_path()
                    && !job.ahead->taken.exchange(true)) {
                    written = job.ahead->written;
                    if (withTheRows) {
                        std::string own;
                        const int fd = writing.createTemporary(own);
                        if (fd < 0 || ::rename(written.c_str(), own.c_str()) != 0) {
                            placing.error = errno ? errno : EIO;
                            if (fd >= 0) {
                                ::close(fd);
                                ::unlink(own.c_str());
                            }
                            ::unlink(written.c_str());
                            continue;
                        }
                        ::close(fd);
                        written = own;
                    }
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
    // With the rows, a photo takes its name only at Commit: here its name is checked to be its own
    // still (another save, or another database on the same folder, may have taken it since it was
    // chosen); nothing goes under it before the commit.
    if (m_withTheRows) {
        for (const std::shared_ptr<const Staged>& staged : m_staged) {
            const QString name = QFileInfo(staged->target).fileName();
            if ((m_namedByRow && m_namedByRow(name)) || m_files.contains(name)) {
                refusal = {staged->target, EEXIST, std::nullopt};
                return false;
            }
            struct Looking {
                int error = ECANCELED;
                std::optional<files::Identity> found;
            };
            const auto looking = std::make_shared<Looking>();
            const auto step = std::make_shared<Unsettled>();
            const bool ended = thr::waitAside(
                [path = staged->path, looking, step](const std::function<bool()>&) {
                    const Unsettled::Finish finish{step};
                    struct stat st;
                    if (::lstat(path.c_str(), &st) == 0) {
                        looking->found = files::identityOf(st);
                        looking->error = EEXIST;
                    } else {
                        looking->error = errno == ENOENT ? 0 : errno;
                    }
                },
                std::chrono::milliseconds::max(), stop);
            if (!ended) {
                m_unsettled.push_back(step);
                refusal = {staged->target, ECANCELED, std::nullopt};
                return false;
            }
            if (looking->error != 0) {
                refusal = {staged->target, looking->error, looking->found};
                return false;
            }
        }
        return true;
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

std::vector<PhotoStaging::Refusal> PhotoStaging::Commit()
{
    dropAhead();
    std::vector<std::shared_ptr<const Staged>> staged;
    staged.swap(m_staged);
    std::vector<std::shared_ptr<const Placed>> done;
    done.swap(m_placed);
    m_left.clear();
    if (staged.empty() && std::none_of(done.begin(), done.end(), [](const auto& p) { return !p->placed.kept.empty(); }))
        return {};
    const auto unnamed = std::make_shared<std::vector<Refusal>>();
    const auto step = std::make_shared<Unsettled>();
    // The new photos take their names first, then the files let go go: a death in between leaves
    // both to the leftover rule, which finishes them by the committed rows.
    if (!thr::waitAside(
            [staged = std::move(staged), done = std::move(done), unnamed, step](const std::function<bool()>&) {
                const Unsettled::Finish finish{step};
                for (const auto& s : staged) {
                    int e;
                    {
                        const files::Writing writing(s->path);
                        e = files::detail::placeNew(s->written, s->path);
                    }
                    // A file another database or program put there since the check stays: the photo
                    // takes the next name of its record and position.
                    QString name = QFileInfo(s->target).fileName();
                    for (int tries = 0; e == EEXIST && tries < 100;) {
                        name = NextPhotoFileName(name);
                        if (name.isEmpty())
                            break;
                        const std::string path =
                            (std::filesystem::path(s->path).parent_path() / QFile::encodeName(name).toStdString()).string();
                        struct stat st;
                        if (::lstat(path.c_str(), &st) == 0)
                            continue;
                        ++tries;
                        const files::Writing writing(path);
                        if (files::detail::placeNew(s->written, path) == 0) {
                            Refusal r{s->target, EEXIST, std::nullopt};
                            r.takenAs = name;
                            unnamed->push_back(r);
                            e = -1;
                        }
                    }
                    if (e > 0) {
                        giveUp(s->written);
                        unnamed->push_back({s->target, e, std::nullopt});
                    }
                }
                for (const auto& p : done)
                    if (!p->placed.kept.empty())
                        ::unlink(p->placed.kept.c_str());
            },
            std::chrono::milliseconds::max(), {}, true, std::chrono::milliseconds(500))) {
        m_unsettled.push_back(step);
        return {};
    }
    return *unnamed;
}

bool StagePhotoPosition(PhotoStaging* staging, const QString& photoFolder, int recordId, int position, int tpImovel,
                        const QString& stored, const QString& chosen, bool remove, QString& name)
{
    name.clear();
    if (!chosen.isEmpty() && !ImportPhotoFile(chosen, recordId, position, tpImovel, name, false, photoFolder, staging))
        return false;
    // A name of one character or none names no photo. The record's own file of the kind of the new
    // photo is replaced by it: it goes once the rows name the new one.
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool replaced = dot > 0 && IsOwnPhotoName(stored, recordId, position, tpImovel, name.mid(dot));
    if (staging && stored.size() > 1 && stored != name)
        if (const QString path = PhotoPathInFolder(photoFolder, stored); !path.isEmpty())
            staging->Leave(path, remove || replaced);
    return true;
}

bool IsOwnPhotoName(const QString& name, int recordId, int position, int tpImovel, const QString& extension)
{
    const QString first = PhotoFileName(recordId, position, tpImovel, extension);
    if (first.isEmpty() || name.isEmpty())
        return false;
    if (name == first)
        return true;
    // "<Id>_<prefix>_F<n>_<copy><extension>", copy 2 and up.
    const QString stem = PhotoFileName(recordId, position, tpImovel, QString());
    if (!name.startsWith(stem + u'_') || !name.endsWith(extension))
        return false;
    bool ok = false;
    const int copy = QStringView(name).mid(stem.size() + 1, name.size() - stem.size() - 1 - extension.size()).toInt(&ok);
    return ok && copy >= 2 && PhotoFileName(recordId, position, tpImovel, extension, copy) == name;
}

namespace {

// The photo folder as one listing sees it, with the private files that copies left (abandoned, or
// this process's that a commit could not name) apart: their paths, targets and files.
struct Leftover {
    std::string path;
    QString target;
    struct stat st {};
    bool old = false; // untouched for longer than a save of any copy lasts
};
struct FolderLook {
    PhotoFolderListing listing;
    std::vector<Leftover> left;
};

void lookAt(const std::string& folder, const std::function<bool()>& keep, FolderLook& look)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    const long long week = std::chrono::duration_cast<std::chrono::nanoseconds>(files::kUnaskedOwnerKeeps).count();
    std::set<std::string> mine;
    {
        GivenUp& g = givenUp();
        const std::lock_guard lock(g.m);
        mine = g.paths;
    }
    while (const dirent* e = ::readdir(d)) {
        if (!keep())
            break;
        const std::string name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const std::size_t mark = name.rfind(".quoral-");
        if (name[0] != '.' || mark == std::string::npos || mark < 2) {
            look.listing.files.insert(QFile::decodeName(QByteArray::fromStdString(name)));
            continue;
        }
        const std::string target = name.substr(1, mark - 1);
        const std::optional<files::PrivateName> owner = files::privateName(name, files::temporaryPrefix(target));
        if (!owner)
            continue;
        const QString targetName = QFile::decodeName(QByteArray::fromStdString(target));
        const std::string path = folder + "/" + name;
        look.listing.privates[targetName] << QFile::decodeName(QByteArray::fromStdString(path));
        Leftover left;
        left.path = path;
        if (::lstat(left.path.c_str(), &left.st) != 0 || !S_ISREG(left.st.st_mode))
            continue;
        const long long changed = static_cast<long long>(left.st.st_ctim.tv_sec) * 1'000'000'000LL + left.st.st_ctim.tv_nsec;
        if (!mine.count(left.path) && !files::abandoned(*owner, changed, nowNs))
            continue;
        left.target = targetName;
        left.old = nowNs - changed >= week;
        look.left.push_back(std::move(left));
    }
    ::closedir(d);
}

} // namespace

PhotoFolderListing ListPhotoFolder(const QString& photoFolder, const std::function<bool()>& stop)
{
    const auto look = std::make_shared<FolderLook>();
    const std::string folder = QFile::encodeName(QDir(photoFolder).absolutePath()).toStdString();
    // Listed aside: a folder on a share that does not answer holds that thread, not the save.
    if (!thr::waitAside([folder, look](const std::function<bool()>& keep) { lookAt(folder, keep, *look); },
                        std::chrono::milliseconds::max(), stop))
        return {};
    return look->listing;
}

QString PhotoFileToRead(const QString& photoFolder, const QString& name)
{
    const QString path = PhotoPathInFolder(photoFolder, name);
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    FolderLook look;
    lookAt(QFile::encodeName(QDir(photoFolder).absolutePath()).toStdString(), [] { return true; }, look);
    // Of two waiting beside one name, the later save's (as the leftover rule chooses).
    QString newest = path;
    long long newestNs = -1;
    for (const QString& waiting : look.listing.privates.value(name)) {
        struct stat st;
        if (::stat(QFile::encodeName(waiting).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const long long ns = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
        if (ns > newestNs) {
            newestNs = ns;
            newest = waiting;
        }
    }
    return newest;
}

PhotoFolderListing SettleLeftPhotos(const QString& photoFolder,
                                    const std::function<QSet<QString>(const QSet<QString>& names)>& whichNamed,
                                    const std::function<bool()>& stop)
{
    const auto look = std::make_shared<FolderLook>();
    const std::string folder = QFile::encodeName(QDir(photoFolder).absolutePath()).toStdString();
    if (!thr::waitAside([folder, look](const std::function<bool()>& keep) { lookAt(folder, keep, *look); },
                        std::chrono::milliseconds::max(), stop))
        return {};
    if (look->left.empty())
        return look->listing;
    QSet<QString> targets;
    for (const Leftover& l : look->left)
        targets.insert(l.target);
    QSet<QString> named;
    try {
        named = whichNamed(targets);
    } catch (const sql::Error&) {
        // Not known what the rows name: everything waits for a later write.
        return look->listing;
    }
    // The newest first: of two photos waiting for one name, the later save's.
    std::sort(look->left.begin(), look->left.end(), [](const Leftover& a, const Leftover& b) {
        return a.st.st_mtim.tv_sec != b.st.st_mtim.tv_sec ? a.st.st_mtim.tv_sec > b.st.st_mtim.tv_sec
                                                          : a.st.st_mtim.tv_nsec > b.st.st_mtim.tv_nsec;
    });
    const bool ended = thr::waitAside(
        [folder, look, named](const std::function<bool()>& keep) {
            for (const Leftover& l : look->left) {
                if (!keep())
                    return;
                const QString file = QFile::decodeName(QByteArray::fromStdString(l.path));
                const std::string target = folder + "/" + QFile::encodeName(l.target).toStdString();
                bool done = false;
                if (named.contains(l.target) && !look->listing.files.contains(l.target)) {
                    // Its row is committed (or a write that took it out of its name was not): it
                    // takes the name.
                    const files::Writing writing(target);
                    done = files::detail::placeNew(l.path, target) == 0;
                    if (done)
                        look->listing.files.insert(l.target);
                } else if (l.old) {
                    // A leftover no row of this database names: it goes once it is surely no other's
                    // (a database sharing the folder finishes its own within the week).
                    done = ::unlink(l.path.c_str()) == 0;
                }
                if (done) {
                    QStringList& privates = look->listing.privates[l.target];
                    privates.removeAll(file);
                    if (privates.isEmpty())
                        look->listing.privates.remove(l.target);
                    GivenUp& g = givenUp();
                    const std::lock_guard lock(g.m);
                    g.paths.erase(l.path);
                }
            }
        },
        std::chrono::milliseconds::max(), stop);
    return ended ? look->listing : PhotoFolderListing{};
}

void RenamePhotoInRows(sql::Connection conn, const QString& from, const QString& to)
{
    sql::Transaction tx(conn);
    for (int c = 1; c <= 4; ++c)
        conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto%1_Loc = ?1 WHERE Foto%1_Loc = ?2").arg(c), {to, from});
    tx.commit();
}

QSet<QString> PhotoNamesNamed(sql::Connection conn, const QSet<QString>& names)
{
    QSet<QString> named;
    if (names.isEmpty())
        return named;
    // A few are asked one by one; many in one pass over the inspections.
    if (names.size() > 16) {
        for (const QString& n : PhotoNamesOfAllRows(conn))
            if (names.contains(n))
                named.insert(n);
        return named;
    }
    for (const QString& n : names) {
        const QVariant count = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Vistoria WHERE Foto1_Loc = ?1 OR "
                                                          "Foto2_Loc = ?1 OR Foto3_Loc = ?1 OR Foto4_Loc = ?1"),
                                           {n});
        if (count.toLongLong() > 0)
            named.insert(n);
    }
    return named;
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
