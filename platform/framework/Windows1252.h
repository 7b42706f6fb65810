#pragma once
// Windows-1252 text (report templates, RTF files of other programs): Latin-1 but for the 32
// codes 0x80–0x9F, which hold the euro sign, curly quotes, dashes and a few letters.

#include <QByteArray>
#include <QString>

namespace fw {

// Every byte has a character (the five unassigned codes read as the C1 control of that number).
QString fromWindows1252(QByteArrayView bytes);
// Characters without a Windows-1252 code become '?'; lossless, when given, says whether any did.
QByteArray toWindows1252(QStringView text, bool* lossless = nullptr);
// The code of one character, or -1 when Windows-1252 has none.
int windows1252Code(char16_t c);

} // namespace fw
