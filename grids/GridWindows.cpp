/*
 * Ties the grid dialogs to the shell's table of windows: each entry is a function that builds its
 * dialog on the caller's connection, runs it modally and returns DoModal's result. The strings go
 * in before any entry is registered.
 */
#include "GridWindows.h"

#include "DataGridEmpProf_Dlg.h"
#include "DataGrid_Dlg.h"
#include "TabelasAux.h"

#include "ShellWindows.h"
#include "framework/StringTable.h"

void RegisterGridStrings()
{
    // A second call returns at once: CTabelasAux calls this from its constructor too, whether or
    // not the windows were registered.
    static bool done = false;
    if (done)
        return;
    done = true;
    fw::AddStrings({
        {120, "Lendo dados..."},
        {32573, "Seleciona o primeiro registro da tabela\nPosiciona Primeiro Registro"},
        {32572, "Seleciona o registro anterior\nPosiciona Registro Anterior"},
        {32574, "Seleciona o próximo registro\nPosiciona Próximo Registro"},
        {32575, "Seleciona o último registro da tabela\nPosiciona Último Registro"},
        {32616, "Inclui um novo registro na tabela\nIncluir registros"},
        {32618, "Edita o registro selecionado\nEditar registro"},
        {32617, "Exclui o registro selecionado\nExcluir registro"},
    });
}

void RegisterGridWindows()
{
    RegisterGridStrings();
    using Requery = std::function<void(const QString&)>;
    shell::Windows& table = shell::windows();
    table.Register(shell::EmpresasProfissionais, [](const sql::Connection& conn, int firstTable, Requery requery) {
        CDataGridEmpProf_Dlg dlg(conn, std::move(requery));
        // Has to be set before DoModal, which returns only once the dialog is closed; a later
        // value would come too late.
        dlg.m_nTabela = firstTable;
        return dlg.DoModal();
    });
    // The viewer changes nothing, so it has no list to re-read.
    table.Register(shell::TabelasAuxiliares, [](const sql::Connection& conn, Requery) {
        CTabelasAux dlg(conn);
        return dlg.DoModal();
    });
    table.Register(shell::TabelaEnderecos, [](const sql::Connection& conn, Requery requery) {
        CDataGrid_Dlg dlg(conn, std::move(requery));
        return dlg.DoModal();
    });
}
