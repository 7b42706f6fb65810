/*
 * Holds one process-wide map of texts by id, with a list of ids whose text changed, both behind
 * one read-write lock. Registration takes the lock for writing and lookups take it for reading,
 * returning copies that stay valid after it is released. The formatting itself works only on its
 * arguments.
 */
#include "StringTable.h"

#include "Ids.h"

#include <QHash>
#include <QReadWriteLock>

namespace fw {

namespace {
QHash<int, QString>& table()
{
    // Built on first use, so a registration that runs during static initialization still finds a
    // table.
    static QHash<int, QString> t;
    return t;
}
QReadWriteLock& tableLock()
{
    static QReadWriteLock lock;
    return lock;
}
QList<int>& replaced()
{
    static QList<int> r;
    return r;
}
// Under the write lock.
void insert(int id, const QString& text)
{
    auto it = table().find(id);
    // Checked before the insert overwrites the old text. The same text again is not a replacement,
    // and an id is listed once however often it changes.
    if (it != table().end() && *it != text && !replaced().contains(id))
        replaced().append(id);
    table().insert(id, text);
}
} // namespace

void AddStrings(std::initializer_list<StringEntry> entries)
{
    // Held over the whole batch, so a reader sees all of these entries or none.
    QWriteLocker lock(&tableLock());
    for (const StringEntry& e : entries)
        insert(e.id, QString::fromUtf8(e.text));
}

void AddString(int id, const QString& text)
{
    QWriteLocker lock(&tableLock());
    insert(id, text);
}

QList<int> ReplacedStrings()
{
    QReadLocker lock(&tableLock());
    return replaced();
}

QString LoadString(int id)
{
    QReadLocker lock(&tableLock());
    return table().value(id);
}

bool HasString(int id)
{
    QReadLocker lock(&tableLock());
    return table().contains(id);
}

QString FormatMessage(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size() + 16);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // Only one digit is read: "%10" is the first argument followed by "0". A "%" at the very
        // end is copied as it is.
        if (c == u'%' && i + 1 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'9') {
            const int n = format[i + 1].unicode() - u'1';
            // With "%1 e %2" and the single argument "5", "%1" gives n = 0 and becomes "5"; "%2"
            // gives n = 1, which is out of range, so its "%" is copied below and the "2" follows
            // on the next turn.
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString FormatString(int id, const QStringList& args)
{
    return FormatMessage(LoadString(id), args);
}

void registerFrameworkStrings()
{
    AddStrings({
        {AFX_IDP_ASK_TO_SAVE, "Salvar alterações em %1?"},
        {AFX_IDP_FAILED_TO_OPEN_DOC, "Falha ao abrir o documento."},
        {AFX_IDP_FAILED_TO_SAVE_DOC, "Falha ao salvar o documento."},
        {AFX_IDP_PARSE_INT, "Digite um número inteiro."},
        {AFX_IDP_PARSE_INT_RANGE, "Digite um número inteiro entre %1 e %2."},
        {AFX_IDP_PARSE_REAL, "Digite um número."},
        {AFX_IDP_PARSE_REAL_RANGE, "Digite um número entre %1 e %2."},
        {AFX_IDP_PARSE_STRING_SIZE, "Digite no máximo %1 caracteres."},
        {AFX_IDP_PARSE_DATETIME, "Digite uma data e/ou hora."},
        {IDP_HELP_MISSING, "A ajuda do programa não foi encontrada:\n%1"},
        {AFX_IDS_IDLEMESSAGE, "Pronto"},
        {AFX_IDS_OPENFILE, "Abrir"},
        {AFX_IDS_SAVEFILE, "Salvar como"},
        {AFX_IDS_UNTITLED, "Sem título"},
    });
}

} // namespace fw
