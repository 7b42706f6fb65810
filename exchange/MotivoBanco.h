#pragma once
// Why an export could not read the property database, as the clause its refusal ends with.

#include "platform/database/Error.h"
#include "platform/database/WriteRefusal.h"

#include <QString>

namespace exchange {

// The layer's own reason where it has one (another user's file beside the database, a disk or
// file fault); otherwise the database's text, said to be a failed read.
inline QString motivoLeituraBanco(const sql::Error& e)
{
    const QString motivo = sql::failureReason(e);
    if (motivo != QStringLiteral("o banco de dados recusou a gravação"))
        return motivo;
    QString texto = e.message().isEmpty() ? e.description() : e.message();
    while (texto.endsWith(u'.'))
        texto.chop(1);
    return QStringLiteral("o banco de dados não pôde ser lido (%1)").arg(texto);
}

} // namespace exchange
