// The values of the valuation report's fields: computed names, columns of the four rows of the
// print job, codes turned into the words of the lookup tables, and the record's photos.
//
//   CLaudoLookups lookups(connectionString);
//   CLaudoCampos campos(rows, lookups, tpImovel, photoFolder);
//   QStringList failed = campos.PreencherCamposLaudo(report, page, preview);
#pragma once

#include "db/LaudoRows.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

class CReportGenerator;
namespace sql { class Recordset; }

// The lookup tables a print job reads, each opened once for the job on its own connection, so
// that drawing a page never moves a recordset the rest of the program shares.
class CLaudoLookups {
public:
    explicit CLaudoLookups(const QString& connectionString);
    ~CLaudoLookups();
    // The whole table; throws sql::Error when it cannot be read.
    sql::Recordset& Tabela(const QString& table);

private:
    QString m_strConnection;
    std::map<QString, std::unique_ptr<sql::Recordset>> m_Tabelas;
};

class CLaudoCampos {
public:
    CLaudoCampos(const LaudoRows& rows, CLaudoLookups& lookups, int tpImovel, const QString& photoFolder);

    // Empties every field of the report, then gives each text field and photo of page `page`
    // (section page - 1) its value. A field whose value cannot be found ends alone and keeps
    // the empty text; the names of those fields come back in page order.
    QStringList PreencherCamposLaudo(CReportGenerator& report, int page, bool preview);

    // The text a field of that name prints; throws CampoError when it cannot be found.
    QString TextoDoCampo(const QString& name);
    // Replaces a code by its lookup text for the coded names; other names pass unchanged.
    void TraduzirCampoCodificado(const QString& name, QVariant& value);

    struct CampoError {};

    // The names whose values are computed rather than read from a column.
    static const QStringList& NomesCalculados();

private:
    // The value of a field: computed, or the column of the first row that has it; nothing when
    // no row has the column.
    std::optional<QVariant> ValorDoCampo(const QString& name);
    std::optional<QVariant> ValorCalculado(const QString& name, bool& computed);
    QImage Foto(const QString& path);

    const LaudoRows& m_Rows;
    CLaudoLookups& m_Lookups;
    int m_nTpImovel;
    QString m_strPastaFotos;
    QHash<QString, QImage> m_Fotos; // each photo decoded once per job
};

// The text of a value as the report prints it: yes/no as "X", numbers with 2 decimals (8 for
// "Fracao_Ideal") in the user's format, dates in the user's date format.
QString TextoDoValor(const QString& name, const QVariant& value);
