#include "Catalog.h"

#include "Database.h"

#include <QRegularExpression>

namespace sql {

namespace {

QStringList namesOf(const Connection& conn, const char* type)
{
    // An unescaped _ in LIKE matches any character, so a table named sqlites would be hidden along
    // with sqlite_sequence. The order is by bytes: Zeta comes before alfa.
    Statement st = conn.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = ? AND name NOT LIKE "
                                               "'sqlite!_%' ESCAPE '!' ORDER BY name"),
                                false);
    st.bindText(1, QString::fromLatin1(type));
    QStringList out;
    while (st.step())
        out << st.columnText(0);
    return out;
}

bool hasObject(const Connection& conn, const char* type, const QString& name)
{
    // NOCASE folds only ASCII letters: Tab finds TAB, but é does not find É.
    Statement st =
        conn.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = ? AND name = ? COLLATE NOCASE"), false);
    st.bindText(1, QString::fromLatin1(type));
    st.bindText(2, name);
    return st.step();
}

QString literal(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short: return QString::number(v.toLongLong());
    // 17 significant digits bring the same double back: 0.1 is written as 0.10000000000000001.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    default: return quoteText(v.toString());
    }
}

} // namespace

QStringList Catalog::tables() const
{
    return namesOf(m_conn, "table");
}

QStringList Catalog::views() const
{
    return namesOf(m_conn, "view");
}

bool Catalog::hasTable(const QString& name) const
{
    return hasObject(m_conn, "table", name);
}

bool Catalog::hasView(const QString& name) const
{
    return hasObject(m_conn, "view", name);
}

bool Catalog::hasIndex(const QString& name) const
{
    return hasObject(m_conn, "index", name);
}

std::vector<ColumnInfo> Catalog::columns(const QString& tableOrView) const
{
    Statement st = m_conn.prepare(
        QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), false);
    st.bindText(1, tableOrView);
    std::vector<ColumnInfo> out;
    while (st.step()) {
        ColumnInfo c;
        c.ordinal = int(st.columnInt(0)) + 1;
        c.name = st.columnText(1);
        c.declaredType = st.columnText(2);
        c.kind = kindOfDeclaredType(c.declaredType);
        c.notNull = st.columnInt(3) != 0;
        // The default is SQL text, so a text default keeps its quotes: 'abc', not abc.
        c.defaultValue = st.isNull(4) ? QVariant() : QVariant(st.columnText(4));
        // pk is the column's place in the key, counted from 1, so the second column of a composite
        // key holds 2.
        c.primaryKey = st.columnInt(5) != 0;
        out.push_back(std::move(c));
    }
    if (out.empty() && !hasTable(tableOrView) && !hasView(tableOrView))
        throw Error(DB_E_NOTABLE, QStringLiteral("No table or view named '%1'.").arg(tableOrView),
                    QStringLiteral("Quoral.Catalog"));
    return out;
}

void Catalog::createTable(const QString& name, const std::vector<ColumnDef>& columns)
{
    if (columns.empty())
        throw Error(E_INVALIDARG, QStringLiteral("Table '%1' has no columns.").arg(name), QStringLiteral("Quoral.Catalog"));
    QStringList defs;
    QStringList keys;
    for (const ColumnDef& c : columns) {
        QString d = quoteIdentifier(c.name) + QLatin1Char(' ') + c.type;
        // AutoKey wins when both flags are set, as SQLite allows one primary key per table. For
        // the same reason no other column may carry PrimaryKey beside an AutoKey column.
        if (c.flags & ColumnDef::AutoKey)
            d += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        else if (c.flags & ColumnDef::PrimaryKey)
            keys << quoteIdentifier(c.name);
        if (c.flags & ColumnDef::NotNull)
            d += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isNull())
            d += QStringLiteral(" DEFAULT ") + literal(c.defaultValue);
        defs << d;
    }
    // One table constraint holds the whole key, in column order: Id and TpImovel give PRIMARY KEY
    // ("Id", "TpImovel"). It must follow every column definition.
    if (!keys.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    m_conn.executeScript(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name), defs.join(QStringLiteral(", "))));
}

void Catalog::createIndex(const QString& name, const QString& table, const QStringList& columns, bool unique)
{
    QStringList cols;
    for (const QString& c : columns)
        cols << quoteIdentifier(c);
    m_conn.executeScript(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                             .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name),
                                  quoteIdentifier(table), cols.join(QStringLiteral(", "))));
}

void Catalog::createView(const QString& name, const QString& selectText, const QStringList& columns)
{
    // The text after AS is kept as given, so viewText gives it back unchanged.
    QStringList cols;
    if (columns.isEmpty()) {
        // Prepared only to learn its column names and never stepped, so the select reads no rows
        // here.
        Statement st = m_conn.prepare(selectText, false);
        for (const QString& c : resultColumnNames(st))
            cols << quoteIdentifier(c);
    } else {
        for (const QString& c : columns)
            cols << quoteIdentifier(c);
    }
    // The select is joined on after arg() has run, so a LIKE '%1%' inside it is not taken for a
    // placeholder.
    m_conn.executeScript(QStringLiteral("CREATE VIEW %1 (%2) AS ").arg(quoteIdentifier(name), cols.join(QStringLiteral(", ")))
                         + selectText);
}

QString Catalog::viewText(const QString& name) const
{
    Statement st =
        m_conn.prepare(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'view' AND name = ? COLLATE NOCASE"),
                       false);
    st.bindText(1, name);
    if (!st.step())
        return QString();
    const QString sqlText = st.columnText(1);
    // Matches the head up to AS and one whitespace character, with the name quoted, bracketed or
    // bare. Quoted column names are skipped whole, so the parentheses in "Area (m2)" do not end
    // the list.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+(\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]|[^\\s(]+)\\s*(\\((?:[^()\"]|\"(?:[^\"]|\"\")*\")*\\))?\\s*AS\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sqlText);
    // A head in another form gives back the whole CREATE statement.
    return m.hasMatch() ? sqlText.mid(m.capturedEnd()) : sqlText;
}

void Catalog::dropTable(const QString& name)
{
    m_conn.executeScript(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
}

void Catalog::dropView(const QString& name)
{
    m_conn.executeScript(QStringLiteral("DROP VIEW %1").arg(quoteIdentifier(name)));
}

std::optional<SchemaVersion> Catalog::storedVersion() const
{
    // Checked first, because preparing a select on a missing table throws.
    if (!hasTable(QStringLiteral("TabAux_Versao")))
        return std::nullopt;
    Statement st = m_conn.prepare(
        QStringLiteral("SELECT \"Version\", \"Subversion\" FROM \"TabAux_Versao\" ORDER BY rowid LIMIT 1"), false);
    if (!st.step())
        return std::nullopt;
    return SchemaVersion{int(st.columnInt(0)), int(st.columnInt(1))};
}

void Catalog::setStoredVersion(SchemaVersion version)
{
    Statement st = m_conn.prepare(
        QStringLiteral("UPDATE \"TabAux_Versao\" SET \"Version\" = ?, \"Subversion\" = ? "
                       "WHERE rowid = (SELECT min(rowid) FROM \"TabAux_Versao\")"),
        false);
    st.bindInt(1, version.major);
    st.bindInt(2, version.minor);
    // SQLite counts matched rows even when the values stay the same, so rewriting the current
    // version still gives 1. In an empty table min(rowid) is NULL, nothing matches and the count
    // is 0.
    if (st.execute() != 1)
        throw Error(ADO_E_BOFEOF, QStringLiteral("TabAux_Versao has no row."), QStringLiteral("Quoral.Catalog"));
}

} // namespace sql
