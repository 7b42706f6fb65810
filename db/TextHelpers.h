// Text helpers shared by the valuation reports, the record forms and the data exchange:
// amounts in Portuguese words, accent folding, UTF-8 decoding, the keys and mask of a person's or
// company's documents and names, and photo file names.
//
//   QString words = AmountInWords(1234.56);
//   QString name;  if (ImportPhotoFile(src, id, 2, 1, name, false, photoFolder)) ...
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// The amount in Portuguese words, reais and centavos; "" for 0 and
// "Valor não suportado para conversão !" below 0 or above 9999999999.99.
QString AmountInWords(double amount);

// A copy of the text with the accented Latin letters of Portuguese folded to plain letters.
QString RemoveAccents(const QString& text);

// The text of a NUL-terminated UTF-8 byte string; "" for null or empty input.
QString Utf8ToWide(const char* utf8);

// A CPF or a CNPJ as a key: its digits, with the leading zeros a number cell loses put back
// (11 digits for a CPF, 14 for a CNPJ); "" when it holds no digit but 0, which names no one.
// "012.345.678-90", "01234567890" and the number 1234567890 give the same key.
QString ChaveCpf(const QString& text);
QString ChaveCnpj(const QString& text);
// A CPF as people write it, "123.456.789-09", when its key has 11 digits; otherwise the text as
// stored, trimmed.
QString CpfComMascara(const QString& text);
// A person's or company's name as a key: case, accents, blanks and punctuation ignored, so
// "JOÃO  DA SILVA", "João da Silva" and "Joao da Silva." give the same key.
QString ChaveNome(const QString& name);
// Whether a text says "not informed" however it is written: "Não informado", "NÃO INFORMADA",
// "nao informado.", as a list's row or as a user types it.
bool NaoInformado(const QString& text);
// An address on one line from its parts, each with the separator written before it:
// EnderecoEmLinha({{"", tipo}, {" ", rua}, {", ", numero}}). A part that is empty, blank or a
// list's "not informed" is left out with its separator; the first part written takes none.
QString EnderecoEmLinha(std::initializer_list<std::pair<const char*, QString>> partes);

// Photo-name prefix of a property type 1 to 10 ("Apto", "Casa", ...); "" outside that range.
QString PhotoPrefix(int tpImovel);

// The photo file name "<Id>_<prefix>_F<n><extension>" (extension with its dot); "" for a bad type.
// A further name of the same photo (copy 2, 3, ...) is "<Id>_<prefix>_F<n>_<copy><extension>".
QString PhotoFileName(int recordId, int photoNumber, int tpImovel, const QString& extension, int copy = 1);

// The photo file name after `name` among the names of its record and position: copy 2 after
// "<Id>_<prefix>_F<n><extension>", copy k + 1 after copy k; "" for a name not of that form.
QString NextPhotoFileName(const QString& name);

// The full path of a photo name as the database stores it, inside the photo folder; "" when the
// name is empty, holds a path separator, is "." or "..", or names a link whose target lies
// outside the folder. A name of a file not there (yet) resolves all the same.
QString PhotoPathInFolder(const QString& photoFolder, const QString& storedName);

// Whether the file is a picture the program can read, judged by its content (a PDF renamed to
// ".jpg" is not): its format is known and its size can be read.
bool IsReadableImage(const QString& path);
// Whether the file decodes whole as a picture (a cut file whose header reads is none): for what is
// copied in, where the cost of a decoding is paid once.
bool IsWholeImage(const QString& path);

// The name photo `photoNumber` of record `recordId` takes in the photo folder: PhotoFileName, or the
// record's next copy name while another record's row holds it (see PhotoStaging::IsHeldElsewhere);
// "" for a bad type or when no name is free.
QString FreePhotoFileName(int recordId, int photoNumber, int tpImovel, const QString& extension,
                          const class PhotoStaging* staging);

// Why ImportPhotoFile took no photo: the file is no whole picture (none at all, or one cut short),
// or a picture that could not be named or written into the photo folder.
enum class PhotoRefusal { None, NotAPicture, NotCopied };

// Copies (shrink false) or shrinks by the "640x480^>" rule (shrink true) the photo `source`
// into `photoFolder` under PhotoFileName; the name goes to `fileName` once it is known, also
// when a later step fails. The extension is taken from the file's own name. Returns false for
// an empty or missing source, a file that is no whole picture, a name without extension, a
// type outside 1 to 10, a missing photo folder, or a copy or shrink that failed; `why` then
// tells the first from the rest. The photo is decoded once, for the check and the shrink alike.
// Through a staging (db/PhotoStaging.h) the file is undone with its write, and a name that
// another record's row holds is passed over for the record's next free copy name.
bool ImportPhotoFile(const QString& source, int recordId, int photoNumber, int tpImovel,
                     QString& fileName, bool shrink, const QString& photoFolder,
                     class PhotoStaging* staging = nullptr, PhotoRefusal* why = nullptr);
