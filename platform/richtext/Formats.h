#pragma once
// Format properties that QTextFormat lacks but RTF keeps.

#include <QTextFormat>

namespace rtf {

enum FormatProperty {
    // Character: drawn as a single underline, written back as a double one.
    DoubleUnderline = QTextFormat::UserProperty + 0x5201,
    // Table cell: a position past the last cell its row defines (RTF rows may hold fewer cells
    // than the widest row of their table); drawn without borders and never written.
    AbsentCell = QTextFormat::UserProperty + 0x5202,
    // Block: the first paragraph of a section, whose pages lie in this orientation
    // (1 + QPageLayout::Orientation) on the document's paper.
    SectionOrientation = QTextFormat::UserProperty + 0x5203,
};

} // namespace rtf
