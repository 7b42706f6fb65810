#pragma once
// How a printed report shares the page's width among its columns.

#include <QtGlobal>

#include <vector>

namespace kit {

// Below this share of its usual type a printed table would be hard to read.
inline constexpr qreal kSmallestPrintFit = 0.7;

// The printed widths of columns that need at least `cells` (their values, and their captions
// wrapped between words) and want `captions` (the captions on one line), on a page `page` wide;
// `design` are their widths on screen. Every column gets what it wants and the spare width is
// shared in proportion to `design`; short of room, every column gets its least and as many as
// the rest allows, those lacking least first, what they want; shorter still, columns needing
// less than an even share keep their need and the others share what is left.
std::vector<qreal> printColumnWidths(const std::vector<qreal>& cells, const std::vector<qreal>& captions,
                                     const std::vector<qreal>& design, qreal page);

} // namespace kit
