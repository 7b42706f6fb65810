/*
 * Implements a grid cell's value: its caption, its parsing from typed text, its drawing and its
 * little-endian archive form. The variant's type steers the work: FormatItem chooses the notation
 * by it, TextToVar parses into it, and escreverValor writes a type tag from which lerValor
 * rebuilds it. Captions go through GetMergedMainItem, so a merged cell shows the block's first
 * item, while TextToVar still changes the cell's own value. Reading passes through ler, which
 * throws on a short archive, and the fields are assigned only after the whole form has been read.
 */
#include "BCGPGridItemEx.h"

#include "framework/Archive.h"
#include "framework/Numbers.h"
#include "widgets/ReportRecord.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QIODevice>
#include <QPainter>
#include <QTimeZone>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Variant types of the archive form (the OLE numbering).
enum : quint16 {
    VtEmpty = 0,
    VtNull = 1,
    VtI2 = 2,
    VtI4 = 3,
    VtR4 = 4,
    VtR8 = 5,
    VtDate = 7,
    VtBstr = 8,
    VtBool = 11,
    VtI8 = 20,
};

// Days from the OLE date origin (30 December 1899) to the Unix epoch.
constexpr double kOleEpoca = 25569.0;

[[noreturn]] void falhar(const char* motivo)
{
    throw fw::ArchiveError{QString::fromUtf8(motivo)};
}

// Gives zero when the archive has no file, so the checks built on it then refuse every read of one
// byte or more.
qint64 restantes(fw::Archive& ar)
{
    QIODevice* f = ar.GetFile();
    return f ? f->size() - f->pos() : 0;
}

QByteArray ler(fw::Archive& ar, qint64 n)
{
    // Checked before Read, so a damaged length cannot ask for a huge buffer; the size test after
    // it catches a read that still came back short.
    if (n < 0 || n > restantes(ar))
        falhar("o arquivo termina antes do item");
    QByteArray b = ar.Read(n);
    if (b.size() != n)
        falhar("o arquivo termina antes do item");
    return b;
}

template <class T>
T lerNumero(fw::Archive& ar)
{
    const QByteArray b = ler(ar, sizeof(T));
    return qFromLittleEndian<T>(b.constData());
}

template <class T>
void escreverNumero(fw::Archive& ar, T value)
{
    char buf[sizeof(T)];
    qToLittleEndian<T>(value, buf);
    ar.Write(buf, sizeof(T));
}

void escreverReal(fw::Archive& ar, double value)
{
    // The bit pattern travels as a 64-bit integer, which gives reals the same fixed byte order as
    // whole numbers.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    escreverNumero<quint64>(ar, bits);
}

double lerReal(fw::Archive& ar)
{
    const quint64 bits = lerNumero<quint64>(ar);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes the tag first, since the reader learns from it how many bytes follow. A type without a
// case of its own is saved as its text and therefore comes back as a string.
void escreverValor(fw::Archive& ar, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        escreverNumero<quint16>(ar, VtEmpty);
        return;
    case QMetaType::Bool:
        escreverNumero<quint16>(ar, VtBool);
        // True is stored as -1, all 16 bits set, as OLE booleans are; the reader takes any nonzero
        // number as true.
        escreverNumero<qint16>(ar, v.toBool() ? -1 : 0);
        return;
    case QMetaType::Short:
        escreverNumero<quint16>(ar, VtI2);
        escreverNumero<qint16>(ar, qint16(v.toInt()));
        return;
    case QMetaType::Int:
        escreverNumero<quint16>(ar, VtI4);
        escreverNumero<qint32>(ar, v.toInt());
        return;
    case QMetaType::LongLong:
        escreverNumero<quint16>(ar, VtI8);
        escreverNumero<qint64>(ar, v.toLongLong());
        return;
    case QMetaType::Float: {
        escreverNumero<quint16>(ar, VtR4);
        const float f = v.toFloat();
        quint32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        escreverNumero<quint32>(ar, bits);
        return;
    }
    case QMetaType::Double:
        escreverNumero<quint16>(ar, VtR8);
        escreverReal(ar, v.toDouble());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        escreverNumero<quint16>(ar, VtDate);
        // The date becomes a day count in UTC with the time as its fraction: noon UTC on 1 January
        // 1970 is 25569 + 43200000 / 86400000 = 25569.5. A plain QDate is written the same way and
        // is read back as a QDateTime.
        const QDateTime dt = v.toDateTime();
        const double dias = kOleEpoca + double(dt.toMSecsSinceEpoch()) / 86400000.0;
        escreverReal(ar, dias);
        return;
    }
    default:
        if (v.isNull()) {
            escreverNumero<quint16>(ar, VtNull);
            return;
        }
        escreverNumero<quint16>(ar, VtBstr);
        EscreverTextoArquivo(ar, v.toString());
        return;
    }
}

QVariant lerValor(fw::Archive& ar)
{
    switch (lerNumero<quint16>(ar)) {
    case VtEmpty:
        return QVariant();
    case VtNull:
        // A null string variant, unlike the invalid one of VtEmpty, keeps its type; writing it
        // again reaches the default case and yields VtNull once more.
        return QVariant(QMetaType::fromType<QString>());
    case VtI2:
        // fromValue keeps the variant's type as short, so a later write picks VtI2 again instead
        // of VtI4.
        return QVariant::fromValue(short(lerNumero<qint16>(ar)));
    case VtI4:
        return QVariant(int(lerNumero<qint32>(ar)));
    case VtI8:
        return QVariant(qlonglong(lerNumero<qint64>(ar)));
    case VtR4: {
        const quint32 bits = lerNumero<quint32>(ar);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return QVariant(f);
    }
    case VtR8:
        return QVariant(lerReal(ar));
    case VtDate: {
        const double dias = lerReal(ar);
        // llround has no defined result for NaN or infinity, so these must be stopped before the
        // conversion.
        if (!std::isfinite(dias))
            falhar("data inválida no item");
        // Reverses the writer's sum: 25569.5 gives half a day, 43200000 ms. Rounding absorbs the
        // small error of the fraction, where truncation could lose a millisecond.
        const qint64 ms = qint64(std::llround((dias - kOleEpoca) * 86400000.0));
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toLocalTime());
    }
    case VtBstr:
        return QVariant(LerTextoArquivo(ar));
    case VtBool:
        return QVariant(lerNumero<qint16>(ar) != 0);
    default:
        falhar("tipo de valor desconhecido no item");
    }
}

}  // namespace

// Picks the shortest prefix that holds the count. "ABC" becomes FF FE FF 03 41 00 42 00 43 00: the
// marker, the length 3, then two bytes per character. With 300 characters the part after the
// marker starts FF 2C 01.
void EscreverTextoArquivo(fw::Archive& ar, const QString& text)
{
    const quint32 n = quint32(text.size());
    escreverNumero<quint8>(ar, 0xFF);
    escreverNumero<quint16>(ar, 0xFFFE);
    if (n < 0xFF) {
        escreverNumero<quint8>(ar, quint8(n));
    } else if (n < 0xFFFE) {
        escreverNumero<quint8>(ar, 0xFF);
        escreverNumero<quint16>(ar, quint16(n));
    } else {
        // Counts from 0xFFFE up need the 32-bit form, because in the 16-bit place 0xFFFE would
        // read as the UTF-16 marker and 0xFFFF as the sign of a wider count.
        escreverNumero<quint8>(ar, 0xFF);
        escreverNumero<quint16>(ar, 0xFFFF);
        escreverNumero<quint32>(ar, n);
    }
    for (QChar c : text)
        escreverNumero<quint16>(ar, c.unicode());
}

QString LerTextoArquivo(fw::Archive& ar)
{
    int tamanhoCaractere = 1;
    quint64 n = lerNumero<quint8>(ar);
    if (n == 0xFF) {
        // This word is either the marker or already the 16-bit count of an 8-bit text. After the
        // marker the length starts afresh with a new byte, and w is read again only if that byte
        // is 0xFF.
        quint16 w = lerNumero<quint16>(ar);
        if (w == 0xFFFE) {
            tamanhoCaractere = 2;
            n = lerNumero<quint8>(ar);
            if (n == 0xFF)
                w = lerNumero<quint16>(ar);
        }
        // True when the latest length byte was 0xFF, so w holds the count: FF 2C 01 without a
        // marker means 300 characters of 8 bits. A smaller byte is the count itself and w is
        // ignored.
        if (n == 0xFF) {
            n = w;
            if (w == 0xFFFF) {
                n = lerNumero<quint32>(ar);
                if (n == 0xFFFFFFFFu)
                    falhar("texto longo demais no item");
            }
        }
    }
    // The count must fit in what the archive still holds.
    if (n * quint64(tamanhoCaractere) > quint64(restantes(ar)))
        falhar("o arquivo termina antes do texto");
    const QByteArray bytes = ler(ar, qint64(n) * tamanhoCaractere);
    if (tamanhoCaractere == 1)
        return QString::fromLatin1(bytes);
    QString text(qsizetype(n), Qt::Uninitialized);
    for (quint64 i = 0; i < n; ++i)
        text[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

CBCGPGridItemEx::CBCGPGridItemEx(const QVariant& value) : m_value(value) {}

void CBCGPGridItemEx::AddFlags(unsigned flags)
{
    m_flags |= flags;
}

void CBCGPGridItemEx::SetGrade(const Grade* grade, int row, int column)
{
    m_pGrade = grade;
    m_nRow = row;
    m_nColumn = column;
}

// The block's first item is the one at its top left, so the result may be this very item. Row and
// column start at -1, so nothing is found until SetGrade has placed the item.
CBCGPGridItemEx* CBCGPGridItemEx::GetMergedMainItem() const
{
    if (!m_pGrade || m_nRow < 0 || m_nColumn < 0)
        return nullptr;
    const kit::CellRange range = m_pGrade->MergedRange(m_nRow, m_nColumn);
    if (!range.isValid())
        return nullptr;
    return m_pGrade->Item(range.top, range.left);
}

QString CBCGPGridItemEx::FormatItem() const
{
    const CBCGPGridItemEx* fonte = GetMergedMainItem();
    if (!fonte)
        fonte = this;
    const QVariant& v = fonte->m_value;
    const int tipo = v.typeId();
    // The decimals come from the same item as the value, so a merged block looks alike from each
    // of its cells. A null real skips this branch, as formatting it would show a zero.
    if ((tipo == QMetaType::Double || tipo == QMetaType::Float) && !v.isNull()) {
        QString text;
        FormatDouble(text, v.toDouble(), fonte->m_nDecimais);
        return text;
    }
    return kit::formatValueCaption(v);
}

bool CBCGPGridItemEx::TextToVar(const QString& text)
{
    const int tipo = m_value.typeId();
    const QString t = text.trimmed();
    switch (tipo) {
    case QMetaType::Double:
    case QMetaType::Float: {
        if (t.isEmpty()) {
            // An emptied cell becomes a null of the same type, so the next entry is still parsed
            // as a number.
            m_value = QVariant(m_value.metaType());
            return true;
        }
        const std::optional<double> v = fw::parseNumber(t);
        if (!v)
            return false;
        m_value = tipo == QMetaType::Float ? QVariant(float(*v)) : QVariant(*v);
        return true;
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        if (t.isEmpty()) {
            m_value = QVariant(m_value.metaType());
            return true;
        }
        const std::optional<double> v = fw::parseNumber(t);
        // Up to 9.0e15, below 2 to the 53rd, a double holds every whole number exactly, so the
        // casts below lose no digits through the double. "12.5" is refused by the trunc test, and
        // a NaN too, since it differs from itself.
        if (!v || *v != std::trunc(*v) || std::fabs(*v) > 9.0e15)
            return false;
        if (tipo == QMetaType::LongLong)
            m_value = QVariant(qlonglong(*v));
        else if (*v < INT32_MIN || *v > INT32_MAX)
            return false;
        else
            m_value = tipo == QMetaType::Short ? QVariant::fromValue(short(*v)) : QVariant(int(*v));
        return true;
    }
    case QMetaType::Bool: {
        const std::optional<bool> b = kit::readGridCheck(t);
        if (!b)
            return false;
        m_value = *b;
        return true;
    }
    default:
        // Stored as typed, outer spaces included; the value becomes a string even if it was a date
        // or empty before.
        m_value = text;
        return true;
    }
}

void CBCGPGridItemEx::OnDrawValue(QPainter& painter, const QRect& rect)
{
    const QRect area = rect.adjusted(3, 6, -3, -6);
    const QString text = FormatItem();
    Qt::Alignment h = Qt::AlignLeft;
    // The centre bit is tested first, so an alignment of 3 centres.
    if (m_nAlinhamento & AlinharCentro)
        h = Qt::AlignHCenter;
    else if (m_nAlinhamento & AlinharDireita)
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignTop;
    if (m_flags & FlagCentroVertical)
        v = Qt::AlignVCenter;
    else if (m_flags & FlagBase)
        v = Qt::AlignBottom;
    const QFontMetrics metrics(painter.font());
    // A cell narrower than 6 pixels leaves a negative width, which is raised to zero.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, area.width()));
    painter.drawText(area, int(h | v) | Qt::TextSingleLine, shown);
    // Measures the full text, not the shortened one, and runs at each drawing, so the flag clears
    // once the cell has become wide enough.
    if (metrics.horizontalAdvance(text) > area.width())
        m_flags |= FlagTruncado;
    else
        m_flags &= ~unsigned(FlagTruncado);
}

// The order here is the format and must match ReadFromArchive. The options carry a count, the ten
// numbers do not. Decimals, alignment, flags and grid position are left out, so a loaded item
// keeps those it had.
void CBCGPGridItemEx::WriteToArchive(fw::Archive& ar) const
{
    escreverValor(ar, m_value);
    escreverNumero<quint32>(ar, m_dwData);
    EscreverTextoArquivo(ar, m_strNome);
    EscreverTextoArquivo(ar, m_strDescricao);
    EscreverTextoArquivo(ar, m_strMascara);
    escreverNumero<quint32>(ar, quint32(m_opcoes.size()));
    for (const QString& o : m_opcoes)
        EscreverTextoArquivo(ar, o);
    for (qint32 m : m_membros)
        escreverNumero<qint32>(ar, m);
}

void CBCGPGridItemEx::ReadFromArchive(fw::Archive& ar, bool testOnly)
{
    // Everything goes into locals first; an error thrown midway then leaves the members untouched.
    const QVariant valor = lerValor(ar);
    const quint32 dado = lerNumero<quint32>(ar);
    const QString nome = LerTextoArquivo(ar);
    const QString descricao = LerTextoArquivo(ar);
    const QString mascara = LerTextoArquivo(ar);
    const quint32 n = lerNumero<quint32>(ar);
    // Every entry takes one byte at least: a count beyond what is left is no list.
    if (n > quint64(restantes(ar)))
        falhar("o arquivo termina antes da lista de opções");
    QStringList opcoes;
    opcoes.reserve(qsizetype(n));
    for (quint32 i = 0; i < n; ++i)
        opcoes.push_back(LerTextoArquivo(ar));
    std::array<qint32, 10> membros{};
    for (qint32& m : membros)
        m = lerNumero<qint32>(ar);
    // The whole form has been consumed by now, so even a test leaves the archive just after the
    // item.
    if (testOnly)
        return;
    m_value = valor;
    m_dwData = dado;
    m_strNome = nome;
    m_strDescricao = descricao;
    m_strMascara = mascara;
    m_opcoes = opcoes;
    m_membros = membros;
}

void CBCGPGridItemEx::Serialize(fw::Archive& ar)
{
    if (ar.IsLoading())
        ReadFromArchive(ar, false);
    else
        WriteToArchive(ar);
}
