#pragma once
// The export of the listed records of one property type to a workbook of the program's own or
// the Fidora layout, made from a template in the program folder's "form". It takes the Ids in
// list order, a connection string and the company block, so it runs on any thread.

#include "platform/spreadsheet/Spreadsheet.h"

#include <QString>

#include <vector>

namespace fw {
class ProgressReporter;
}

// The company block written to the company sheet; during an export the second text holds the
// trade name.
struct DadosEmpresa {
    QString m_strRazaoSocial;
    QString m_strCNPJ;
    QString m_strCREA;
    int m_nMes = 0;
    int m_nAno = 0;
};

class CExportarExcel {
public:
    // The inspection photos are read from `photoFolder` (none are carried when it is empty).
    CExportarExcel(SpreadsheetEnginePtr engine, const DadosEmpresa& empresa, bool formatoProprio,
                   QString photoFolder = QString());
    ~CExportarExcel();

    // Writes the records of `ids` (the record list's Ids in display order; record i goes to row
    // i + 5) into a copy of the template at `target`, and the photos their inspections name into
    // the folder PastaFotos(target) beside it, where the import finds them. True when the
    // workbook was written; on any failure or a stop nothing is written, an existing target keeps
    // its contents and the photo folder what it held.
    bool Exportar(const QString& target, int tpImovel, const std::vector<int>& ids, const QString& connectionString,
                  fw::ProgressReporter* progress = nullptr);
    // What failed, for the log (never shown as it stands).
    const QString& Erro() const { return m_erro; }
    // Why the template could not be read (the engine's words, in Portuguese); empty when it was
    // read, a failure then lying with the records or the target.
    const QString& ErroModelo() const { return m_erroModelo; }
    // Why a file of the export could not be written, in Portuguese, naming it ("não foi possível
    // gravar <file>: o disco está cheio"); empty when the failure lay elsewhere.
    const QString& Motivo() const { return m_motivo; }

    // The template of a layout, in the program folder.
    static QString Template(bool formatoProprio);
    // The name of the folder beside a workbook that holds its photos ("<name>_fotos").
    static QString PastaFotos(const QString& target);

private:
    struct Impl;
    SpreadsheetEnginePtr m_engine;
    DadosEmpresa m_empresa;
    bool m_bFormatoProprio;
    QString m_strPastaFotos;
    QString m_erro;
    QString m_erroModelo;
    QString m_motivo;
};
