// What a refused write tells its user, in one place for every route that writes rows (record
// forms, the valuation-report form, lookup editors, grids, the import, deletion), in Portuguese:
// the fields by the labels the user sees, never a table, a code or a library's English text.
//
//   catch (const sql::Error& e) {
//       switch (sql::refusalOf(e.code())) {
//       case sql::WriteRefusal::Changed:       // where the user typed: reload or keep
//           if (fw::AfxMessageBox(sql::changedText(labels(e.columns())) + u"\n\n" + sql::reloadOrKeepQuestion(),
//                                 fw::MB_YESNO | fw::MB_ICONEXCLAMATION) == fw::IDYES) reload(); else keep();
//           break;
//       default: fw::AfxMessageBox(sql::refusalText(e, sql::WriteAction::Save, label));
//       }
//   }
#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sql {

enum class WriteRefusal {
    None,
    Changed, // another user or program changed a field since it was read (Error::columns())
    Gone,    // the row is no longer found by its key
    Busy,    // another connection kept the file locked for longer than the wait
    Failed,  // anything else
};
WriteRefusal refusalOf(HRESULT code);

enum class WriteAction { Save, Delete };

// The label a field shows, for a column name; empty when the caller has none.
using FieldLabel = std::function<QString(const QString& column)>;

// The labels of columns in quotes, joined: "Nome do Informante", "Preço total". A column without
// a label is named by its words ("Nome_Informante" -> "Nome Informante").
QString fieldList(const QStringList& columns, const FieldLabel& label);

// "Outro usuário ou programa alterou este registro depois que ele foi lido: "Contato". Nada foi
// gravado." (or, for a deletion, that nothing was deleted and the record was read again).
QString changedText(const QString& fields, WriteAction action = WriteAction::Save);
// Follows changedText where the user typed: "Sim" reloads, "Não" keeps what the user typed.
QString reloadOrKeepQuestion();
// The row is no longer found by its code: deleted, or its code changed; the row it became is
// named when another program is known to have changed its code (see CheckedWrite.h).
QString goneText(const Error& e, WriteAction action = WriteAction::Save);
// Another user is writing in the database `file` (or reading it, so long that the write could not
// wait): nothing was written and trying again in a moment may work.
QString busyText(WriteAction action = WriteAction::Save, const QString& file = {},
                 Error::LockHolder holder = Error::LockHolder::Writer);
// The same for the refusal `e`, naming its file and who held the lock.
QString busyText(const Error& e, WriteAction action = WriteAction::Save);
// Why a write failed, as a clause ("o disco onde está o banco de dados "…/QuoralBR.db" está
// cheio"), for any error of the layer; what the disk or the file answered names the file.
QString failureReason(const Error& e);
// The same for a read that failed: where the layer has no reason of its own, the database's text,
// said to be a failed read.
QString readFailureReason(const Error& e);
// The whole message of a refused write that asks nothing, by its kind.
QString refusalText(const Error& e, WriteAction action = WriteAction::Save, const FieldLabel& label = {});

} // namespace sql
