// Row accessor: the OLE DB table accessor of the program over SQLite.
//
// A derived class holds one member per column (the record) plus a status and a length per
// column, and binds them by ordinal in its constructor:
//
//   class CTabAux_EventoAccessor : public sql::RowAccessor {
//   public:
//       CTabAux_EventoAccessor() : RowAccessor("TabAux_Evento") {
//           addAccessor(0, true);                       // accessor 0: Id
//           bindColumn(0, 1, sql::DBTYPE_I4, &m_Id, &m_len[0], &m_status[0]);
//           addAccessor(1, true);                       // accessor 1: the data columns
//           bindColumn(1, 2, sql::DBTYPE_DBTIMESTAMP, &m_Data_Evento, &m_len[1], &m_status[1]);
//           bindText(1, 3, m_Obs, &m_len[2], &m_status[2]);   // char16_t m_Obs[256]
//           bindColumn(1, 4, sql::DBTYPE_R8, &m_Preco, &m_len[3], &m_status[3], 8, 19, 4); // currency
//       }
//       qint32 m_Id; sql::DBTIMESTAMP m_Data_Evento; char16_t m_Obs[256]; double m_Preco;
//       sql::DBSTATUS m_status[4]; sql::DBLENGTH m_len[4];
//   };
//
//   CTabAux_EventoAccessor acc;
//   if (acc.OpenAll(connectionString) == sql::S_OK && acc.FindById(id) == sql::S_OK) { ... }
//
// The cursor runs over the table in rowid order, which is Id order where Id is the integer
// primary key (every record table); moves and finds by Id go through that key (no scan, no row
// cache), so each fetch costs one indexed lookup. In a lookup table keyed on (TpImovel, Id) the
// rowid keeps rows apart that share an Id. Changes are deferred: SetData,
// Insert and Delete wait until Update (current row) or UpdateAll (every pending change, in one
// transaction). Column 1 (Id) is never written: the database assigns it, and GetData(0) after
// UpdateAll reads the new key. Every operation returns a code and never throws.
//
// Optimistic locking: the accessor remembers the current row as the database held it when it
// was read, each column's storage class and bytes (StoredValue.h). SetData on a stored row takes
// only the columns whose buffer differs from what they were read with. Update writes them where
// the stored value is, for the user, still what was read (CheckedWrite.h: a NULL that became '',
// a date rewritten in another form, or the very value written here, are no change); otherwise
// nothing is written, the code is DB_E_CONCURRENCYVIOLATION and ConflictingColumns names the
// columns another connection changed. A deletion is refused the same way when any column changed
// since it was read. A row no longer found by its rowid is DB_E_DELETEDROW; a file another
// connection keeps locked for longer than the wait is DB_E_RESOURCELOCKED. LastError holds the
// error behind a failing code, for the messages of WriteRefusal.h. A written column is then
// remembered as written (and as read before, should the transaction around the write roll back).
//
// Reads: NULL gives value 0 (empty text), status DBSTATUS_S_ISNULL, length 0. A text longer
// than its buffer is cut at a character boundary with status DBSTATUS_S_TRUNCATED and the full
// byte length. A number that does not fit its member gives DBSTATUS_E_DATAOVERFLOW.
// Writes: status DBSTATUS_S_ISNULL writes NULL; a column whose status is anything but S_OK or
// S_ISNULL (a text read truncated, a value that did not fit, S_IGNORE, S_DEFAULT) is left as
// the database holds it, so a read-modify-write never cuts stored data; a text is written up to its terminator (at
// most the buffer); BOOL writes -1 for any non-zero value; R8 with scale 4 is rounded to 4
// decimals; a DBTIMESTAMP whose date is not valid (month 0) writes NULL.
#pragma once

#include "Connection.h"
#include "Error.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sql {

using DBTYPE = std::uint16_t;
using DBSTATUS = std::uint32_t;
using DBLENGTH = std::uint32_t;
using DBORDINAL = std::size_t;
using DBCOUNTITEM = std::size_t;
using DBCOMPAREOP = std::uint32_t;

inline constexpr DBTYPE DBTYPE_EMPTY = 0;
inline constexpr DBTYPE DBTYPE_I2 = 2;
inline constexpr DBTYPE DBTYPE_I4 = 3;
inline constexpr DBTYPE DBTYPE_R4 = 4;
inline constexpr DBTYPE DBTYPE_R8 = 5;
inline constexpr DBTYPE DBTYPE_BOOL = 11;
inline constexpr DBTYPE DBTYPE_UI1 = 17;
inline constexpr DBTYPE DBTYPE_WSTR = 130;
inline constexpr DBTYPE DBTYPE_DBTIMESTAMP = 135;
inline constexpr DBTYPE DBTYPE_BYTES = 128;

inline constexpr DBSTATUS DBSTATUS_S_OK = 0;
inline constexpr DBSTATUS DBSTATUS_E_BADACCESSOR = 1;
inline constexpr DBSTATUS DBSTATUS_E_CANTCONVERTVALUE = 2;
inline constexpr DBSTATUS DBSTATUS_S_ISNULL = 3;
inline constexpr DBSTATUS DBSTATUS_S_TRUNCATED = 4;
inline constexpr DBSTATUS DBSTATUS_E_DATAOVERFLOW = 6;
inline constexpr DBSTATUS DBSTATUS_S_DEFAULT = 13;
inline constexpr DBSTATUS DBSTATUS_S_IGNORE = 15;

inline constexpr DBCOMPAREOP DBCOMPAREOPS_LT = 0;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_LE = 1;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_EQ = 2;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_GE = 3;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_GT = 4;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_NE = 7;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_CASESENSITIVE = 0x1000;
inline constexpr DBCOMPAREOP DBCOMPAREOPS_CASEINSENSITIVE = 0x2000;

// VARIANT_BOOL values held by DBTYPE_BOOL members.
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

struct DBTIMESTAMP {
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0; // billionths of a second
};

struct DBCOLUMNINFO {
    QString name;
    DBORDINAL ordinal = 0; // 0 is the bookmark column
    DBTYPE type = DBTYPE_EMPTY;
    DBLENGTH columnSize = 0;
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
};

// Conversions for the fixed text buffers (16-bit characters, terminator included in capacity).
QString fromWStr(const char16_t* buffer, std::size_t capacityChars);
// Copies at most capacityChars-1 characters and the terminator; returns the byte length stored.
DBLENGTH toWStr(const QString& text, char16_t* buffer, std::size_t capacityChars);
QDateTime fromTimestamp(const DBTIMESTAMP& ts); // invalid for an invalid date
DBTIMESTAMP toTimestamp(const QDateTime& dt);

class RowAccessor {
public:
    virtual ~RowAccessor();
    RowAccessor(const RowAccessor&) = delete;
    RowAccessor& operator=(const RowAccessor&) = delete;

    // Opening and closing.
    HRESULT OpenAll(const QString& initString);    // OpenDataSource, then OpenRowset
    HRESULT OpenDataSource(const QString& initString);
    HRESULT OpenRowset();                          // E_FAIL without a data source; DB_E_NOTABLE
    void Close();                                  // drops the rowset, pending changes and row
    void CloseAll();                               // Close, then the data source
    bool IsOpen() const;

    // Moves: S_OK with the row read, DB_S_ENDOFROWSET past the end, DB_E_BADSTARTPOSITION
    // before the start. Each clears the bound values first.
    HRESULT MoveFirst();
    HRESULT MoveNext();
    HRESULT MoveNext(long skip, bool forward = true);
    HRESULT MovePrev();
    HRESULT MoveLast();

    // From the next fetch position, the first row whose column 1 (Id) compares as asked with
    // the value (type DBTYPE_I4 or DBTYPE_I2; the other arguments are accepted as passed).
    HRESULT FindNextRow(DBCOMPAREOP op, const void* value, DBTYPE type, DBLENGTH length = 0,
                        std::uint8_t precision = 0, std::uint8_t scale = 0, bool skipCurrent = false);
    // The same search on any column by ordinal; CASEINSENSITIVE in op folds case and accents.
    HRESULT FindNextRow(DBORDINAL ordinal, DBCOMPAREOP op, const QVariant& value, bool skipCurrent = false);
    // The program's find procedure: the row with this Id becomes current (through the key).
    // DB_S_ENDOFROWSET and no current row when there is none.
    HRESULT FindById(qint64 id);

    HRESULT GetData(int accessor);                 // reads accessor n of the current row
    HRESULT SetData(int accessor);                 // holds accessor n's values for the row
    HRESULT Insert(int accessor = 1, bool getRow = true);
    // Inserts a copy of the current stored row: every column but column 1 as the database held
    // it when it was read (texts longer than their buffers, columns no accessor binds), with the
    // columns whose buffer in accessor n changed since. The new row becomes the current row.
    HRESULT InsertCopy(int accessor = 1);
    HRESULT Delete();
    HRESULT Update();                              // sends the current row's pending change
    HRESULT UpdateAll();                           // sends every pending change
    HRESULT Undo();                                // drops the current row's pending change
    // The columns whose stored value differed from what was read when the last Update or
    // UpdateAll was refused with DB_E_CONCURRENCYVIOLATION (empty otherwise).
    const std::vector<DBORDINAL>& ConflictingColumns() const;
    // Takes what the database holds now in these columns of the current row as what was read,
    // leaving the buffers alone: the user keeps their values and the next write puts them there.
    HRESULT ResyncColumns(const std::vector<DBORDINAL>& ordinals);
    // The error behind the last failing code (the database's, a refusal's), E_FAIL when none.
    Error LastError() const;

    // Row count of the table (pending inserts and deletes not counted).
    HRESULT GetApproximatePosition(const void* bookmark, DBCOUNTITEM* position, DBCOUNTITEM* rows) const;
    // Entry 0 is the bookmark column, entry k the table's column of ordinal k.
    HRESULT GetColumnInfo(std::vector<DBCOLUMNINFO>& info) const;
    void ReleaseRows();

    bool HasCurrentRow() const;
    // Id of the current row (0 for a new row not yet sent, -1 for no row).
    qint64 CurrentRowId() const;
    const QString& TableName() const { return m_table; }
    const Connection& connection() const { return m_conn; }

    // Sets every bound value to zero (0.0, empty text, zero timestamp); statuses and lengths stay.
    void ClearBoundValues();
    // Every bound value zero, every status DBSTATUS_S_OK, every length 0.
    void ResetRecord();

    // A bound column by ordinal, for code that handles columns from a table of ordinals (the
    // record forms' pages). The binding of the lowest accessor number that binds the ordinal.
    // Values: I2, I4, UI1 and BOOL as int (BOOL as stored, -1/0), R4 and R8 as double, WSTR as
    // QString, DBTIMESTAMP as QDateTime (invalid for a zero date). A null QVariant for an
    // ordinal that no accessor binds.
    bool IsBound(DBORDINAL ordinal) const;
    DBTYPE BoundType(DBORDINAL ordinal) const;          // DBTYPE_EMPTY when not bound
    DBLENGTH BoundCapacity(DBORDINAL ordinal) const;    // buffer bytes (terminator included)
    std::uint8_t BoundScale(DBORDINAL ordinal) const;
    QVariant GetColumnValue(DBORDINAL ordinal) const;
    DBSTATUS GetColumnStatus(DBORDINAL ordinal) const;
    DBLENGTH GetColumnLength(DBORDINAL ordinal) const;
    // Puts the value into the buffer with status S_OK and its length (a text's byte length, cut
    // to the buffer; a whole number outside the member's range is refused). A null QVariant sets
    // status S_ISNULL. false when the ordinal is not bound or the value does not fit.
    bool SetColumnValue(DBORDINAL ordinal, const QVariant& value);
    void SetColumnStatus(DBORDINAL ordinal, DBSTATUS status);

protected:
    explicit RowAccessor(QString tableName);
    // Column map, built in the derived constructor. Accessor numbers start at 0.
    void addAccessor(int number, bool autoAccessor);
    // byteLength: buffer size for DBTYPE_WSTR (terminator included); derived from the type
    // otherwise. precision/scale: 19/4 marks a currency R8.
    void bindColumn(int accessor, DBORDINAL ordinal, DBTYPE type, void* value, DBLENGTH* length, DBSTATUS* status,
                    DBLENGTH byteLength = 0, std::uint8_t precision = 0, std::uint8_t scale = 0);
    template <std::size_t N>
    void bindText(int accessor, DBORDINAL ordinal, char16_t (&buffer)[N], DBLENGTH* length, DBSTATUS* status)
    {
        bindColumn(accessor, ordinal, DBTYPE_WSTR, buffer, length, status, DBLENGTH(N * sizeof(char16_t)));
    }
    // Lets a class open a table chosen after construction (the numbered lookup accessor).
    void setTableName(const QString& name) { m_table = name; }

public:
    struct Binding; // one entry of the column map (internal)

private:
    struct Impl;
    HRESULT fetchAfterGap(long skip);
    void readInto(const Statement& st, int accessor); // -1: every auto accessor
    void landOn(const Statement& st); // makes the fetched row (rowid, Id, ...) the current one
    // Remembers the fetched row (rowid, columns...) as stored: every column, or only those named.
    void rememberRow(const Statement& st, const std::vector<DBORDINAL>* only);
    void rememberWritten(qint64 id, const std::map<DBORDINAL, StoredValue>& now);
    HRESULT failWith(const Error& e);
    void readKey();
    void readKeyOnly();

    QString m_table;
    Connection m_conn;
    std::unique_ptr<Impl> d;
};

} // namespace sql
