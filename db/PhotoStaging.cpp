#include "db/PhotoStaging.h"

#include "db/TextHelpers.h"

#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/imaging/PhotoShrink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

PhotoStaging::PhotoStaging(HeldElsewhere heldElsewhere) : m_heldElsewhere(std::move(heldElsewhere))
{
}

PhotoStaging::~PhotoStaging()
{
    Rollback();
}

bool PhotoStaging::Place(const QString& source, const QString& target, bool shrink, const std::function<bool()>& stop)
{
    return place(source, target, [&] {
        return shrink ? img::ShrinkPhotoFile(source, target, 640, 480) : img::CopyPhotoFile(source, target, stop);
    });
}

bool PhotoStaging::Place(const img::PhotoRead& photo, const QString& target, const std::function<bool()>& stop)
{
    return place(photo.source(), target, [&] { return photo.writeTo(target, stop); });
}

bool PhotoStaging::place(const QString& source, const QString& target, const std::function<bool()>& write)
{
    const QFileInfo from(source);
    // The stored photo chosen again: nothing to write, nothing to undo.
    if (from.exists() && from.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    Placed placed{target, QString()};
    if (QFileInfo::exists(target)) {
        // Kept aside under a hidden name of its own in the same folder, to be put back.
        {
            const QFileInfo to(target);
            QTemporaryFile aside(to.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(to.fileName())));
            if (!aside.open())
                return false;
            placed.kept = aside.fileName();
        } // the reserved name is free again for the copy
        if (!QFile::copy(target, placed.kept))
            return false;
    }
    if (!write()) {
        // The photo-file writes leave the target as it was when they fail.
        if (!placed.kept.isEmpty())
            QFile::remove(placed.kept);
        return false;
    }
    m_placed.push_back(placed);
    return true;
}

void PhotoStaging::RollbackTo(int mark)
{
    while (int(m_placed.size()) > mark) {
        const Placed p = m_placed.back();
        m_placed.pop_back();
        QFile::remove(p.target);
        if (!p.kept.isEmpty())
            QFile::rename(p.kept, p.target);
    }
}

void PhotoStaging::Commit()
{
    for (const Placed& p : m_placed)
        if (!p.kept.isEmpty())
            QFile::remove(p.kept);
    m_placed.clear();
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
