// What the user is told when a write meets a database file he may write in a folder he may not:
// the folder is the cause (each write makes its journal beside the file there).
#pragma once

#include <QFileInfo>
#include <QString>

inline QString pastaSemGravacao(const QString& database)
{
    const QFileInfo info(database);
    return QStringLiteral("este usuário não pode criar arquivos na pasta \"%1\", onde está o banco de dados, e cada "
                          "gravação precisa criar nela, ao lado do banco de dados, o arquivo temporário \"%2-journal\"; "
                          "peça a quem administra a pasta permissão de gravação nela")
        .arg(info.path(), info.fileName());
}
