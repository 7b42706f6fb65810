/*
 * Turns an error's HRESULT, SQLite code and details into Portuguese text for the user. refusalOf
 * sorts the HRESULT into a kind and refusalText picks the wording by it: changed, gone and busy
 * have whole messages of their own, the rest put a clause from failureReason into a fixed
 * sentence. The clauses come from ownReason, which readFailureReason shares; it tries the kind, a
 * blocking file, the SQLite code and then the HRESULT, and the first that applies decides. No
 * state is kept between calls, and the one question put to the disk is whether the database file
 * exists.
 */
#include "WriteRefusal.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace sql {

WriteRefusal refusalOf(HRESULT code)
{
    switch (code) {
    case S_OK:
    case S_FALSE: return WriteRefusal::None;
    case DB_E_CONCURRENCYVIOLATION: return WriteRefusal::Changed;
    case DB_E_DELETEDROW: return WriteRefusal::Gone;
    case DB_E_RESOURCELOCKED: return WriteRefusal::Busy;
    // Success codes other than S_OK and S_FALSE still count as no refusal; a failure code without
    // a case of its own becomes Failed.
    default: return SUCCEEDED(code) ? WriteRefusal::None : WriteRefusal::Failed;
    }
}

QString fieldList(const QStringList& columns, const FieldLabel& label)
{
    QStringList names;
    for (const QString& column : columns) {
        // An empty std::function throws when called, so it is tested first; without a label the
        // name stays empty and the next step builds one from the column.
        QString name = label ? label(column) : QString();
        // Works on a copy, since replace changes the string in place. simplified also trims and
        // joins runs of blanks: "_Valor__Total" gives "Valor Total".
        if (name.isEmpty())
            name = QString(column).replace(u'_', u' ').simplified();
        name = QStringLiteral("\"%1\"").arg(name);
        // Compared after labelling, so two columns shown under one label are named once, at the
        // place of the first.
        if (!names.contains(name))
            names << name;
    }
    // No columns give an empty text, which changedText takes as a sign to leave out the colon and
    // the list.
    return names.join(QStringLiteral(", "));
}

namespace {

QString nothingDone(WriteAction action)
{
    return action == WriteAction::Delete ? QStringLiteral("Nada foi excluído.") : QStringLiteral("Nada foi gravado.");
}

} // namespace

QString changedText(const QString& fields, WriteAction action)
{
    QString text = QStringLiteral("Outro usuário ou programa alterou este registro depois que ele foi lido");
    if (!fields.isEmpty())
        text += QStringLiteral(": ") + fields;
    text += QStringLiteral(". ") + nothingDone(action);
    // This sentence tells the user the record was read again, so a caller passing Delete must have
    // reloaded it before showing the text.
    if (action == WriteAction::Delete)
        text += QStringLiteral(" O registro foi lido de novo: veja o que está gravado agora e exclua-o de novo se "
                               "ainda quiser.");
    return text;
}

QString reloadOrKeepQuestion()
{
    return QStringLiteral("Deseja recarregar o registro?\n"
                          "Sim: mostra o que está gravado agora e descarta as suas alterações.\n"
                          "Não: mantém as suas alterações na tela; se salvar de novo, elas substituirão o que foi "
                          "gravado.");
}

QString goneText(const Error& e, WriteAction action)
{
    // An invalid or null key becomes an empty text, and the message then leaves out the code
    // instead of showing a blank one.
    const QString key = e.rowKey().isValid() && !e.rowKey().isNull() ? e.rowKey().toString() : QString();
    QString text = key.isEmpty()
        ? QStringLiteral("Este registro não está mais no banco de dados")
        : QStringLiteral("Este registro não está mais no banco de dados com o código %1").arg(key);
    text += QStringLiteral(": outro usuário ou programa o excluiu ou mudou o seu código.");
    // Only a save adds that nothing was written; after a refused deletion the row is missing
    // anyway, so "nothing was deleted" would only confuse.
    if (action == WriteAction::Save)
        text += u' ' + nothingDone(action);
    if (e.sameDataKey().isValid() && !e.sameDataKey().isNull())
        text += QStringLiteral(" Um registro com os mesmos dados está agora com o código %1.").arg(e.sameDataKey().toString());
    return text;
}

QString busyText(WriteAction action, const QString& file, Error::LockHolder holder)
{
    // The leading blank belongs to the name, so an unknown file leaves no gap: "dados%1 neste"
    // becomes either "dados "x.db" neste" or "dados neste". Passing both values to one arg call
    // also keeps a "%2" inside a file name from being replaced.
    const QString named = file.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(file);
    // A reader keeps a write out only for as long as its read lasts, but it is no writer.
    if (holder == Error::LockHolder::Readers)
        return QStringLiteral("Outro usuário ou programa está lendo o banco de dados%1, e a gravação não pôde esperar "
                              "que a leitura terminasse. %2 Tente de novo em alguns instantes.")
            .arg(named, nothingDone(action));
    return QStringLiteral("Outro usuário ou programa está gravando no banco de dados%1 neste momento. %2 Tente de novo "
                          "em alguns instantes.")
        .arg(named, nothingDone(action));
}

QString busyText(const Error& e, WriteAction action)
{
    return busyText(action, e.file(), e.lockHolder());
}

namespace {

// The layer's own reason for an error, or an empty text where it has none beyond the database's.
QString ownReason(const Error& e)
{
    // The clauses start in lower case and end without a full stop, because callers set them inside
    // a longer sentence.
    switch (refusalOf(e.code())) {
    case WriteRefusal::Changed: return QStringLiteral("outro usuário ou programa alterou o registro depois que ele foi lido");
    case WriteRefusal::Gone: return QStringLiteral("o registro não está mais no banco de dados");
    case WriteRefusal::Busy: {
        const QString file = e.file().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(e.file());
        if (e.lockHolder() == Error::LockHolder::Readers)
            return QStringLiteral("outro usuário ou programa está lendo o banco de dados%1, e a gravação não pôde "
                                  "esperar que a leitura terminasse; tente de novo em alguns instantes")
                .arg(file);
        return QStringLiteral("outro usuário ou programa está gravando no banco de dados%1 neste momento; tente de "
                              "novo em alguns instantes")
            .arg(file);
    }
    // None and Failed say nothing about the cause, so the search goes on with the error's other
    // details.
    default: break;
    }
    // Another user's file beside the database, not the database, kept the write out. A journal
    // holds a save stopped half-way: removed by hand, it would leave that half in the database.
    // A file this user may write is kept only by the folder (its sticky bit) from being removed.
    const QString refused = e.blockingFileWritable() ? QStringLiteral("apagado") : QStringLiteral("alterado");
    // Must come before the general test for a blocking file, which a journal would also pass: that
    // text says the file may be deleted, which for a journal would lose the means to undo the
    // interrupted write.
    if (e.blockingFile().endsWith(QLatin1String("-journal")))
        return QStringLiteral("o arquivo \"%1\", deixado ao lado do banco de dados pelo usuário \"%2\" numa gravação "
                              "interrompida, não pode ser %3 por este usuário; o usuário \"%2\" pode desfazer "
                              "essa gravação abrindo o banco de dados no Quoral (o arquivo não deve ser apagado à mão)")
            .arg(e.blockingFile(), e.blockingFileOwner(), refused);
    if (!e.blockingFile().isEmpty())
        return QStringLiteral("o arquivo \"%1\", deixado ao lado do banco de dados pelo usuário \"%2\", não pode ser "
                              "%3 por este usuário; com o Quoral fechado em todos os computadores, quem tem "
                              "direito a isso pode apagá-lo")
            .arg(e.blockingFile(), e.blockingFileOwner(), refused);
    // Zero is SQLITE_OK, meaning SQLite reported no failure, and the HRESULT is then used. Any
    // other value is settled inside this block, even when the answer is an empty text.
    if (e.sqliteCode() != 0) {
        // What the disk or the file answered names the file.
        const QString file = e.file().isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(e.file());
        // A writer stopped half-way left its journal; a user who may only read cannot undo it.
        if (e.sqliteCode() == SQLITE_READONLY_ROLLBACK)
            return QStringLiteral("uma gravação de outro usuário ou programa no banco de dados%1 foi interrompida no "
                                  "meio, e só quem pode alterar o arquivo pode desfazê-la, abrindo-o no Quoral")
                .arg(file);
        // Each write makes its journal beside the database: a folder that may not be written keeps
        // it out, whatever the file allows.
        if (e.sqliteCode() == SQLITE_READONLY_DIRECTORY && !e.file().isEmpty()) {
            // Splits the path for the two names in the text: "/dados/x.db" gives the folder
            // "/dados" and the journal "x.db-journal".
            const QFileInfo info(e.file());
            return QStringLiteral("este usuário não pode criar arquivos na pasta \"%1\", onde está o banco de dados, e "
                                  "cada gravação precisa criar nela, ao lado do banco de dados, o arquivo temporário "
                                  "\"%2-journal\"; peça a quem administra a pasta permissão de gravação nela")
                .arg(info.absolutePath(), info.fileName());
        }
        // The low byte of an extended result code is its primary code: SQLITE_READONLY_ROLLBACK is
        // 776, and 776 & 0xff is 8, SQLITE_READONLY. The two extended codes above therefore have
        // to be compared before this masking.
        switch (e.sqliteCode() & 0xff) {
        case SQLITE_FULL: return QStringLiteral("o disco onde está o banco de dados%1 está cheio").arg(file);
        case SQLITE_READONLY:
            return QStringLiteral("o arquivo do banco de dados%1 só pode ser lido, não alterado").arg(file);
        case SQLITE_PERM:
        case SQLITE_AUTH: return QStringLiteral("não há permissão para alterar o arquivo do banco de dados%1").arg(file);
        case SQLITE_IOERR:
            return QStringLiteral("houve um erro de leitura ou gravação no disco, no arquivo do banco de dados%1").arg(file);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return QStringLiteral("o arquivo do banco de dados%1 está danificado").arg(file);
        case SQLITE_CANTOPEN:
            // Looks at the disk when the text is built, not when the open failed; with no file
            // name known, the more general wording below is used.
            if (!e.file().isEmpty() && !QFileInfo::exists(e.file()))
                return QStringLiteral("o arquivo do banco de dados%1 não foi encontrado").arg(file);
            return QStringLiteral("o arquivo do banco de dados%1 não pôde ser aberto").arg(file);
        case SQLITE_CONSTRAINT:
            return QStringLiteral("um valor não obedece às regras da tabela (um código repetido ou um campo "
                                  "obrigatório em branco)");
        case SQLITE_TOOBIG: return QStringLiteral("um valor é grande demais para o banco de dados");
        case SQLITE_NOMEM: return QStringLiteral("faltou memória");
        default: return QString();
        }
    }
    // Reached only without a blocking file and with a SQLite code of zero.
    switch (e.code()) {
    case DB_E_INTEGRITYVIOLATION:
        return QStringLiteral("um valor não obedece às regras da tabela (um código repetido ou um campo obrigatório "
                              "em branco)");
    case DB_E_CANTCONVERTVALUE: return QStringLiteral("um valor não cabe no seu campo");
    case DB_E_NOTABLE: return QStringLiteral("a tabela não existe no banco de dados");
    case ADO_E_NOTUPDATABLE: return QStringLiteral("estes dados não podem ser alterados aqui");
    case ADO_E_CLOSED: return QStringLiteral("a tabela não está aberta");
    case E_OUTOFMEMORY: return QStringLiteral("faltou memória");
    default: return QString();
    }
}

} // namespace

QString failureReason(const Error& e)
{
    const QString reason = ownReason(e);
    // The result is never empty, so refusalText can place it after its colon unchecked.
    return reason.isEmpty() ? QStringLiteral("o banco de dados recusou a gravação") : reason;
}

QString readFailureReason(const Error& e)
{
    const QString reason = ownReason(e);
    if (!reason.isEmpty())
        return reason;
    QString text = e.message().isEmpty() ? e.description() : e.message();
    // The text goes inside parentheses in the middle of a sentence, so all its closing full stops
    // are removed: "disk error.." becomes "disk error".
    while (text.endsWith(u'.'))
        text.chop(1);
    return QStringLiteral("o banco de dados não pôde ser lido (%1)").arg(text);
}

QString refusalText(const Error& e, WriteAction action, const FieldLabel& label)
{
    switch (refusalOf(e.code())) {
    case WriteRefusal::Changed: return changedText(fieldList(e.columns(), label), action);
    case WriteRefusal::Gone: return goneText(e, action);
    case WriteRefusal::Busy: return busyText(e, action);
    default: break;
    }
    // Takes every code that is not changed, gone or busy, success codes included, so call it only
    // for a write that did fail.
    return (action == WriteAction::Delete ? QStringLiteral("Não foi possível excluir o registro: %1. Nada foi excluído.")
                                          : QStringLiteral("Não foi possível gravar o registro: %1. Nada foi gravado."))
        .arg(failureReason(e));
}

} // namespace sql
