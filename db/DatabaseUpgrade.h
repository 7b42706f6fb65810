// Upgrade of an older property database and the document's connection routine.
//
//   sql::Connection conn;
//   db::AtualizarBancoDados(conn, connectionString, report);   // brings 4.1/4.2 up to 4.3
//   if (db::ConectarBancoDados(conn, connectionString, lookupLists, report)) loadLists();
//
// Each upgrade step runs with the writing of its new version in one transaction, so a failed
// step leaves the database as it was; the steps follow one another until the current version
// in one opening, and every seed row is added only when its key is not there yet.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace sql {
class Connection;
class Recordset;
} // namespace sql

namespace db {

// Shows one failure to the user (the document passes its message box).
using Reporter = std::function<void(const QString& message)>;

// Result of AtualizarBancoDados: the version was read and every step that applied succeeded
// (also when none applied), or a failure was reported.
enum UpgradeResult { UpgradeFailed = 0, UpgradeDone = 1 };

// Opens `conn` with the connection string (it stays open), reads TabAux_Versao and runs the
// steps 4.1 -> 4.2 -> 4.3 that apply. A version it does not know is left unchanged.
int AtualizarBancoDados(sql::Connection& conn, const QString& connectionString, const Reporter& report);

// The steps alone, on an open connection; each throws sql::Error and leaves nothing behind.
void UpgradeStep41(sql::Connection& conn);
void UpgradeStep42(sql::Connection& conn);

// Closes every open lookup list, closes `conn` and opens it again with the string. Returns
// true when it is open; a failure is reported ("Não foi possível conectar ao Banco de Dados!"
// when the error has no text of its own) and gives false.
bool ConectarBancoDados(sql::Connection& conn, const QString& connectionString,
                        const std::vector<sql::Recordset*>& lookupLists, const Reporter& report);

} // namespace db
