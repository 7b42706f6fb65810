// What the exchange benches start from: the workbook engine, a writable copy of the shipped
// database and apartments with their five linked rows, as a user's database holds them.
#pragma once

#include "framework/ProgramFolder.h"
#include "platform/database/Connection.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

// The workbook engine of the program's folder, loaded into `lib`; null (said on stderr) when it
// cannot be loaded.
inline SpreadsheetEnginePtr motorDePlanilhas(SpreadsheetLibrary& lib)
{
    fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
    if (!lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::fprintf(stderr, "%s\n", lib.Error().c_str());
        return nullptr;
    }
    return lib.CreateEngine();
}

// A copy of the shipped database in `dir` under `name`, writable: its connection string.
inline QString copiaDoBanco(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return QStringLiteral("Driver={x};Dbq=") + path + u';';
}

// `n` apartments with their five linked rows, written in one transaction: their Ids.
inline std::vector<int> semearApartamentos(const QString& connStr, int n)
{
    sql::Connection c;
    c.Open(connStr);
    sql::Transaction tx(c);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        c.execute("INSERT INTO TabAux_Endereco (LatitudeG, LatitudeM, LatitudeS, Municipio, UF, Numero, CEP) VALUES (23, 30, ?, 1, 1, ?, '69900000')",
                  {i % 60 + 0.5, QString::number(i)});
        const qint64 e = c.lastInsertId();
        c.execute("INSERT INTO TabAux_Evento (Nome_Informante, Preco_total, Data_Evento, Data_Coleta) VALUES ('Ana', ?, '2014-03-05 00:00:00', '2014-03-06 10:30:00')",
                  {100000.0 + i});
        const qint64 ev = c.lastInsertId();
        c.execute("INSERT INTO TabAux_Condominio (Localizacao_Cond, Eq_Piscina_Cond) VALUES (2.5, -1)");
        const qint64 co = c.lastInsertId();
        c.execute("INSERT INTO TabAux_Vistoria (Imovel_Vistoriado, Observacoes, Data_Inclusao) VALUES (-1, 'ok', '2015-01-02 00:00:00')");
        const qint64 v = c.lastInsertId();
        c.execute("INSERT INTO TabAux_Laudo_Avaliacao (Ordem_Servico, Valor_Avaliacao, Data_Avaliacao) VALUES ('OS', 99000, '2016-07-08 00:00:00')");
        const qint64 l = c.lastInsertId();
        c.execute("INSERT INTO TAB_Apartamentos (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo, Qtd_Elevadores_Prd, "
                  "Idade_Estimada_Prd, Eq_Pilotis_Prd) VALUES (?, ?, ?, ?, ?, 2, 12.5, -1)",
                  {e, ev, co, v, l});
        ids.push_back(int(c.lastInsertId()));
    }
    tx.commit();
    return ids;
}
