#pragma once
// A workbook opened so that a block of one of its worksheets becomes the sample of a new model.
// Every worksheet shows on a tab of its own; "Salvar" turns the block chosen in the window's
// pane into a model, written as a .vtq file and opened. The workbook itself is never written.

#include "model/ListaVariaveis.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include "framework/Document.h"

#include <QPointer>

#include <memory>
#include <vector>

class CXLSFrame;
class CXLSTabView;

class CXLSDoc : public fw::Document {
    Q_OBJECT
public:
    enum { IDR_XLSTYPE = 6356 };

    CXLSDoc();
    ~CXLSDoc() override;

    // The workbook and the catalogue of standard variables are read on threads of their own while
    // the window is made; opening waits for them under a progress window whose "Cancelar" ends them.
    void PrepareOpenDocument(const QString& path) override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;

    CXLSTabView* GetTabView() const;

    // The .vtq name offered for a workbook: its extension replaced; a name ending in ".vtq"
    // or without an extension stays.
    static QString PropostaNomeModelo(const QString& path);
    // What the user is told of the worksheet rows (ascending) left out of a model as empty.
    static QString AvisoLinhasVazias(const std::vector<int>& linhas);

    SpreadsheetWorkbookPtr m_pWorkbook;
    int m_nPlanilhas = 0;
    std::vector<CListaVariaveis::CEntradaLista> m_tipologias;
    std::vector<CListaVariaveis::CEntradaLista> m_areas;
    QPointer<CXLSFrame> m_pFrame;

private:
    struct Leitura;
    std::unique_ptr<Leitura> m_leitura;
};

// Registers the worksheet document's template (document 4) in the shell's table.
void RegistrarDocumentoPlanilha();
// The sibling model files' conversions show the import dialog of the model-data windows.
void RegistrarDialogoImportacaoIrmao();
