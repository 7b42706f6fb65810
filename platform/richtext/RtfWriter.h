#pragma once
// Writes a QTextDocument as RTF (Windows-1252 text with \u escapes). What it writes, the reader
// reads back to a document that writes the same bytes again.

#include <QByteArray>

class QTextDocument;

namespace rtf {

QByteArray write(const QTextDocument& doc);

} // namespace rtf
