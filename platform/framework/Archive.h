#pragma once
// A document's file as a byte stream, for loading or storing in Serialize.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace fw {

// Thrown by a failed read or write; the document reports it and the operation fails.
struct ArchiveError {
    QString message;
};

class Archive {
public:
    enum Mode { load, store };
    Archive(QIODevice* file, Mode mode) : m_pFile(file), m_mode(mode) {}

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    QIODevice* GetFile() const { return m_pFile; }
    // Size of the file being loaded.
    qint64 GetLength() const;

    // Reads up to n bytes; fewer only at the end of the file.
    qint64 Read(void* buffer, qint64 n);
    QByteArray Read(qint64 n);
    // Writes all n bytes or throws.
    void Write(const void* buffer, qint64 n);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }

private:
    QIODevice* m_pFile;
    Mode m_mode;
};

} // namespace fw
