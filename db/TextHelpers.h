// Text helpers shared by the valuation reports, the record forms and the data exchange:
// amounts in Portuguese words, accent folding, UTF-8 decoding and photo file names.
//
//   QString words = AmountInWords(1234.56);
//   QString name;  if (ImportPhotoFile(src, id, 2, 1, name, false, photoFolder)) ...
#pragma once

#include <QString>

// The amount in Portuguese words, reais and centavos; "" for 0 and
// "Valor não suportado para conversão !" below 0 or above 9999999999.99.
QString AmountInWords(double amount);

// A copy of the text with the accented Latin letters of Portuguese folded to plain letters.
QString RemoveAccents(const QString& text);

// The text of a NUL-terminated UTF-8 byte string; "" for null or empty input.
QString Utf8ToWide(const char* utf8);

// Photo-name prefix of a property type 1 to 10 ("Apto", "Casa", ...); "" outside that range.
QString PhotoPrefix(int tpImovel);

// The photo file name "<Id>_<prefix>_F<n><extension>" (extension with its dot); "" for a bad type.
// A further name of the same photo (copy 2, 3, ...) is "<Id>_<prefix>_F<n>_<copy><extension>".
QString PhotoFileName(int recordId, int photoNumber, int tpImovel, const QString& extension, int copy = 1);

// The full path of a photo name as the database stores it, inside the photo folder; "" when the
// name is empty, holds a path separator, is "." or "..", or names a link whose target lies
// outside the folder. A name of a file not there (yet) resolves all the same.
QString PhotoPathInFolder(const QString& photoFolder, const QString& storedName);

// Whether the file is a picture the program can read, judged by its content (a PDF renamed to
// ".jpg" is not): its format is known and its size can be read.
bool IsReadableImage(const QString& path);

// Copies (shrink false) or shrinks by the "640x480^>" rule (shrink true) the photo `source`
// into `photoFolder` under PhotoFileName; the name goes to `fileName` once it is known, also
// when a later step fails. The extension is taken from the file's own name. Returns false for
// an empty or missing source, a file that is no readable image, a name without extension, a
// type outside 1 to 10, a missing photo folder, or a copy or shrink that failed.
// Through a staging (db/PhotoStaging.h) the file is undone with its write, and a name that
// another record's row holds is passed over for the record's next free copy name.
bool ImportPhotoFile(const QString& source, int recordId, int photoNumber, int tpImovel,
                     QString& fileName, bool shrink, const QString& photoFolder,
                     class PhotoStaging* staging = nullptr);
