#pragma once
// The workbook import: the header check of each chosen workbook and the import of its
// apartments, houses and plots with their linked rows and photos. It takes the engine, a
// connection string and the photo folder, and runs on a worker thread: one transaction per
// workbook and a savepoint per row, so a failing row, sheet or stop never leaves half of it. The
// slow part of a workbook (its cells read, the lists' texts matched, its photos shrunk) is done
// before its transaction begins, which only writes the rows read; it keeps its pages in memory
// until the commit, so that other users go on reading and writing while it is imported.

#include "platform/spreadsheet/Spreadsheet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The header record of one workbook of an import.
struct DadosPlanilhaImportacao {
    QString m_strEmpresa;
    QString m_strCNPJ;
    QString m_strCREA;
    QString m_strRepresentanteLegal;
    QString m_strResponsavelTecnico;
    QString m_strSoftware;
    QString m_strVersao;
    QString m_strCaminho;
    QString m_strNomeArquivo;
    int m_nTipoArquivo = 3;
    bool m_bFormatoProprio = false;
    bool m_bFormatoUnidades = false;
    int m_nTotalTabelas = 0;
    int m_nApartamentos = 0;
    int m_nCasas = 0;
    int m_nLotes = 0;
    int m_nApartamentosHeader = 0;
    int m_nCasasHeader = 0;
    int m_nLotesHeader = 0;
    bool m_bImportar = false;
    // Why the file could not be read as a workbook; empty when it was read.
    QString m_strErro;
};

// File kind by the lower-cased extension: 0 ".xls", 1 ".xlsx", 2 ".ods", 3 anything else.
int TipoArquivo(const QString& path);
// The kinds of workbook the import reads, for a file dialog ("Planilhas (*.xls *.xlsx *.ods)").
QString FiltroPlanilhas();
// The file name of a path (the text after its last separator).
QString NomeArquivo(const QString& path);
// Whether the marker and version are an accepted pair.
bool VersaoAceita(const QString& software, const QString& versao);
// Fills the header record of the workbook at rec.m_strCaminho (path, name and kind set first).
void VerificarPlanilhaImportacao(ISpreadsheetEngine& engine, DadosPlanilhaImportacao& rec);
// Header records of the paths, in order, with m_bImportar set.
std::vector<DadosPlanilhaImportacao> VerificarPlanilhas(ISpreadsheetEngine& engine, const QStringList& paths);

// The workbooks of a folder and its subfolders (".xls", ".xlsx", ".ods", by the lower-cased
// extension), sorted by name, following no directory links.
QStringList ListarPlanilhasPasta(const QString& folder);

struct ResultadoImportacao {
    int linhasImportadas = 0;
    int linhasIgnoradas = 0;
    int planilhasComFalha = 0;
    // One line per failed workbook: its file name and the reason.
    QStringList falhas;
    // The fields of the types imported that the workbook has no cell for ("table.column"): they
    // were written with a cleared value (the condominium's name with the address's).
    QStringList camposNaoTrazidos;
    // One line per text longer than its column, which was cut to the column.
    QStringList textosCortados;
    // One line per professional field whose name alone names several people: it was left empty.
    QStringList profissionaisAmbiguos;
    // One line per municipality the row's state does not have: it was written "Não informado".
    QStringList municipiosForaDaUF;
    // One line per photo that was not brought: missing, outside the workbook's folder or not copied.
    QStringList fotosNaoImportadas;
    bool cancelada = false;
    // The company texts of the last workbook read ("Empresa" B1, B2 when it is a CNPJ, B3).
    QString empresa, cnpj, crea;
};

// The closing message of an import: the counts, the failed workbooks with their reasons, the
// professionals not told apart, the municipalities not found in their state, the photos not
// brought, the fields the workbook could not bring (by table) and the texts cut to their column.
QString MensagemImportacao(const ResultadoImportacao& res);

class CImportadorPlanilhas {
public:
    CImportadorPlanilhas(SpreadsheetEnginePtr engine, QString connectionString, QString photoFolder,
                         QChar thousandSep = u'.');
    ~CImportadorPlanilhas();

    // Progress and log; each may be empty. Called on the importing thread. onPlanilha comes
    // when the workbook of that index begins (with its name) and when it is done (with the next
    // index and no name), so the last one ends at the number of workbooks.
    std::function<void(int index, const QString& name)> onPlanilha;
    // The rows of the current sheet done so far, from 0 before its first row: once as its rows are
    // read and their photos made (up to the last row), then as they are written (up to the total).
    std::function<void(int row, int total)> onLinha;
    std::function<void(const QString& line)> onLog;
    // Polled between rows: true stops after the current row and rolls the workbook back.
    const std::atomic<bool>* stop = nullptr;

    // Imports every record whose m_bImportar is set.
    ResultadoImportacao Importar(const std::vector<DadosPlanilhaImportacao>& planilhas);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
