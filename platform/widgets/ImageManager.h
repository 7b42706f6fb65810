#pragma once
// The icons of the commands on a window's bars, by command id and size. Strips list which
// commands have an icon of which size (16 or 32 pixels); each icon comes from the program's
// icon table, or from the square of a real picture strip when one is given. A button decides
// between its large and small look by whether its command has a 32-pixel icon here.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

#include <map>
#include <vector>

namespace kit {

class ImageManager {
public:
    // The commands of strip stripId have icons of the given size, taken from the icon table.
    // A command listed again (another strip, or twice in one) keeps its first icon of a size.
    void SetIcons(int stripId, const std::vector<int>& ids, QSize size);
    // The same, each command taking the square of the picture strip at its position.
    void SetIcons(const std::vector<QImage>& strip, const std::vector<int>& ids, QSize size);
    // A picture strip read from a file and cut into squares (a valid transparent colour becomes
    // transparent); false when it cannot be read.
    bool LoadStrip(const QString& path, const std::vector<int>& ids, QSize size, const QColor& transparent = QColor());

    // Every size known for the command (an empty icon when none).
    QIcon icon(int id) const;
    // Whether the command is listed with an icon of that edge (16 or 32).
    bool hasIcon(int id, int edge) const;
    bool contains(int id) const { return m_entries.count(id) != 0; }
    // The strips loaded, in order.
    const std::vector<int>& strips() const { return m_strips; }

    void RemoveAll();

private:
    struct Entry {
        std::map<int, QIcon> bySize; // edge -> icon
    };
    Entry& entry(int id) { return m_entries[id]; }
    std::map<int, Entry> m_entries;
    std::vector<int> m_strips;
};

} // namespace kit
