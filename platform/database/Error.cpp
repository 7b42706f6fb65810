/*
 * Builds the Error objects that the layer throws, each with a code, a message, a source and a
 * description. The constructor looks the message up by code; fromSqlite first maps an SQLite
 * result to such a code, then puts SQLite's own text over the looked-up message. worded goes
 * through fromSqlite with a text of the caller's, and fourLineText lays the fields out for
 * display.
 */
#include "Error.h"

#include <sqlite3.h>

namespace sql {

namespace {

// The cast to unsigned keeps failure codes, which are negative as HRESULT, from printing with a
// minus sign: E_UNEXPECTED gives 8000ffff. Small codes are padded with zeros to eight digits.
QString hex8(HRESULT code)
{
    return QStringLiteral("%1").arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0'));
}

} // namespace

QString messageForCode(HRESULT code)
{
    switch (code) {
    case S_OK: return QStringLiteral("The operation completed successfully.");
    case E_FAIL: return QStringLiteral("Unspecified error");
    case E_NOINTERFACE: return QStringLiteral("No such interface supported");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case E_INVALIDARG: return QStringLiteral("The parameter is incorrect.");
    case E_OUTOFMEMORY: return QStringLiteral("Not enough memory resources are available to complete this operation.");
    case E_UNEXPECTED: return QStringLiteral("Catastrophic failure");
    case DB_E_NOTABLE: return QStringLiteral("The table does not exist.");
    case DB_E_BADSTARTPOSITION: return QStringLiteral("The offset is before the first row.");
    case DB_E_INTEGRITYVIOLATION: return QStringLiteral("A value violated the integrity constraints of the table.");
    case DB_E_ERRORSOCCURRED: return QStringLiteral("Errors occurred.");
    case DB_E_RESOURCELOCKED:
        return QStringLiteral("Outro usuário ou programa está gravando no banco de dados neste momento.");
    case DB_E_DELETEDROW:
        return QStringLiteral("O registro não está mais no banco de dados com o seu código: outro usuário ou programa o "
                              "excluiu ou mudou o seu código.");
    case DB_E_CONCURRENCYVIOLATION:
        return QStringLiteral("O registro foi alterado por outro usuário ou programa depois de lido; nada foi gravado. "
                              "Leia o registro de novo antes de alterá-lo.");
    case ADO_E_BOFEOF:
        return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
    case ADO_E_ITEMNOTFOUND:
        return QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    case ADO_E_CLOSED: return QStringLiteral("Operation is not allowed when the object is closed.");
    case ADO_E_OPEN: return QStringLiteral("Operation is not allowed when the object is open.");
    case ADO_E_ARGUMENT:
        return QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
    case ADO_E_NOTUPDATABLE: return QStringLiteral("Current Recordset does not support updating.");
    default: break;
    }
    // Only the digits are put in upper case, so the "0x" prefix stays as it is.
    return QStringLiteral("Unknown error 0x%1").arg(hex8(code).toUpper());
}

Error::Error(HRESULT code, QString description, QString source)
    : m_code(code), m_message(messageForCode(code)), m_source(std::move(source)), m_description(std::move(description))
{
    // Without a description the message stands in, so the text is not left empty.
    m_what = (m_description.isEmpty() ? m_message : m_description).toStdString();
}

Error Error::fromSqlite(int sqliteCode, const QString& sqliteMessage, const QString& context, const QString& file)
{
    HRESULT code = E_FAIL;
    // The low byte of an extended SQLite code is its primary code: SQLITE_CONSTRAINT_UNIQUE, 2067,
    // gives 19, SQLITE_CONSTRAINT. The full code is kept in m_sqliteCode.
    switch (sqliteCode & 0xff) {
    case SQLITE_CONSTRAINT: code = DB_E_INTEGRITYVIOLATION; break;
    case SQLITE_NOMEM: code = E_OUTOFMEMORY; break;
    case SQLITE_CANTOPEN: code = E_FAIL; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: code = DB_E_RESOURCELOCKED; break;
    default: break;
    }
    QString description = sqliteMessage;
    if (!context.isEmpty())
        description += QStringLiteral(" (") + context + QLatin1Char(')');
    Error e(code, description, QStringLiteral("SQLite"));
    // Must follow the construction, which filled in the general message for the code; for E_FAIL
    // that would say just "Unspecified error".
    e.m_message = sqliteMessage;
    e.m_sqliteCode = sqliteCode;
    e.m_file = file;
    e.m_what = description.toStdString();
    return e;
}

// The file serves as the context as well, so the description reads "text (file)" while the message
// holds the text alone.
Error Error::worded(int sqliteCode, const QString& text, const QString& file)
{
    Error e = fromSqlite(sqliteCode, text, file, file);
    e.m_worded = true;
    return e;
}

QString Error::fourLineText() const
{
    // All four values go in through one arg call, so a percent sign inside a message or
    // description is not taken for a placeholder.
    return QStringLiteral("Error:%1.\nErrorMessage:%2.\nSource:%3.\nDescription:%4.\n")
        .arg(hex8(m_code), m_message, m_source, m_description);
}

} // namespace sql
