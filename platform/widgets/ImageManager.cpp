/*
 * Keeps icons per command id and per pixel edge, filled either from the icon table or from the
 * squares of a picture strip. Both SetIcons overloads fold the requested size into an edge of 16
 * or 32 and leave an edge that is already filled alone, so the order of calls decides which icon a
 * command keeps. LoadStrip reads a file and passes its squares on; icon() later merges the edges
 * of one command into a single QIcon.
 */
#include "ImageManager.h"

#include "ImageStrip.h"
#include "widgets/Icons.h"

#include <QPixmap>

namespace kit {

namespace {
// Strips of 16 x 15 serve the 16-pixel size.
int edgeOf(QSize size)
{
    // A 16 x 15 strip gives 16; a 24 x 24 or 32 x 32 one gives 32.
    return size.width() >= 24 ? 32 : 16;
}
} // namespace

void ImageManager::SetIcons(int stripId, const std::vector<int>& ids, QSize size)
{
    m_strips.push_back(stripId);
    const int edge = edgeOf(size);
    for (int id : ids) {
        Entry& e = entry(id);
        // An id the table lacks still gets an entry, with an empty icon, so hasIcon() reports what
        // was listed, not whether there is a picture.
        if (!e.bySize.count(edge))
            e.bySize[edge] = commandIcon(id);
    }
}

void ImageManager::SetIcons(const std::vector<QImage>& strip, const std::vector<int>& ids, QSize size)
{
    const int edge = edgeOf(size);
    for (size_t i = 0; i < ids.size(); ++i) {
        Entry& e = entry(ids[i]);
        if (e.bySize.count(edge))
            continue;
        QIcon icon;
        // Ids beyond the end of the strip are stored with an empty icon, which icon() skips.
        if (i < strip.size()) {
            QImage square = strip[i];
            // A 16 x 15 icon sits in a 16 x 16 square, so rows of icons line up.
            if (square.size() != QSize(edge, edge)) {
                QImage padded(edge, edge, QImage::Format_ARGB32);
                padded.fill(Qt::transparent);
                // The copy starts at the top left: a 16 x 15 square leaves row 15 transparent, and
                // anything past the edge is cut off.
                for (int y = 0; y < qMin(edge, square.height()); ++y)
                    for (int x = 0; x < qMin(edge, square.width()); ++x)
                        padded.setPixel(x, y, square.pixel(x, y));
                square = padded;
            }
            icon.addPixmap(QPixmap::fromImage(square));
        }
        e.bySize[edge] = icon;
    }
}

bool ImageManager::LoadStrip(const QString& path, const std::vector<int>& ids, QSize size, const QColor& transparent)
{
    const std::vector<QImage> strip = loadImageStrip(path, size, transparent);
    if (strip.empty())
        return false;
    SetIcons(strip, ids, size);
    return true;
}

QIcon ImageManager::icon(int id) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return QIcon();
    QIcon result;
    for (const auto& [edge, icon] : it->second.bySize) {
        if (icon.isNull())
            continue;
        // Strip squares are single pictures; table icons may hold several sizes.
        const QList<QSize> sizes = icon.availableSizes();
        if (sizes.isEmpty()) {
            result.addPixmap(icon.pixmap(edge, edge));
        } else {
            for (const QSize& s : sizes)
                result.addPixmap(icon.pixmap(s));
            if (!sizes.contains(QSize(edge, edge)))
                result.addPixmap(icon.pixmap(edge, edge));
        }
    }
    return result;
}

bool ImageManager::hasIcon(int id, int edge) const
{
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.bySize.count(edge) != 0;
}

void ImageManager::RemoveAll()
{
    m_entries.clear();
    m_strips.clear();
}

} // namespace kit
