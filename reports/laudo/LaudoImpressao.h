// One print or preview job of the valuation report: the three page templates of the property
// type, the four rows of the selected record and the filling and drawing of each page. The
// photo view's print steps delegate to it:
//
//   OnPreparePrinting: job.Preparar(frameType, fw::ProgramPath("Report")); info.SetMaxPage(job.GetPageCount());
//                      if (!DoPreparePrinting(info)) job.Encerrar();
//   OnBeginPrinting:   job.Iniciar(doc->m_strConnection, doc->IdSelecionado(job.GetTpImovel()), photoFolder, info.m_bPreview);
//   OnPrint:           job.ImprimirPagina(painter, info.m_nCurPage, info.m_bPreview);
//   OnEndPrinting:     job.Encerrar();
#pragma once

#include "LaudoCampos.h"

#include "reports/engine/ReportGenerator.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

class CLaudoImpressao {
public:
    CLaudoImpressao();
    ~CLaudoImpressao();

    // The template files of a type: LAUP (apartments, and any type but 2 and 3), LAUI
    // (houses) or LAUIT (plots), pages 1 to 3.
    static QStringList Modelos(int tpImovel);

    // Loads the type's templates from `folder`. A type outside 1 to 10 prints page 1 alone,
    // without values. False, after a message naming the first missing file, when no template
    // could be read: nothing is to print.
    bool Preparar(int tpImovel, const QString& folder);
    int GetPageCount() const { return m_nPaginas; }
    // The property type the job was prepared for.
    int GetTpImovel() const { return m_nTpImovel; }

    // Reads the record's four rows. With no record (Id 0), or when they cannot be read, one
    // message says so (at once, or after the page pass of a preview) and the pages print from
    // the templates alone.
    void Iniciar(const QString& connectionString, int idRegistro, const QString& photoFolder, bool preview);
    bool RegistroCarregado() const { return m_bRegistroCarregado; }

    // Fills page `page` and draws it. The first field that could not be filled in this job is
    // named in one message after the page pass; painting never shows it.
    void ImprimirPagina(QPainter& painter, int page, bool preview);

    // Empties the generator and drops the rows and lookups: the next job starts afresh.
    void Encerrar();

    CReportGenerator& Relatorio() { return m_Relatorio; }

private:
    void Avisar(const QString& text, bool depois);

    CReportGenerator m_Relatorio;
    int m_nTpImovel = 0;
    int m_nPaginas = 0;
    bool m_bRegistroCarregado = false;
    bool m_bAvisou = false;
    LaudoRows m_Rows;
    std::unique_ptr<CLaudoLookups> m_pLookups;
    std::unique_ptr<CLaudoCampos> m_pCampos;
};
