// The ADO recordset of the program: a client-side snapshot of a query or a table.
//
//   sql::Recordset rs;
//   rs.Open("SELECT * FROM TabAux_Municipios", conn, sql::adOpenKeyset, sql::adLockOptimistic,
//           sql::adCmdText);
//   rs.setFilter("Cod_UF = 35");
//   rs.Find("Municipio = 'SAO PAULO'");          // case and accents folded
//   if (!rs.EndOfFile()) id = rs.value("Id").toInt();
//   rs.AddNew(); rs.setValue("Municipio", text); rs.Update();   // written through by Id
//
// Every row of the result is read at Open (and Requery); moves, Filter, Sort, Find and
// bookmarks work on that snapshot. Writes go to the database at once through the row's Id, in
// the table that the result's "Id" column comes from. Fields are QVariants of the column's
// declared type (Types.h). Misuse and database failures throw sql::Error.
//
// Criterion grammar of Filter and Find: comparisons  field op value  joined by AND / OR with
// parentheses; op is = <> < > <= >= LIKE (NOT LIKE) or "IS [NOT] NULL"; field is a name or a
// [bracketed name]; value is a number, 'text' (apostrophes doubled), #m/d/y# or True/False.
// Text compares fold case and accents; LIKE takes % or * for any run and _ or ? for one char.
#pragma once

#include "Connection.h"
#include "RecordsetRows.h"
#include "Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace sql {

enum CursorTypeEnum { adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2,
                      adOpenStatic = 3 };
enum LockTypeEnum { adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3,
                    adLockBatchOptimistic = 4 };
enum CommandTypeEnum { adCmdUnspecified = -1, adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4,
                       adCmdUnknown = 8, adCmdTableDirect = 512 };
enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum SearchDirectionEnum { adSearchBackward = -1, adSearchForward = 1 };
enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum AffectEnum { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum BookmarkEnum { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };

// A bookmark names one row of the snapshot for the recordset's life (across Filter and Sort).
using Bookmark = qint64;

struct FieldInfo {
    QString name;          // result column name
    QString declaredType;  // declared type of the origin column ("" for expressions)
    ColumnKind kind = ColumnKind::Other;
    QString table;         // origin table ("" for expressions)
    QString origin;        // origin column
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Cursor and lock types are accepted and ignored (every recordset is a client snapshot;
    // adLockReadOnly refuses writes). options adCmdTable, or a source that is one name (plain
    // or [bracketed]), reads the whole table or stored query. params are bound to "?".
    void Open(const QString& source, const Connection& conn, int cursorType = adOpenUnspecified,
              int lockType = adLockUnspecified, int options = adCmdUnknown, const QVariantList& params = {});
    void Close();
    int State() const;
    // Runs the query again; Filter and Sort stay; the position goes to the first row.
    void Requery(int options = -1);

    void setCursorLocation(int location) { m_cursorLocation = location; }
    int CursorLocation() const { return m_cursorLocation; }
    const QString& Source() const;

    // Navigation over the visible rows (after Filter and Sort).
    bool BOF() const;
    bool EndOfFile() const; // ADO's EOF (EOF is a C macro)
    long RecordCount() const;
    // 1-based position; adPosBOF, adPosEOF or adPosUnknown when on no row.
    long AbsolutePosition() const;
    void setAbsolutePosition(long position);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves by n rows from the current row, from a bookmark or from adBookmarkFirst/Last;
    // moving past either end leaves the position at BOF or EOF.
    void Move(long n);
    void Move(long n, Bookmark start);
    void Move(long n, BookmarkEnum start);
    Bookmark bookmark() const;
    void setBookmark(Bookmark mark);

    // Empty text clears the filter. Setting either moves to the first visible row.
    const QString& Filter() const;
    void setFilter(const QString& criterion);
    // "field [ASC|DESC], ..." (brackets allowed); empty text restores the query's order.
    const QString& Sort() const;
    void setSort(const QString& order);
    // Searches from the current row (skip rows first) for a row meeting the criterion; on no
    // match the position is EOF (forward) or BOF (backward).
    void Find(const QString& criterion, long skipRecords = 0, int direction = adSearchForward,
              std::optional<Bookmark> start = std::nullopt);

    int fieldCount() const;
    const FieldInfo& field(int index) const;
    // -1 when no field has the name (compared without regard to case).
    int fieldIndex(QStringView name) const;
    // Value of the current row. Throws ADO_E_BOFEOF on no row, ADO_E_ITEMNOTFOUND on a bad name.
    QVariant value(int index) const;
    QVariant value(QStringView name) const;
    bool isNull(QStringView name) const { return value(name).isNull(); }
    // Stored value of the visible row at a 1-based position, without moving the cursor and
    // without any held change: what a list reads while the owner keeps its place. Throws
    // ADO_E_BOFEOF for a position outside the rows, ADO_E_ITEMNOTFOUND for a bad field.
    QVariant valueAt(long position, int index) const;

    // The visible rows as they are stored now (held changes aside), in their order. The view
    // shares the recordset's storage; later edits, Requery or Close do not reach it. Throws
    // ADO_E_CLOSED on a closed recordset.
    RecordsetRows rows() const;

    // Editing: setValue holds the change on the current row (or the row being added) until
    // Update, which writes it through Id. AddNew starts a new row (Update inserts it, reads the
    // new Id back and leaves it the last, current row; an Id set before Update is used as the
    // key, else the database assigns it). Delete removes the current row from the
    // table at once. CancelUpdate drops held changes.
    void setValue(int index, const QVariant& value);
    void setValue(QStringView name, const QVariant& value);
    // Throws the error the data source would raise for the value in the field, without holding
    // anything: a text longer than the column's declared size, a text that is no number for a
    // numeric column, a text that is no date for a date column. Editors check every field with it
    // before they start a change, so a refused value leaves nothing held.
    void checkValue(int index, const QVariant& value) const;
    void checkValue(QStringView name, const QVariant& value) const;
    void AddNew();
    // Writes the held changes of the current row: a field whose value is, for the user, what was
    // read (a NULL given back as "", a text shown with replacement characters given back as
    // shown) is not written. A field another connection changed since it was read to another
    // value refuses the whole row with DB_E_CONCURRENCYVIOLATION, Error::columns() naming the
    // fields; the changes stay held. A row no longer found by its key is DB_E_DELETEDROW; a file
    // another connection keeps locked, DB_E_RESOURCELOCKED. See CheckedWrite.h and WriteRefusal.h.
    void Update();
    void CancelUpdate();
    // Deletes the current row from the table, refused as Update is when a field of it changed
    // since it was read.
    void Delete(int affect = adAffectCurrent);
    // Reads the current row's fields again from the database (the named ones only, when names are
    // given), held changes left as they are: after a refusal, the user reloads the row (every
    // field) or keeps what they typed and takes the fields named as read (the next Update then
    // writes there). Throws DB_E_DELETEDROW when the row is no longer there.
    void Resync(const QStringList& fieldNames = {});
    int EditMode() const;

    // Table that writes go to ("" when the result is not updatable).
    QString baseTable() const;

    // Lets go of a recordset without the calling thread waiting while its rows are freed: when
    // no one else holds it, its connection is let go on the calling thread and its rows are
    // freed on a worker thread (here, when the system refuses one); otherwise only this
    // reference goes.
    static void discard(std::shared_ptr<Recordset> recordset);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_cursorLocation = adUseServer;
};

} // namespace sql
