// Result codes and the error type of the database layer.
//
// Row accessors return an HRESULT-style code (S_OK, DB_S_ENDOFROWSET, DB_E_BADSTARTPOSITION, ...)
// and never throw. Connection, Recordset and Catalog throw sql::Error, which carries what the
// callers show: code, message text, source and description.
//
//   try { rs.Open("SELECT * FROM TabAux_UF", conn); }
//   catch (const sql::Error& e) { fw::MessageBox(e.message(), ...); }
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <string>

namespace sql {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;
inline constexpr HRESULT DB_S_ERRORSOCCURRED = 0x00040EDA;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT DB_E_BADSTARTPOSITION = static_cast<HRESULT>(0x80040E1Eu);
inline constexpr HRESULT DB_E_NOTABLE = static_cast<HRESULT>(0x80040E37u);
inline constexpr HRESULT DB_E_ERRORSOCCURRED = static_cast<HRESULT>(0x80040E21u);
inline constexpr HRESULT DB_E_INTEGRITYVIOLATION = static_cast<HRESULT>(0x80040E2Fu);
inline constexpr HRESULT DB_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040E53u);
inline constexpr HRESULT DB_E_BADROWHANDLE = static_cast<HRESULT>(0x80040E04u);
inline constexpr HRESULT DB_E_DELETEDROW = static_cast<HRESULT>(0x80040E23u);
inline constexpr HRESULT DB_E_CANTCONVERTVALUE = static_cast<HRESULT>(0x80040E07u);
// A write refused because a column it changes no longer holds what was read (optimistic locking).
inline constexpr HRESULT DB_E_CONCURRENCYVIOLATION = static_cast<HRESULT>(0x80040E38u);
// A call that found the file locked by another connection for longer than the wait: another write,
// or readers that a commit waits for to finish.
inline constexpr HRESULT DB_E_RESOURCELOCKED = static_cast<HRESULT>(0x80040E92u);
// ADO codes raised by recordsets used the wrong way.
inline constexpr HRESULT ADO_E_BOFEOF = static_cast<HRESULT>(0x800A0BCDu);       // no current record
inline constexpr HRESULT ADO_E_ITEMNOTFOUND = static_cast<HRESULT>(0x800A0CC1u); // no field of that name
inline constexpr HRESULT ADO_E_CLOSED = static_cast<HRESULT>(0x800A0E78u);       // object closed
inline constexpr HRESULT ADO_E_OPEN = static_cast<HRESULT>(0x800A0E79u);         // object already open
inline constexpr HRESULT ADO_E_ARGUMENT = static_cast<HRESULT>(0x800A0BB9u);     // bad argument or criterion
inline constexpr HRESULT ADO_E_NOTUPDATABLE = static_cast<HRESULT>(0x800A0CB3u); // source not updatable

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The COM-style error of the layer: what callers catch as a database error.
class Error : public std::exception {
public:
    Error(HRESULT code, QString description, QString source = QStringLiteral("Quoral.Database"));

    HRESULT code() const { return m_code; }
    // The message text of the code: SQLite's own text when the error came from SQLite.
    const QString& message() const { return m_message; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }
    // The SQLite extended result code behind the error, 0 when it did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

    // The four lines the editors show: "Error:%08lx.\n" ... "Description:%s.\n".
    QString fourLineText() const;

    // A refused write (DB_E_CONCURRENCYVIOLATION): the columns that another connection changed
    // since the row was read. Empty for other errors.
    const QStringList& columns() const { return m_columns; }
    void setColumns(QStringList columns) { m_columns = std::move(columns); }
    // A row no longer found by its key (DB_E_DELETEDROW): its key, and the key of the one row
    // that now holds everything else the row held when it was read (null when none or several).
    const QVariant& rowKey() const { return m_rowKey; }
    const QVariant& sameDataKey() const { return m_sameDataKey; }
    void setRowKeys(QVariant rowKey, QVariant sameDataKey)
    {
        m_rowKey = std::move(rowKey);
        m_sameDataKey = std::move(sameDataKey);
    }
    // Whether another connection kept the file locked (SQLite's busy or locked).
    bool isBusy() const { return m_code == DB_E_RESOURCELOCKED; }
    // With isBusy(): whose lock kept the call out. A read, or a write that begins, waits for
    // another connection that writes; a commit waits for the readers of the moment to finish.
    enum class LockHolder { Writer, Readers };
    LockHolder lockHolder() const { return m_lockHolder; }
    void setLockHolder(LockHolder holder) { m_lockHolder = holder; }
    // The database file the failed call was made on; empty when not known.
    const QString& file() const { return m_file; }
    // A file beside the database that this user may not change or may not remove, left there by
    // another user (its owner), which kept SQLite from its work: the cause a refusal names.
    const QString& blockingFile() const { return m_blockingFile; }
    const QString& blockingFileOwner() const { return m_blockingFileOwner; }
    // Whether this user may write that file (and so only its removal is refused).
    bool blockingFileWritable() const { return m_blockingFileWritable; }
    void setBlockingFile(QString path, QString owner, bool writable)
    {
        m_blockingFile = std::move(path);
        m_blockingFileOwner = std::move(owner);
        m_blockingFileWritable = writable;
    }

    // Whether message() is already the whole Portuguese text the user reads (a refusal the layer
    // words itself), not SQLite's own text.
    bool isWorded() const { return m_worded; }

    const char* what() const noexcept override { return m_what.c_str(); }

    // An error for a failed SQLite call: code E_FAIL-family by kind, message the SQLite text.
    static Error fromSqlite(int sqliteCode, const QString& sqliteMessage, const QString& context,
                            const QString& file = {});
    // A refusal of a SQLite call that the layer words for the user, in Portuguese.
    static Error worded(int sqliteCode, const QString& text, const QString& file);

private:
    HRESULT m_code;
    QString m_message;
    QString m_source;
    QString m_description;
    int m_sqliteCode = 0;
    bool m_worded = false;
    std::string m_what;
    QStringList m_columns;
    QVariant m_rowKey;
    QVariant m_sameDataKey;
    QString m_file;
    QString m_blockingFile;
    QString m_blockingFileOwner;
    bool m_blockingFileWritable = false;
    LockHolder m_lockHolder = LockHolder::Writer;
};

// The message text for a code, as the error object gives it ("Unknown error 0x%0lX"
// for codes without a text of their own).
QString messageForCode(HRESULT code);

} // namespace sql
