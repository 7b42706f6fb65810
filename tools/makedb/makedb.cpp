// makedb: writes the shipped property database from the schema and seed SQL files.
//   makedb <output.db> <schema.sql> <seed.sql>
// The file is built under a temporary name and renamed over the output, so a failed run
// never leaves a half-built database behind.
#include "db/SchemaVersion.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <filesystem>

namespace {

bool readFile(const char* path, QString& out)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = QString::fromUtf8(f.readAll());
    return true;
}

// Schema, seed rows and the stored query in one transaction, then compacted.
void build(const QString& path, const QString& schema, const QString& seed)
{
    sql::createDatabaseFile(path);
    sql::Connection conn;
    conn.Open(QStringLiteral("Dbq=") + path);
    sql::Transaction tx(conn);
    conn.executeScript(schema);
    conn.executeScript(seed);
    sql::Catalog cat(conn);
    db::createConsultaDadosView(cat);
    tx.commit();
    conn.executeScript(QStringLiteral("VACUUM"));
    // Shipped as one self-contained file (rollback journal); the program's connections put the
    // copy it works on into WAL mode when they open it.
    conn.executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: makedb <output.db> <schema.sql> <seed.sql>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    QString schema, seed;
    if (!readFile(argv[2], schema) || !readFile(argv[3], seed)) {
        std::fprintf(stderr, "makedb: cannot read the schema or the seed file\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    const std::filesystem::path tmp = out.string() + ".tmp";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(tmp.string() + suffix, ec);

    try {
        build(QString::fromStdString(tmp.string()), schema, seed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makedb: %s\n", e.what());
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "makedb: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
