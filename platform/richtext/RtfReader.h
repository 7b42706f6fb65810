#pragma once
// Reads RTF into a QTextDocument. Outside files are read with caps on size and group depth; a
// file that is not RTF, is cut short or breaks a cap leaves the document as it was.

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace rtf {

enum class ReadStatus { Ok, NotRtf, Truncated, TooLarge, TooDeep };

inline constexpr qsizetype kMaxReadBytes = 64 * 1024 * 1024;
inline constexpr int kMaxGroupDepth = 256;

// Replaces the document's content, page setup and default font family, and clears its undo
// history. The document's modified flag is the caller's.
ReadStatus read(QByteArrayView bytes, QTextDocument& doc);

} // namespace rtf
