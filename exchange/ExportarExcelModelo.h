#pragma once
// The modelling workbook: the listed records of one property type, one per row from row 2, in
// the column order of the type's query, into a copy of the type's "… Consulta.xlsx" template.

#include "platform/spreadsheet/Spreadsheet.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fw {
class ProgressReporter;
}

class CExportarExcelModelo {
public:
    explicit CExportarExcelModelo(SpreadsheetEnginePtr engine);

    // Writes the rows of the type's query whose property Id is in `ids`, ordered by Id. True
    // when the workbook was written; a failing query, engine error or stop writes nothing.
    bool Exportar(const QString& target, int tpImovel, const std::vector<int>& ids, const QString& connectionString,
                  fw::ProgressReporter* progress = nullptr);
    const QString& Erro() const { return m_erro; }
    // Why the template could not be read; empty when it was (see CExportarExcel::ErroModelo).
    const QString& ErroModelo() const { return m_erroModelo; }
    // Why a file of the export could not be written, in Portuguese, naming it ("não foi possível
    // gravar <file>: o disco está cheio"); empty when the failure lay elsewhere.
    const QString& Motivo() const { return m_motivo; }

    // The template of a type ("form/Apartamentos Consulta.xlsx" ...) in the program folder; empty
    // for a type outside 1 to 10.
    static QString Template(int tpImovel);
    // The template's file name alone.
    static QString NomeTemplate(int tpImovel);
    // The column headings of the type's query, in order (the template's row 1).
    static QStringList Titulos(int tpImovel);
    // The type's SELECT without WHERE and ORDER BY.
    static QString Consulta(int tpImovel);

private:
    SpreadsheetEnginePtr m_engine;
    QString m_erro;
    QString m_erroModelo;
    QString m_motivo;
};

// Closes an export's workbook, which writes its file; when the file could not be written, the
// engine's reason (naming the file) goes to `motivo` before the error goes on.
void FecharGravando(ISpreadsheetWorkbook& wb, QString& motivo);
