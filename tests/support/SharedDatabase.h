// Child processes on one database (see ChildProcess.h), for tests of several copies of the program
// and several users sharing one folder. A test program gets these roles by compiling
// SharedDatabase.cpp and linking the database layer. Each role answers one line for each line it
// is given; the fields of a line are separated by tabs.
//
// "outro_programa": another program on the file through SQLite alone (an older copy of the
// program, the sqlite3 shell):
//   locks <path>            "db=<pid> shm=<pid>": the process holding a lock on the database file
//                           and on its -shm (0 for none), seen with fcntl F_GETLK; asked while
//                           this child holds no connection itself
//   open <journal> <path>   opens the file, in that journal mode when one is given, and reads;
//                           answers the journal mode
//   exec <sql>              "ok", or SQLite's message
//   value <sql>             the first column of the first row as text
//   close                   "ok"
//
// "programa": the program's own database layer (sql::Connection), as a copy of the program uses it:
//   open <path>             "ok", or "refused: " and the message the user reads
//   value <sql>             the first column of the first row as text, or "error: " and the message
//   save <sql>              runs it in a transaction: "ok", or "refused: " and the reason the user
//                           reads
//   close                   "ok"
//
//   ChildProcess other("outro_programa");
//   other.ask("open\twal\t" + path);           // "wal"
//   ChildProcess reader("programa", ChildProcess::kNobody);
//   reader.ask("open\t" + path);                // "ok"
//   reader.ask("value\tSELECT count(*) FROM T"); // "3"
#pragma once

#include "ChildProcess.h"

#include <QString>

#include <optional>
#include <string>

// Another program's save stopped half-way: as `user` (this process's user when none), it runs the
// statements in a transaction whose pages reach the file before its commit (a page cache of one
// page), and is killed there, leaving its journal beside the database. Empty when it went so,
// otherwise what went otherwise.
std::string saveKilledHalfWay(const QString& databasePath, const std::string& statements,
                              std::optional<uid_t> user = std::nullopt);

// The names of the files beside a database (in its folder, the database left out), in order and
// separated by spaces; empty when there is none.
std::string filesBeside(const QString& databasePath);
