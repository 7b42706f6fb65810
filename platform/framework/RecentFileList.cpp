/*
 * Keeps a most-recent-first list of paths in memory; the settings change only when WriteList runs,
 * and ReadList replaces what memory holds.
 */
#include "RecentFileList.h"

#include "Profile.h"

namespace fw {

RecentFileList::RecentFileList(int maxSize, const QString& section, const QString& entryFormat)
    : m_maxSize(qBound(0, maxSize, 16)), m_section(section), m_entryFormat(entryFormat)
{
}

void RecentFileList::Add(const QString& path)
{
    if (path.isEmpty() || m_maxSize == 0)
        return;
    m_items.removeAll(path);
    m_items.prepend(path);
    while (m_items.size() > m_maxSize)
        m_items.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

void RecentFileList::ReadList()
{
    m_items.clear();
    for (int i = 0; i < m_maxSize; ++i) {
        const QString path = Profile::GetString(m_section, m_entryFormat.arg(i + 1));
        // Gaps and repeats are skipped, so File1 empty and File2 set gives a list whose index 0 is
        // File2's path.
        if (!path.isEmpty() && !m_items.contains(path))
            m_items.append(path);
    }
}

void RecentFileList::WriteList() const
{
    // Cleared first, or a list that shrank would leave its old higher-numbered entries behind.
    Profile::RemoveSection(m_section);
    for (int i = 0; i < m_items.size(); ++i)
        Profile::WriteString(m_section, m_entryFormat.arg(i + 1), m_items[i]);
}

} // namespace fw
