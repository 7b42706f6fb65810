// A long run's own copy of a model and its sample.
//
// Dialogs and views rebuild the document's data object (CDadosModelo) and point its Modelo at
// the model they show, on the interface thread, whenever they like: a spin that steps through
// the variables rebuilds the working matrices while a search or a training may be running. So a
// run never reads the document's model or data: it takes a CCopiaModelo, made on the interface
// thread when it starts, works on that alone, and its results go back on the interface thread
// when it ends (Devolver). Views never see the document's data half rebuilt by a worker.
#pragma once

#include "DadosModelo.h"

class CCopiaModelo
{
public:
    // Copies the model and every member of the data object, each row its own (not shared), but
    // for each row's values per model, which no run reads: the copy's rows start without them (at
    // the largest sizes they weigh gigabytes). The copy's Dados.Modelo is its own Modelo; it has
    // no spreadsheet engine or workbook.
    CCopiaModelo(const CModelo& modelo, const CDadosModelo& dados);
    CCopiaModelo(const CCopiaModelo&) = delete;
    CCopiaModelo& operator=(const CCopiaModelo&) = delete;

    CModelo Modelo;
    CDadosModelo Dados;

    // On the interface thread, after the run: the data object's working matrices and the
    // results a run leaves in the data (DEA1, DEA2, the bagged weights, the values per model of
    // the rows the run gave them) go to `dados`, as if the run had worked on it. Rows are matched
    // by position; a row the document no longer has is skipped. The model's blocks go back at the
    // caller, which knows which of them its run writes. The copy hands them over rather than
    // copying them (a search of 9 999 models leaves that many values in each row): what it holds
    // after is not to be read.
    void DevolverDados(CDadosModelo& dados);
};
