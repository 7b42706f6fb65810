/*
 * Moves bytes between a caller's buffer and a device it does not own, turning the device's failure
 * results into a thrown ArchiveError.
 */
#include "Archive.h"

#include <QIODevice>

namespace fw {

qint64 Archive::GetLength() const
{
    return m_pFile->size();
}

qint64 Archive::Read(void* buffer, qint64 n)
{
    const qint64 got = m_pFile->read(static_cast<char*>(buffer), n);
    if (got < 0)
        throw ArchiveError{m_pFile->errorString()};
    return got;
}

QByteArray Archive::Read(qint64 n)
{
    // A negative n gives an empty array; the second resize cuts the tail that a short read left
    // unfilled.
    QByteArray bytes(static_cast<qsizetype>(qMax<qint64>(0, n)), Qt::Uninitialized);
    bytes.resize(static_cast<qsizetype>(Read(bytes.data(), bytes.size())));
    return bytes;
}

void Archive::Write(const void* buffer, qint64 n)
{
    if (m_pFile->write(static_cast<const char*>(buffer), n) != n)
        throw ArchiveError{m_pFile->errorString()};
}

} // namespace fw
