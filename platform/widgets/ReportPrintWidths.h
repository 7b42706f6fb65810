#pragma once
// How a printed report shares the page's width among its columns.

#include <QtGlobal>

#include <vector>

namespace kit {

// The printed widths of columns whose rows need `cells` and whose captions need `captions`, on a
// page `page` wide; `design` are their widths on screen. Every column gets what its texts need
// and the spare width is shared in proportion to `design`; short of room, the rows' texts keep
// theirs and the captions share the rest; shorter still, columns needing less than an even
// share keep their need and the others share what is left.
std::vector<qreal> printColumnWidths(const std::vector<qreal>& cells, const std::vector<qreal>& captions,
                                     const std::vector<qreal>& design, qreal page);

} // namespace kit
