/*
 * Turns amounts, names, document numbers and addresses into the forms used for printing and
 * comparing, and names, checks and stores photo files. The text functions work on their arguments
 * alone and can be called in any order. A photo import decodes its source first, then gets a free
 * name, looks at the folder on another thread and finally writes the file or hands it to the
 * staging object. That object carries the names already taken from one attempt to the next, which
 * is what moves the import on to a new name.
 */
#include "db/TextHelpers.h"

#include "db/PhotoStaging.h"

#include "platform/database/Types.h"
#include "platform/imaging/PhotoShrink.h"
#include "platform/threads/Stop.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// Names tried for one photo before ImportPhotoFile gives up.
constexpr int kMaxPhotoCopies = 999;

// Index 0 is empty in these four tables, so a zero digit adds no word. In kTeens the index is the
// last digit, 1 for "onze" to 9 for "dezenove"; ten itself is kTens[1].
const char* const kUnits[10] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const kTeens[10] = {"", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kTens[10] = {"", "dez", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kHundreds[10] = {"", "cem", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// True when r, without its trailing blanks, is longer than the suffix and ends with it.
bool endsWithWord(const QString& r, const char* suffix)
{
    // Trailing blanks are skipped because the group words, such as " mil ", bring their own.
    qsizetype n = r.size();
    while (n > 0 && r.at(n - 1) == u' ')
        --n;
    const QString s = QString::fromUtf8(suffix);
    return n > s.size() && QStringView(r).left(n).endsWith(s);
}

// A units or hundreds word right after " cento e", " bilhão e" or " bilhões e" needs a blank.
void appendWord(QString& r, const char* word)
{
    if (r.endsWith(QStringLiteral(" cento e")) || r.endsWith(QStringLiteral(" bilhão e"))
        || r.endsWith(QStringLiteral(" bilhões e")))
        r += u' ';
    r += QString::fromUtf8(word);
}

} // namespace

// Walks the whole part digit by digit from the left, adding words as it goes, and then appends the
// cents. Zero gives an empty text, and an amount out of range gives a message in place of the
// words. For 1234.50 the words are "um mil e duzentos e trinta e quatro reais e cinquenta
// centavos", apart from doubled blanks.
QString AmountInWords(double amount)
{
    if (amount == 0.0)
        return QString();
    // Written as a negated comparison so that NaN is refused along with negative amounts. The
    // upper limit keeps the whole part within ten digits, the most the switch below can place.
    if (!(amount >= 0.0) || amount > 9999999999.99)
        return QStringLiteral("Valor não suportado para conversão !");

    const std::int64_t n = static_cast<std::int64_t>(amount);
    const QString d = QString::number(n);
    const int len = int(d.size());
    char cents[64];
    std::snprintf(cents, sizeof cents, "%.2f", amount);
    const std::string centsText(cents);
    // The cents are the last two characters of the formatted text, so the decimal separator of the
    // current locale does not matter.
    const int c = std::stoi(centsText.substr(centsText.size() - 2));

    QString r;
    // The first two flags record that a group has a digit other than zero, so its word is written
    // even when its units digit is 0. In 1020000 the 2 sets thousands, and the 0 after it still
    // writes " mil ". The third tells the units step that the tens step has already used its
    // digit.
    bool millions = false, thousands = false, teen = false;
    if (n > 0) {
        if (n <= 999999999) {
            if (n > 999999)
                millions = true;
            else if (n > 999)
                thousands = true;
        }
        for (int i = 0; i < len; ++i) {
            // The power of ten of this digit: 1234 gives 3, 2, 1, 0. Hundreds, tens and units then
            // share their cases across the three groups.
            const int w = len - 1 - i;
            const int v = d.at(i).digitValue();
            switch (w) {
            case 9:
                appendWord(r, kUnits[v]);
                r += QString::fromUtf8(v > 1 ? " bilhões e" : " bilhão e");
                break;
            case 2: case 5: case 8: {
                if (v == 0)
                    break;
                const int x = d.mid(i, 3).toInt();
                // Exactly 100 is "cem" from the table; 101 to 199 start with "cento e" and leave
                // the rest to the next digits.
                if (x >= 101 && x <= 199)
                    r += QStringLiteral(" cento e");
                else
                    appendWord(r, kHundreds[v]);
                if (w == 8) millions = true;
                if (w == 5) thousands = true;
                break;
            }
            case 1: case 4: case 7: {
                if (v == 0)
                    break;
                // Two digits are read together because 11 to 19 have words of their own: 12 writes
                // "doze" here and the units step skips the 2, while 10 writes "dez".
                const int y = d.mid(i, 2).toInt();
                teen = y >= 11 && y <= 19;
                r += endsWithWord(r, "entos") ? QStringLiteral(" e ") : QStringLiteral(" ");
                r += QString::fromUtf8(teen ? kTeens[y % 10] : kTens[y / 10]);
                if (w == 7) millions = true;
                if (w == 4) thousands = true;
                break;
            }
            default: // 0, 3, 6
                if (v > 0 && !teen) {
                    // The endings stand for the hundreds from 200 up, for "vinte" and for the tens
                    // from 30 to 90, after which a unit is joined with " e ". After " cento e" no
                    // second one is added, so 105 becomes "cento e cinco".
                    if (endsWithWord(r, "entos") || endsWithWord(r, "nte") || endsWithWord(r, "nta"))
                        r += QStringLiteral(" e ");
                    appendWord(r, kUnits[v]);
                }
                if (w == 6) {
                    if (millions || v > 0) {
                        r += QString::fromUtf8(v == 1 && !teen ? " milhão " : " milhões ");
                        millions = true;
                        // Cleared before the thousands digits are read, so 1000000 writes no
                        // "mil".
                        thousands = false;
                    }
                } else if (w == 3) {
                    if (thousands || v > 0) {
                        r += QStringLiteral(" mil ");
                        if (n < 10000)
                            r += QStringLiteral(" e ");
                        thousands = true;
                        millions = false;
                    }
                } else {
                    r += n > 1 ? QStringLiteral(" reais") : QStringLiteral(" real");
                }
                // Reset at the end of each group; otherwise the 12 in 12005 would suppress the 5.
                teen = false;
                break;
            }
        }
    }
    if (c > 0) {
        if (n > 0)
            r += QStringLiteral(" e ");
        if (c < 10) {
            r += QString::fromUtf8(kUnits[c]);
        } else if (c >= 11 && c <= 19) {
            // As with the whole part, 11 to 19 are single words; 10 goes to the branch below,
            // where its zero unit adds nothing.
            r += QString::fromUtf8(kTeens[c % 10]);
        } else {
            r += QString::fromUtf8(kTens[c / 10]);
            if (c % 10 > 0) {
                r += QStringLiteral(" e ");
                r += QString::fromUtf8(kUnits[c % 10]);
            }
        }
        r += c > 1 ? QStringLiteral(" centavos") : QStringLiteral(" centavo");
    }
    // Only the blanks before the first word go: the joining texts bring their own blanks, and where
    // they meet ("mil " + " e ") the words stay two blanks apart, as the reports have always printed.
    qsizetype start = 0;
    while (start < r.size() && r.at(start) == u' ')
        ++start;
    return r.mid(start);
}

QString RemoveAccents(const QString& text)
{
    // The two strings are matched by position, so a letter added to one needs its plain letter at
    // the same index in the other. Characters not listed pass unchanged, and the length stays the
    // same.
    static const QString accented = QStringLiteral("ÃÁÀÂÄÉÈÊËÍÌÎÏÕÓÒÔÖÚÙÛÜÝÇÑãáàâäéèêëíìîïõóòôöúùûüýçñ");
    static const QString plain = QStringLiteral("AAAAAEEEEIIIIOOOOOUUUUYCNaaaaaeeeeiiiiooooouuuuycn");
    QString out = text;
    for (QChar& ch : out) {
        const qsizetype at = accented.indexOf(ch);
        if (at >= 0)
            ch = plain.at(at);
    }
    return out;
}

QString Utf8ToWide(const char* utf8)
{
    if (!utf8 || !*utf8)
        return QString();
    return QString::fromUtf8(utf8);
}

namespace {

// Keeps the ASCII digits and pads with zeros on the left, so a number that lost its leading zeros
// gets the same key: with 11 digits, "1234567-89" becomes "00123456789". A key longer than asked
// is returned uncut, so callers that need an exact length must test it.
QString chaveDocumento(const QString& text, qsizetype digits)
{
    QString key;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            key += c;
    // Holds for a text without digits as well, since 0 equals 0; both cases mean that there is no
    // number.
    if (key.count(u'0') == key.size())
        return QString();
    return key.size() < digits ? key.rightJustified(digits, u'0') : key;
}

} // namespace

QString ChaveCpf(const QString& text)
{
    return chaveDocumento(text, 11);
}

QString ChaveCnpj(const QString& text)
{
    return chaveDocumento(text, 14);
}

QString CpfComMascara(const QString& text)
{
    const QString key = ChaveCpf(text);
    // Covers the empty key and one with too many digits; the text is then shown as it was typed,
    // without a mask.
    if (key.size() != 11)
        return text.trimmed();
    return QStringLiteral("%1.%2.%3-%4").arg(key.mid(0, 3), key.mid(3, 3), key.mid(6, 3), key.mid(9, 2));
}

// Folds the name, then reduces each run of other characters to one blank between words, with none
// at the ends. The blank is held back until the next letter or digit arrives, so trailing
// punctuation leaves nothing behind.
QString ChaveNome(const QString& name)
{
    const QString folded = sql::foldKey(name);
    QString key;
    key.reserve(folded.size());
    bool blank = false;
    for (QChar c : folded) {
        if (c.isLetterOrNumber()) {
            if (blank && !key.isEmpty())
                key += u' ';
            key += c;
            blank = false;
        } else {
            blank = true;
        }
    }
    return key;
}

bool NaoInformado(const QString& text)
{
    // Compared as a key so that punctuation and spacing make no difference; the literals must stay
    // in the form that sql::foldKey gives.
    const QString key = ChaveNome(text);
    return key == u"nao informado" || key == u"nao informada";
}

// A separator belongs to the part it precedes and is dropped with it, or when that part comes
// first. The parts {", ", "Rua A"}, {", ", ""} and {" - ", "Centro"} give "Rua A - Centro".
QString EnderecoEmLinha(std::initializer_list<std::pair<const char*, QString>> partes)
{
    QString linha;
    for (const auto& [separador, parte] : partes) {
        const QString texto = parte.trimmed();
        if (texto.isEmpty() || NaoInformado(texto))
            continue;
        if (!linha.isEmpty())
            linha += QString::fromUtf8(separador);
        linha += texto;
    }
    return linha;
}

QString PhotoPrefix(int tpImovel)
{
    static const char* const prefixes[10] = {"Apto", "Casa", "Lote", "Loja", "Escr",
                                             "Gleba", "IRurais", "Garagens", "Armazens", "SitiosHistoricos"};
    if (tpImovel < 1 || tpImovel > 10)
        return QString();
    return QString::fromLatin1(prefixes[tpImovel - 1]);
}

QString PhotoFileName(int recordId, int photoNumber, int tpImovel, const QString& extension, int copy)
{
    const QString prefix = PhotoPrefix(tpImovel);
    if (prefix.isEmpty())
        return QString();
    // The first copy has no suffix: record 12, photo 3, type 1 and ".jpg" give "12_Apto_F3.jpg",
    // and copy 2 gives "12_Apto_F3_2.jpg".
    const QString number = copy > 1 ? QStringLiteral("%1_%2").arg(photoNumber).arg(copy) : QString::number(photoNumber);
    return QStringLiteral("%1_%2_F%3%4").arg(recordId).arg(prefix, number, extension);
}

QString NextPhotoFileName(const QString& name)
{
    // Must follow the form PhotoFileName builds, with the copy number optional. A name without one
    // counts as copy 1, so its successor ends in _2; a name of another form gives an empty result.
    static const QRegularExpression form(QStringLiteral("^(\\d+_[A-Za-z]+_F\\d+)(?:_(\\d+))?(\\.[^.]*)$"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        return QString();
    const int copy = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    return QStringLiteral("%1_%2%3").arg(m.captured(1)).arg(copy + 1).arg(m.captured(3));
}

QString PhotoPathInFolder(const QString& photoFolder, const QString& storedName)
{
    // A stored name must be a bare file name; separators and dot names could lead out of the
    // folder.
    if (photoFolder.isEmpty() || storedName.isEmpty() || storedName == u"." || storedName == u".."
        || storedName.contains(u'/') || storedName.contains(u'\\') || storedName.contains(QChar(0)))
        return QString();
    const QDir folder(photoFolder);
    const QString path = folder.filePath(storedName);
    const QFileInfo info(path);
    // Both tests are needed, because exists() follows a link and is false when its target is gone.
    // A name with nothing under it yet skips this block and still gets its path.
    if (info.isSymLink() || info.exists()) {
        // A link may point anywhere: what it resolves to must still be in the folder.
        const QString target = info.canonicalFilePath();
        const QString root = QFileInfo(folder.absolutePath()).canonicalFilePath();
        // The slash after the root keeps a neighbouring folder such as "fotos2" from matching
        // "fotos". A broken link has no canonical path and is refused.
        if (target.isEmpty() || root.isEmpty() || !target.startsWith(root + u'/'))
            return QString();
    }
    return path;
}

bool IsReadableImage(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    // The format is judged by the content, so a wrong extension does not matter. The pixels are
    // not decoded here, unlike in IsWholeImage.
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid();
}

bool IsWholeImage(const QString& path)
{
    return img::PhotoRead(path).isWhole();
}

QString FreePhotoFileName(int recordId, int photoNumber, int tpImovel, const QString& extension,
                          const PhotoStaging* staging)
{
    QString photoName = PhotoFileName(recordId, photoNumber, tpImovel, extension);
    // Another record's photo under this name (a duplicated record shares its files) stays as it is;
    // with the rows, so does any file under it and any name a row holds (see PhotoStaging::IsTaken).
    for (int copy = 2; !photoName.isEmpty() && staging && staging->IsTaken(photoName); ++copy) {
        // The name ending in _999 is the last one tried; an empty result tells the caller that
        // none is free. Without a staging object the first name is returned untested.
        if (copy > kMaxPhotoCopies)
            return QString();
        photoName = PhotoFileName(recordId, photoNumber, tpImovel, extension, copy);
    }
    return photoName;
}

bool ImportPhotoFile(const QString& source, int recordId, int photoNumber, int tpImovel,
                     QString& fileName, bool shrink, const QString& photoFolder, PhotoStaging* staging,
                     PhotoRefusal* why)
{
    PhotoRefusal refusal = PhotoRefusal::NotAPicture;
    // Captures refusal by reference, so it reports the value current at the moment of the call:
    // NotAPicture until the photo has proved whole, NotCopied afterwards.
    const auto refuse = [&] {
        if (why)
            *why = refusal;
        return false;
    };
    // Read once: judged whole by the decoding that also shrinks it.
    const img::PhotoRead photo(source, shrink ? QSize(640, 480) : QSize());
    if (!photo.isWhole())
        return refuse();
    refusal = PhotoRefusal::NotCopied;
    // The extension comes from the file's own name: a dot in a folder name is not one.
    const QString name = QFileInfo(source).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return refuse();
    QString photoName;
    // Looked at aside: a folder on a share that does not answer holds that thread, not a job's stop.
    // With the rows, a name that a file holds (another database's photo, one a copy left) is
    // passed over as one a row holds.
    struct Look {
        bool isFolder = false;
        bool taken = false;
    };
    for (;;) {
        photoName = FreePhotoFileName(recordId, photoNumber, tpImovel, name.mid(dot), staging);
        if (photoName.isEmpty())
            return refuse();
        // Set before the folder is looked at, so after a later refusal the caller still holds the
        // last name tried.
        fileName = photoName;
        // Shared with the other thread, which may still be running after the wait is given up. For
        // the same reason the lambda copies the paths and the flag and does not touch staging.
        const auto look = std::make_shared<Look>();
        const bool withTheRows = staging && staging->PlacesWithTheRows();
        if (photoFolder.isEmpty()
            || !thr::waitAside([photoFolder, photoName, withTheRows, look](const std::function<bool()>&) {
                   look->isFolder = QFileInfo(photoFolder).isDir();
                   const QFileInfo there(QDir(photoFolder).filePath(photoName));
                   // The link test catches a link whose target is missing: exists() is false for
                   // it, yet the name is in use.
                   look->taken = withTheRows && look->isFolder && (there.exists() || there.isSymLink());
               })
            || !look->isFolder)
            return refuse();
        if (!look->taken)
            break;
        // Reports the name as used, so that the next round's FreePhotoFileName passes over it. The
        // pointer is set here, because taken can be true only when withTheRows was.
        staging->FileThere(photoName);
    }
    const QString target = QDir(photoFolder).filePath(photoName);
    // With a staging object the photo is handed over to it; without one the file is written
    // straight into the folder.
    if (staging ? !staging->Place(photo, target) : !photo.writeTo(target))
        return refuse();
    if (why)
        *why = PhotoRefusal::None;
    return true;
}
