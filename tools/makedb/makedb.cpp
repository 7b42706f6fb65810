// makedb: writes the shipped property database from the schema and seed SQL files.
//   makedb <output.db> <schema.sql> <seed.sql>
// The file is built under a temporary name and renamed over the output, so a failed run
// never leaves a half-built database behind.
#include "db/SchemaVersion.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool readFile(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool exec(sqlite3* db, const std::string& sql, const char* what)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::cerr << "makedb: " << what << ": " << (err ? err : "unknown error") << '\n';
        sqlite3_free(err);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: makedb <output.db> <schema.sql> <seed.sql>\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::string schema, seed;
    if (!readFile(argv[2], schema) || !readFile(argv[3], seed)) {
        std::cerr << "makedb: cannot read the schema or the seed file\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    const std::filesystem::path tmp = out.string() + ".tmp";
    std::filesystem::remove(tmp, ec);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::cerr << "makedb: cannot create " << tmp << '\n';
        sqlite3_close(db);
        return 1;
    }
    std::string view = "CREATE VIEW \"";
    view += db::kConsultaDadosName;
    view += "\" ";
    view += db::kConsultaDadosColumns;
    view += " AS ";
    view += db::kConsultaDadosSql;
    view += ";";
    const bool ok = exec(db, "BEGIN", "begin") && exec(db, schema, "schema") && exec(db, seed, "seed rows")
        && exec(db, view, "stored query") && exec(db, "COMMIT", "commit") && exec(db, "VACUUM", "vacuum");
    sqlite3_close(db);
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::cerr << "makedb: cannot write " << out << ": " << ec.message() << '\n';
        return 1;
    }
    return 0;
}
