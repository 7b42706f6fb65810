#pragma once
// The recent-file list, kept in the settings under "Recent File List" as File1, File2, ...

#include <QString>
#include <QStringList>

namespace fw {

class RecentFileList {
public:
    explicit RecentFileList(int maxSize = 4, const QString& section = QStringLiteral("Recent File List"),
                            const QString& entryFormat = QStringLiteral("File%1"));

    int maxSize() const { return m_maxSize; }
    const QStringList& items() const { return m_items; }
    int size() const { return static_cast<int>(m_items.size()); }
    QString at(int index) const { return m_items.value(index); }

    // Puts the path first; a path already listed moves up; the oldest falls off.
    void Add(const QString& path);
    void Remove(int index);
    void ReadList();
    void WriteList() const;

private:
    int m_maxSize;
    QString m_section;
    QString m_entryFormat;
    QStringList m_items;
};

} // namespace fw
