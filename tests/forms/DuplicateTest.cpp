// "Duplicar e editar registro corrente" as a property: for each of the ten property types, over
// random records whose every column holds a random value of its type (texts longer than the
// forms show, as an older database or an import leaves them, numbers and dates the forms cannot
// hold, NULLs), the copy's six rows hold every column of the original's as stored, and the
// original stays as it was.
#include "FormsFixture.h"

#include <QRandomGenerator>

using namespace formstest;

namespace {

struct Column {
    QString name;
    QString type; // declared, upper case
};

std::vector<Column> columnsOf(const sql::Connection& conn, const QString& table)
{
    std::vector<Column> out;
    sql::Statement st = conn.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    st.bindText(1, table);
    while (st.step())
        out.push_back({st.columnText(0), st.columnText(1).toUpper()});
    return out;
}

// A random value of a declared type, in the forms it is found stored.
QVariant randomValue(QRandomGenerator& rng, const QString& type)
{
    if (rng.bounded(8) == 0)
        return QVariant();
    if (type.startsWith(QLatin1String("VARCHAR")) || type == QLatin1String("TEXT")) {
        static const QString pool = QStringLiteral("abcdefghijklmnopqrstuvwxyzçãõéêíóúÁÉ '\"%_-/\\0123456789");
        const int size = std::max(sql::declaredTextSize(type), 50);
        const int length = rng.bounded(3) == 0 ? size + int(rng.bounded(200)) : int(rng.bounded(size + 1));
        QString text;
        for (int i = 0; i < length; ++i)
            text += pool.at(qsizetype(rng.bounded(int(pool.size()))));
        if (length > 2 && rng.bounded(4) == 0)
            text += QStringLiteral("\U0001F3E0"); // a character beyond 16 bits
        return text;
    }
    if (type == QLatin1String("YESNO")) {
        static const int flags[] = {-1, 0, 1, 5};
        return flags[rng.bounded(4)];
    }
    if (type == QLatin1String("SMALLINT"))
        return int(rng.bounded(-40000, 40000)); // some beyond 16 bits
    if (type == QLatin1String("INTEGER"))
        return rng.bounded(5) == 0 ? QVariant(qint64(rng.bounded(qint64(1) << 40)) - (qint64(1) << 39))
                                   : QVariant(int(rng.bounded(-1000, 100000)));
    if (type == QLatin1String("CURRENCY"))
        return std::round((rng.generateDouble() - 0.5) * 2e9 * 10000.0) / 10000.0;
    if (type == QLatin1String("DOUBLE"))
        return rng.bounded(6) == 0 ? QVariant(int(rng.bounded(1000))) : QVariant((rng.generateDouble() - 0.5) * 2e7);
    if (type == QLatin1String("DATETIME")) {
        if (rng.bounded(6) == 0)
            return QStringLiteral("não é data");
        const QDateTime when(QDate(1900 + int(rng.bounded(200)), 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28))),
                             QTime(int(rng.bounded(24)), int(rng.bounded(60)), int(rng.bounded(60))));
        return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    ADD_FAILURE() << "no values for the type " << type.toStdString();
    return QVariant();
}

// Inserts a row with a random value in every column but Id (fixed values where given); its Id.
qint64 insertRandomRow(const sql::Connection& conn, const QString& table, QRandomGenerator& rng,
                       const std::map<int, QVariant>& fixed = {})
{
    const std::vector<Column> columns = columnsOf(conn, table);
    QStringList names, marks;
    QVariantList values;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        names << sql::quoteIdentifier(columns[c].name);
        marks << QStringLiteral("?");
        const auto f = fixed.find(int(c) + 1);
        values << (f != fixed.end() ? f->second : randomValue(rng, columns[c].type));
    }
    sql::Connection(conn).execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(sql::quoteIdentifier(table), names.join(u','), marks.join(u',')),
                                  values);
    return conn.lastInsertId();
}

class FormsDuplicate : public FormsTest {
protected:
    // The columns (but those named) in which two rows of a table differ, by storage class or value.
    QStringList differences(const QString& table, qint64 a, qint64 b, const std::vector<int>& skip)
    {
        QStringList out;
        const std::vector<Column> columns = columnsOf(conn, table);
        for (std::size_t c = 1; c < columns.size(); ++c) {
            if (std::find(skip.begin(), skip.end(), int(c) + 1) != skip.end())
                continue;
            const QString col = sql::quoteIdentifier(columns[c].name);
            const QString t = sql::quoteIdentifier(table);
            const bool same = value(QStringLiteral("SELECT a.%1 IS b.%1 AND typeof(a.%1) = typeof(b.%1) FROM %2 a, %2 b "
                                                   "WHERE a.Id = ? AND b.Id = ?")
                                        .arg(col, t),
                                    {a, b})
                                  .toInt() == 1;
            if (!same)
                out << columns[c].name;
        }
        return out;
    }
};

TEST_F(FormsDuplicate, TheCopyHoldsEveryColumnOfTheSixRowsAsStored)
{
    const QString linkedTables[5] = {QStringLiteral("TabAux_Endereco"), QStringLiteral("TabAux_Evento"),
                                     QStringLiteral("TabAux_Condominio"), QStringLiteral("TabAux_Vistoria"),
                                     QStringLiteral("TabAux_Laudo_Avaliacao")};
    constexpr int kRecordsPerType = 3;
    for (int tipo = 1; tipo <= 10; ++tipo) {
        for (int n = 0; n < kRecordsPerType; ++n) {
            const quint32 seed = quint32(1000 * tipo + n);
            SCOPED_TRACE(QStringLiteral("type %1, seed %2").arg(tipo).arg(seed).toStdString());
            QRandomGenerator rng(seed);
            // The type's table and link columns, from its form.
            openType(tipo);
            const QString table = form->imovel().TableName();
            const int linkOrd[5] = {2, 3, 4, form->descriptor().colVistoria, form->descriptor().colLaudo};
            form.reset();

            std::map<int, QVariant> links;
            qint64 linked[5];
            for (int t = 0; t < 5; ++t) {
                linked[t] = insertRandomRow(conn, linkedTables[t], rng);
                links[linkOrd[t]] = linked[t];
            }
            const qint64 original = insertRandomRow(conn, table, rng, links);
            QVariantList before[6];
            for (int t = 0; t < 5; ++t)
                before[t] = rowOf(conn, linkedTables[t], linked[t]);
            before[5] = rowOf(conn, table, original);

            openType(tipo, qint32(original));
            if (n == 0)
                showEveryTab(); // every page built and loaded, as a user who looked at each tab
            boxes->clear();
            boxes->answer(fw::IDYES);
            form->OnDuplicarRegistro();
            ASSERT_EQ(boxTexts(), QStringList{QStringLiteral(
                                      "Deseja criar um novo dado copiando as informações do registro corrente?")});
            const qint64 copy = g_IdRegistroAtual;
            ASSERT_NE(copy, original);
            EXPECT_EQ(shown(), QString::number(copy));

            EXPECT_EQ(differences(table, original, copy, {linkOrd[0], linkOrd[1], linkOrd[2], linkOrd[3], linkOrd[4]}),
                      QStringList());
            const QVariantList copyRow = rowOf(conn, table, copy);
            for (int t = 0; t < 5; ++t) {
                SCOPED_TRACE(linkedTables[t].toStdString());
                const qint64 copyLinked = copyRow[linkOrd[t] - 1].toLongLong();
                EXPECT_NE(copyLinked, linked[t]); // a row of its own
                ASSERT_EQ(rowOf(conn, linkedTables[t], copyLinked).size(), before[t].size());
                EXPECT_EQ(differences(linkedTables[t], linked[t], copyLinked, {}), QStringList());
                EXPECT_EQ(rowOf(conn, linkedTables[t], linked[t]), before[t]);
            }
            EXPECT_EQ(rowOf(conn, table, original), before[5]);
            form.reset();
        }
    }
}

} // namespace
