#pragma once
// The page of a rich-text document: paper, margins, header and footer. RTF keeps them as
// document properties; a QTextDocument has no place for them, so they ride on the document
// object and travel with it through the reader, the writer, the editor and printing.

#include <QMetaType>
#include <QString>

class QTextDocument;

namespace rtf {

// Document lengths are pixels at 96 dpi; RTF lengths are twips (1/1440 inch).
inline constexpr double kTwipsPerPixel = 15.0;
inline double twipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int pixelsToTwips(double px) { return qRound(px * kTwipsPerPixel); }

struct PageSetup {
    int paperWidth = 11906;  // A4, twips
    int paperHeight = 16838;
    int marginLeft = 1134;   // 2 cm
    int marginRight = 1134;
    int marginTop = 1134;
    int marginBottom = 1134;
    QString header;          // plain text repeated at the top of every page
    QString footer;          // and at the bottom

    bool operator==(const PageSetup&) const = default;
};

PageSetup pageSetup(const QTextDocument& doc);
void setPageSetup(QTextDocument& doc, const PageSetup& setup);

} // namespace rtf

Q_DECLARE_METATYPE(rtf::PageSetup)
