// Schema of a property database: what the upgrade and the database tool do with ADOX.
//
//   sql::Catalog cat(conn);
//   if (!cat.hasTable("TabAux_Topografia"))
//       cat.createTable("TabAux_Topografia", {{"Id", "INTEGER", sql::ColumnDef::AutoKey},
//                                             {"Topografia", "VARCHAR(50)"},
//                                             {"TpImovel", "SMALLINT"}});
//   cat.createIndex("IX_TabAux_Topografia_TpImovel", "TabAux_Topografia", {"TpImovel"});
//   cat.createView("TAB_Apartamentos Consulta Dados", selectText, {"Id", "Id_Evento", ...});
//   auto v = cat.storedVersion();             // first row of TabAux_Versao
//
// Names are quoted by the catalog; every failure throws sql::Error.
#pragma once

#include "Connection.h"
#include "Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace sql {

struct ColumnDef {
    enum Flags { None = 0, AutoKey = 1, NotNull = 2, PrimaryKey = 4 };
    ColumnDef(QString n, QString t, int f = None, QVariant def = QVariant())
        : name(std::move(n)), type(std::move(t)), flags(f), defaultValue(std::move(def))
    {
    }
    QString name;
    QString type;          // declared type: INTEGER, SMALLINT, DOUBLE, CURRENCY, YESNO, DATETIME, VARCHAR(n), MEMO
    int flags = None;      // AutoKey: INTEGER PRIMARY KEY AUTOINCREMENT (the Id the database assigns)
    QVariant defaultValue; // null: no default
};

struct ColumnInfo {
    int ordinal = 0;       // 1-based
    QString name;
    QString declaredType;
    ColumnKind kind = ColumnKind::Other;
    bool notNull = false;
    bool primaryKey = false;
    QVariant defaultValue; // the default's SQL text, null when none
};

struct SchemaVersion {
    int major = 0;
    int minor = 0;
    friend bool operator==(const SchemaVersion&, const SchemaVersion&) = default;
};

class Catalog {
public:
    Catalog() = default;
    explicit Catalog(const Connection& conn) : m_conn(conn) {}
    void setActiveConnection(const Connection& conn) { m_conn = conn; }
    const Connection& activeConnection() const { return m_conn; }

    QStringList tables() const; // user tables, in name order
    QStringList views() const;
    bool hasTable(const QString& name) const; // names compared without regard to case
    bool hasView(const QString& name) const;
    bool hasIndex(const QString& name) const;
    std::vector<ColumnInfo> columns(const QString& tableOrView) const;

    void createTable(const QString& name, const std::vector<ColumnDef>& columns);
    // Index names are unique in the whole file (not per table, as Access keeps them): name them
    // after their table, such as "TabAux_Topografia_Id".
    void createIndex(const QString& name, const QString& table, const QStringList& columns,
                     bool unique = false);
    // Stores the select text exactly as given (it must be SQL that SQLite accepts), with the
    // column names given, or else the names Access would give its result columns (SQLite would
    // call a name that repeats inside a nested join "Id:1").
    void createView(const QString& name, const QString& selectText, const QStringList& columns = {});
    // The select text of a view as it was stored (without the column list); empty when there is
    // no such view.
    QString viewText(const QString& name) const;
    void dropTable(const QString& name);
    void dropView(const QString& name);

    // Version and Subversion of the first row of TabAux_Versao; nullopt when the table or its
    // row is missing.
    std::optional<SchemaVersion> storedVersion() const;
    // Rewrites the first row (never adds one); throws when there is no row.
    void setStoredVersion(SchemaVersion version);

private:
    Connection m_conn;
};

} // namespace sql
