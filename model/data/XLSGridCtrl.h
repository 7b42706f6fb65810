#pragma once
// The grid of one worksheet of a workbook opened to become a model: the worksheet's cells
// read-only, read from the spreadsheet engine as they are shown (nothing is copied). The user
// selects a block; the window takes it as the sample of a new model, whose variables (one per
// selected column) and rows come from here.

#include "BasicGridCtrl.h"
#include "XLSSelection.h"

#include "framework/View.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <Eigen/Core>

#include <optional>
#include <vector>

class CModelo;
class CDadosModelo;

class CXLSGridCtrl : public CBasicGridCtrl {
    Q_OBJECT
public:
    explicit CXLSGridCtrl(QWidget* parent = nullptr);
    ~CXLSGridCtrl() override;

    // Shows the worksheet (keeping a reference): one column "Col %i" per column up to its last
    // used one, one row per row up to its last used one, every column numeric again. False
    // (columns and no rows) when it has fewer than 2 rows.
    bool SetWorksheet(ISpreadsheetWorksheet* planilha);
    ISpreadsheetWorksheet* GetWorksheet() const { return m_pPlanilha.get(); }

    // Names and attributes of the model's variables, one per column from `primeiraColuna` on
    // (1-based): the name from `primeiraLinha` when the first row holds the names, else the
    // column's caption. Returns the model's number of variables.
    int CriarVariaveis(CModelo* modelo, bool primeiraLinhaNomes, int primeiraLinha, int primeiraColuna);
    // The cells of the model's Nd rows and Nv columns into the sample's rows, from the row
    // after `primeiraLinha` when it holds the names. A cell of a numeric variable that holds no
    // number (an empty cell is 0) stops it with the sample untouched: false, and the message in
    // `erro`.
    bool CopiarDados(CDadosModelo* dados, bool primeiraLinhaNomes, int primeiraLinha, int primeiraColuna,
                     QString* erro = nullptr);
    // The same with each variable's worksheet column (from 1); 0 for a variable the user added
    // since, which gets 0 or an empty text.
    bool CopiarDados(CDadosModelo* dados, bool primeiraLinhaNomes, int primeiraLinha, const std::vector<int>& colunas,
                     QString* erro = nullptr);
    // The same from the worksheet rows listed (from 1), one per sample row.
    bool CopiarDados(CDadosModelo* dados, const std::vector<int>& linhas, const std::vector<int>& colunas,
                     QString* erro = nullptr);
    // The rows of the block (after the names row when it holds them) whose every cell from
    // primeiraColuna to ultimaColuna is empty: no observation, so no row of a model.
    std::vector<int> LinhasVazias(bool primeiraLinhaNomes, int primeiraLinha, int ultimaLinha, int primeiraColuna,
                                  int ultimaColuna) const;
    // The message about the first cell of the block that a numeric column cannot take (the
    // columns' kinds as the table says); nothing when every cell fits.
    std::optional<QString> ConferirNumeros(bool primeiraLinhaNomes, int primeiraLinha, int ultimaLinha,
                                           int primeiraColuna, int ultimaColuna) const;

    // A worksheet cell (1-based): a double for a number or a date, a whole number for a
    // number the engine keeps as one, a text for a label; empty for anything else, and when
    // the engine cannot read it.
    QVariant ValorCelula(int linha, int coluna) const;
    // A cell as the grid shows it: a date cell as its date ("15/01/2023"), any other as ValorCelula.
    QVariant ValorExibido(int linha, int coluna) const;
    // A cell as the text a text variable takes: numbers in the display notation, no grouping.
    QString TextoCelula(int linha, int coluna) const;
    // Whether a column (1-based) holds a date in any of the rows from primeiraLinha to ultimaLinha.
    bool ColunaComDatas(int coluna, int primeiraLinha, int ultimaLinha) const;
    // A column (1-based) is a text column when its numeric mark is below its text mark.
    bool ColunaTexto(int coluna) const;

    CXLSSelection m_selecao;
    // Where the worksheet's used range starts (its end is the grid's last row and column).
    int m_nPrimeiraLinhaUsada = 0;
    int m_nPrimeiraColunaUsada = 0;
    // Per worksheet column (from 0): row 0 the numeric mark, row 1 the text mark.
    Eigen::MatrixXi m_tipos;

private:
    QString mensagemNaoNumero(int linha, int coluna) const;
    // The date of a date cell as "dd/mm/yyyy" (with the time when it has one); nothing for any other.
    std::optional<QString> textoData(int linha, int coluna) const;

    SpreadsheetPtr<ISpreadsheetWorksheet> m_pPlanilha;
};

class CXLSGridView : public fw::View {
    Q_OBJECT
public:
    enum { IDC_GRADE = 1, ID_VIEW = 6018 };

    explicit CXLSGridView(fw::Document* doc, QWidget* parent = nullptr);

    CXLSGridCtrl* GetGridCtrl() const { return m_pGrid; }

    void OnInitialUpdate() override;
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;

    // The grid's selection became the record's range; the window's pane shows a copy.
    void OnSelecaoAlterada();

private:
    void copiar();

    CXLSGridCtrl* m_pGrid;
};
