/*
 * Shows one worksheet in a read-only grid and turns a block of it into the variables and sample
 * rows of a model. SetWorksheet sizes the grid, after which cells are read from the engine on
 * demand: ValorCelula gives the raw value, and the displayed, text and numeric readings build on
 * it. The marks in m_tipos decide which columns are text; CriarVariaveis writes that choice into
 * the model's Tipo, which CopiarDados then follows, so the marks come first, the variables next
 * and the data last. The view turns the grid's selection into the 1-based range of m_selecao and
 * passes it to the window around it.
 */
#include "XLSGridCtrl.h"

#include "DataIds.h"
#include "XLSIds.h"

#include "framework/Ids.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace modeldata;

namespace {

// The decimals a real cell shows with; whole numbers show none.
constexpr int kDecimaisReais = 6;
constexpr int kLarguraColuna = 80;

// "Col %i", written out by hand, made as the grid asks for a caption: a sheet formatted to its
// last column brings 16 384 of them.
QString tituloColuna(int coluna)
{
    // An int has at most 10 decimal digits, so the 4 characters of "Col " plus the digits fit in
    // 16, and the digits alone in 12.
    char16_t texto[16] = {u'C', u'o', u'l', u' '};
    char16_t digitos[12];
    int n = 0;
    // The digits come out last first, and the test on n makes 0 still give one digit. For 27 the
    // buffer holds 7 then 2, and the next loop reverses them into "Col 27".
    for (unsigned v = unsigned(std::max(coluna, 0)); n == 0 || v != 0; v /= 10)
        digitos[n++] = char16_t(u'0' + v % 10);
    for (int i = 0; i < n; ++i)
        texto[4 + i] = digitos[n - 1 - i];
    return QString(reinterpret_cast<const QChar*>(texto), 4 + n);
}

// How a cell reads as a number for a numeric variable.
enum class Leitura { Numero, Vazia, Invalida };

}  // namespace

CXLSGridCtrl::CXLSGridCtrl(QWidget* parent) : CBasicGridCtrl(parent)
{
    SetOption(EnterBeginsEdit, 0);
    SetHeaderSort(false);
    EnableRowHeader(true, 30);
    EnableLineNumbers(true);
    SetReadOnly(true);
    // The grid counts columns from 0 and the worksheet from 1, so grid column 0 is captioned "Col
    // 1". CriarVariaveis uses these captions as variable names when the block has no names row.
    SetHeadingFormat([](int coluna) { return tituloColuna(coluna + 1); });
}

CXLSGridCtrl::~CXLSGridCtrl() = default;

bool CXLSGridCtrl::SetWorksheet(ISpreadsheetWorksheet* planilha)
{
    // The member is replaced before the null test, so a null worksheet lets go of the previous one
    // and leaves an empty grid.
    m_pPlanilha = SpreadsheetPtr<ISpreadsheetWorksheet>(planilha);
    ClearVirtualMode();
    DeleteAllItems();
    // With no mark columns, ColunaTexto answers false for any column until the new sheet's size is
    // known.
    m_tipos = Eigen::MatrixXi::Zero(2, 0);
    m_nPrimeiraLinhaUsada = m_nPrimeiraColunaUsada = 0;
    if (!planilha)
        return false;

    const auto dim = planilha->Dimensions();
    const int ultimaLinha = dim->LastRow();
    const int ultimaColuna = dim->LastColumn();
    m_selecao.nLinhaInicial = dim->FirstRow();
    m_selecao.nLinhaFinal = ultimaLinha;
    // The sizes are the last used row and column, not counts of the used ones. A used range from
    // row 3 to 10 and column 2 to 4 gives nLinhaInicial 3, nLinhaFinal 10, nLinhas 10 and nColunas
    // 4.
    m_selecao.nLinhas = ultimaLinha;
    m_selecao.nColunaInicial = dim->FirstColumn();
    m_selecao.nColunaFinal = ultimaColuna;
    m_selecao.nColunas = ultimaColuna;
    m_nPrimeiraLinhaUsada = m_selecao.nLinhaInicial;
    m_nPrimeiraColunaUsada = m_selecao.nColunaInicial;
    m_selecao.nTotalPlanilhas = planilha->Workbook()->WorksheetCount();
    m_selecao.varNomePlanilha = QString::fromUtf8(planilha->Name());

    // Columns are numbered from the sheet's first column, even when its used range starts later
    // (their captions come from tituloColuna). They go in at once: a row formatted to the last
    // column makes thousands of them.
    kit::GridColumn coluna;
    coluna.width = kLarguraColuna;
    coluna.kind = kit::GridCellKind::Real;
    coluna.decimals = kDecimaisReais;
    coluna.align = kit::GridAlignRight;
    InsertColumns(-1, std::max(0, ultimaColuna), coluna);
    // Both marks start at 0, and a tie counts as numeric, so each column is numeric until
    // something raises its text mark above the other.
    m_tipos = Eigen::MatrixXi::Zero(2, GetColumnCount());
    if (ultimaLinha < 2)
        return false;
    // Rows run from the sheet's first row, blank leading ones included, so grid row r is worksheet
    // row r + 1 whatever the used range. That fixed offset is what OnSelecaoAlterada relies on to
    // turn a selection into worksheet coordinates.
    SetVirtualMode(ultimaLinha, [this](int row, int column) { return ValorExibido(row + 1, column + 1); });
    viewport()->update();
    return true;
}

QVariant CXLSGridCtrl::ValorCelula(int linha, int coluna) const
{
    ISpreadsheetWorksheet* p = m_pPlanilha.get();
    if (!p || linha < 1 || coluna < 1)
        return QVariant();
    int tipo = CellEmpty;
    if (p->TryGetCellKind(linha, coluna, &tipo) != SpreadsheetStatus::Ok)
        return QVariant();
    switch (tipo) {
    case CellInteger:
    case CellReal:
    case CellDate: {
        // Read as a double: the engine's text of a number would carry a decimal point.
        double v = 0.0;
        if (p->TryGetReal(linha, coluna, &v) != SpreadsheetStatus::Ok)
            return QVariant();
        // The kind alone isn't enough for a whole number: a value that is not finite or has a
        // fraction stays a double.
        if (tipo == CellInteger && std::isfinite(v) && v == std::trunc(v))
            return qint64(v);
        return v;
    }
    case CellText: {
        const char* texto = nullptr;
        std::size_t n = 0;
        if (p->TryGetText(linha, coluna, &texto, &n) != SpreadsheetStatus::Ok || !texto)
            return QVariant();
        // The length given by the engine sets the end of the text, so no terminator is looked for.
        return QString::fromUtf8(texto, qsizetype(n));
    }
    // An empty cell and one of an unlisted kind both give an invalid QVariant. A caller that must
    // tell them apart has to ask for the cell's kind, as lerNumero does.
    default:
        return QVariant();
    }
}

// Answers for date cells only; for other kinds, coordinates below 1 or a failed read it returns
// nullopt, and callers fall back on the plain value.
std::optional<QString> CXLSGridCtrl::textoData(int linha, int coluna) const
{
    int tipo = CellEmpty;
    if (!m_pPlanilha || linha < 1 || coluna < 1 ||
        m_pPlanilha->TryGetCellKind(linha, coluna, &tipo) != SpreadsheetStatus::Ok || tipo != CellDate)
        return std::nullopt;
    const char* texto = nullptr;
    std::size_t n = 0;
    if (m_pPlanilha->TryGetDateText(linha, coluna, &texto, &n) != SpreadsheetStatus::Ok || !texto)
        return std::nullopt;
    return QString::fromUtf8(texto, qsizetype(n));
}

QVariant CXLSGridCtrl::ValorExibido(int linha, int coluna) const
{
    // A date reads as a date, not as the day number the sheet keeps for it.
    if (std::optional<QString> data = textoData(linha, coluna))
        return *data;
    return ValorCelula(linha, coluna);
}

// Stops at the first date found, so a column without dates costs one engine call per row of the
// range. Cells whose kind can't be read are passed over, and without a worksheet the answer is
// false.
bool CXLSGridCtrl::ColunaComDatas(int coluna, int primeiraLinha, int ultimaLinha) const
{
    int tipo = CellEmpty;
    for (int linha = std::max(1, primeiraLinha); m_pPlanilha && linha <= ultimaLinha; ++linha)
        if (m_pPlanilha->TryGetCellKind(linha, coluna, &tipo) == SpreadsheetStatus::Ok && tipo == CellDate)
            return true;
    return false;
}

QString CXLSGridCtrl::TextoCelula(int linha, int coluna) const
{
    const QVariant v = ValorCelula(linha, coluna);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (!v.isValid())
        return QString();
    // ValorCelula gives a date as a double, so the date has to be tried before the number
    // formatting. Otherwise 15/01/2023 would come out as "44941".
    if (std::optional<QString> data = textoData(linha, coluna))
        return *data;
    // A number as the user writes it: decimal comma, every digit it needs, no grouping (a
    // code or a house number must not turn into "1.234").
    QLocale local = fw::displayLocale();
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest precision writes the fewest digits that read back as the same double, and 'f'
    // keeps exponents out: 1234.5 becomes "1234,5".
    return local.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

bool CXLSGridCtrl::ColunaTexto(int coluna) const
{
    // A column outside the matrix counts as numeric. With numeric and text marks of 0 and 1 the
    // column is text; with 0 and 0, or 1 and 0, it is numeric.
    const int k = coluna - 1;
    return k >= 0 && k < m_tipos.cols() && m_tipos(0, k) < m_tipos(1, k);
}

namespace {

// A cell of a numeric variable: a number, an empty cell (0), or a text that reads as a number
// in the display notation. Anything else (a word, a formula without a result) is no number.
Leitura lerNumero(const CXLSGridCtrl& grade, int linha, int coluna, double& valor)
{
    // The kind is read before the value because ValorCelula returns the same invalid QVariant for
    // an empty cell, which counts as 0, and for an unreadable one, which must be refused. On
    // Invalida, valor is left as the caller set it.
    ISpreadsheetWorksheet* p = grade.GetWorksheet();
    int tipo = CellEmpty;
    if (!p || p->TryGetCellKind(linha, coluna, &tipo) != SpreadsheetStatus::Ok)
        return Leitura::Invalida;
    if (tipo == CellEmpty) {
        valor = 0.0;
        return Leitura::Vazia;
    }
    const QVariant v = grade.ValorCelula(linha, coluna);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
        valor = v.toDouble();
        return Leitura::Numero;
    }
    if (v.typeId() == QMetaType::QString) {
        // A text made of blanks alone counts as an empty cell, so it gives 0 instead of stopping
        // the copy.
        if (v.toString().trimmed().isEmpty()) {
            valor = 0.0;
            return Leitura::Vazia;
        }
        if (const auto n = fw::parseNumber(v.toString())) {
            valor = *n;
            return Leitura::Numero;
        }
    }
    return Leitura::Invalida;
}

}  // namespace

QString CXLSGridCtrl::mensagemNaoNumero(int linha, int coluna) const
{
    return fw::FormatMessage(fw::LoadString(IDS_CELULA_NAO_NUMERICA),
                             {m_selecao.varNomePlanilha, QString::number(linha), QString::number(coluna),
                              TextoCelula(linha, coluna)});
}

std::optional<QString> CXLSGridCtrl::ConferirNumeros(bool primeiraLinhaNomes, int primeiraLinha, int ultimaLinha,
                                                      int primeiraColuna, int ultimaColuna) const
{
    const int inicio = primeiraLinhaNomes ? primeiraLinha + 1 : primeiraLinha;
    for (int linha = inicio; linha <= ultimaLinha; ++linha) {
        for (int coluna = primeiraColuna; coluna <= ultimaColuna; ++coluna) {
            // Text columns take any cell, so they need no check. The scan goes row by row, which
            // makes the reported cell the leftmost bad one of the topmost bad row.
            if (ColunaTexto(coluna))
                continue;
            double valor = 0.0;
            if (lerNumero(*this, linha, coluna, valor) == Leitura::Invalida)
                return mensagemNaoNumero(linha, coluna);
        }
    }
    return std::nullopt;
}

int CXLSGridCtrl::CriarVariaveis(CModelo* modelo, bool primeiraLinhaNomes, int primeiraLinha, int primeiraColuna)
{
    if (!modelo)
        return 0;
    // The number of variables comes from the model, not from the selection. The attribute arrays,
    // Nome and Descricao must already hold Nv entries, since nothing is resized here.
    const int n = modelo->Resultados.Nv;
    CModeloVariaveis& v = modelo->Variaveis;
    for (int i = 0; i < n; ++i) {
        const int coluna = primeiraColuna + i;
        const bool texto = ColunaTexto(coluna);
        // Here the column's mark is fixed as the variable's type, 2 for text and 1 for numeric.
        // CopiarDados tests this value and no longer looks at m_tipos.
        v.Tipo(i) = texto ? 2 : 1;
        v.Classificacao(i) = texto ? 8 : 1;
        v.Continua(i) = 1;
        v.Decimais(i) = 2;
        v.Crescimento(i) = texto ? 1 : 0;
        v.Habilitada(i) = 1;
        v.Unitario(i) = 0;
        // No link: 0 would name the first variable.
        v.VarVinculada(i) = -1;
        v.Reserva(i) = texto ? -1 : 120;
        v.LarguraColuna(i) = texto ? -1 : 120;
        v.TransformacaoRL(i) = 0;
        v.Descricao[size_t(i)].clear();
        // Headings are indexed from 0 while coluna counts from 1: worksheet column 3 asks for
        // heading 2, whose caption is "Col 3".
        const QString nome =
            primeiraLinhaNomes ? TextoCelula(primeiraLinha, coluna) : GetColumnHeading(coluna - 1);
        v.Nome[size_t(i)] = nome.toStdWString();
    }
    return n;
}

bool CXLSGridCtrl::CopiarDados(CDadosModelo* dados, bool primeiraLinhaNomes, int primeiraLinha, int primeiraColuna,
                               QString* erro)
{
    if (!dados || !dados->Modelo)
        return false;
    // Lays the variables on consecutive columns: from column 3 with Nv 4 the list is 3, 4, 5, 6.
    std::vector<int> colunas(size_t(std::max(0, dados->Modelo->Resultados.Nv)));
    for (size_t j = 0; j < colunas.size(); ++j)
        colunas[j] = primeiraColuna + int(j);
    return CopiarDados(dados, primeiraLinhaNomes, primeiraLinha, colunas, erro);
}

bool CXLSGridCtrl::CopiarDados(CDadosModelo* dados, bool primeiraLinhaNomes, int primeiraLinha,
                               const std::vector<int>& colunas, QString* erro)
{
    if (!dados || !dados->Modelo)
        return false;
    const int inicio = primeiraLinhaNomes ? primeiraLinha + 1 : primeiraLinha;
    // Lists one worksheet row per sample row without gaps. With the names in row 1 and Nd 3 the
    // rows are 2, 3, 4; a caller that wants to leave out the rows found by LinhasVazias passes its
    // own list to the next overload.
    std::vector<int> linhas(size_t(std::max(0, dados->Modelo->Resultados.Nd)));
    for (size_t i = 0; i < linhas.size(); ++i)
        linhas[i] = inicio + int(i);
    return CopiarDados(dados, linhas, colunas, erro);
}

bool CXLSGridCtrl::CopiarDados(CDadosModelo* dados, const std::vector<int>& linhas, const std::vector<int>& colunas,
                               QString* erro)
{
    if (!dados || !dados->Modelo)
        return false;
    const CModelo& modelo = *dados->Modelo;
    const int n = modelo.Resultados.Nv;
    const int m = modelo.Resultados.Nd;
    // The lists may be longer than the model needs but not shorter. This refusal leaves erro
    // untouched, so a false result doesn't by itself mean there is a message to show.
    if (int(dados->Linhas.size()) < m || int(linhas.size()) < m || int(colunas.size()) < n)
        return false;

    // Every cell is checked before the first is written, so a refusal leaves the rows as they were.
    std::vector<double> numeros;
    numeros.reserve(size_t(m) * size_t(std::max(0, modelo.Resultados.NvNum)));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            if (modelo.Variaveis.Tipo(j) == 2)
                continue;
            const int linha = linhas[size_t(i)];
            const int coluna = colunas[size_t(j)];
            double valor = 0.0;
            // Column 0 skips the reading and keeps valor at 0.0, which is pushed like any other
            // number. An invalid cell returns before any row of the sample has been touched.
            if (coluna > 0 && lerNumero(*this, linha, coluna, valor) == Leitura::Invalida) {
                if (erro)
                    *erro = mensagemNaoNumero(linha, coluna);
                return false;
            }
            numeros.push_back(valor);
        }
    }

    // This pass must visit rows and variables in the order of the first and with the same test on
    // Tipo, because k simply counts through numeros. With variables numeric, text, numeric, sample
    // row 1 takes numeros[2] and numeros[3] into Valores 0 and 1, and its text into Textos 0.
    size_t k = 0;
    for (int i = 0; i < m; ++i) {
        CLinhaDados& linha = *dados->Linhas[size_t(i)];
        int num = 0;
        size_t txt = 0;
        for (int j = 0; j < n; ++j) {
            const int coluna = colunas[size_t(j)];
            if (modelo.Variaveis.Tipo(j) == 2) {
                const QString texto = coluna > 0 ? TextoCelula(linhas[size_t(i)], coluna) : QString();
                if (txt < linha.Textos.size())
                    linha.Textos[txt] = texto.toStdWString();
                ++txt;
            } else {
                if (num < linha.Valores.size())
                    linha.Valores(num) = numeros[k];
                // Both counters advance even when Valores has no room for the value, so the
                // numbers that follow still reach their own variables.
                ++num;
                ++k;
            }
        }
    }
    return true;
}

std::vector<int> CXLSGridCtrl::LinhasVazias(bool primeiraLinhaNomes, int primeiraLinha, int ultimaLinha,
                                            int primeiraColuna, int ultimaColuna) const
{
    std::vector<int> vazias;
    const int inicio = primeiraLinhaNomes ? primeiraLinha + 1 : primeiraLinha;
    for (int linha = inicio; linha <= ultimaLinha; ++linha) {
        // One cell that isn't empty ends the scan of the row. Text columns go through lerNumero
        // too: a word reads as Invalida, which is not Vazia, so the row counts as filled. A cell
        // the engine can't read has the same effect.
        bool vazia = true;
        for (int coluna = primeiraColuna; coluna <= ultimaColuna && vazia; ++coluna) {
            double valor = 0.0;
            vazia = lerNumero(*this, linha, coluna, valor) == Leitura::Vazia;
        }
        if (vazia)
            vazias.push_back(linha);
    }
    return vazias;
}

// ---- The view

CXLSGridView::CXLSGridView(fw::Document* doc, QWidget* parent) : fw::View(doc, parent)
{
    setObjectName(QString::number(ID_VIEW));
    m_pGrid = new CXLSGridCtrl(this);
    m_pGrid->setObjectName(QString::number(IDC_GRADE));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pGrid);
    setFocusProxy(m_pGrid);
    connect(m_pGrid, &kit::CellGrid::selChanged, this, &CXLSGridView::OnSelecaoAlterada);

    const auto temSelecao = [this](fw::CmdUI& ui) { ui.Enable(!m_pGrid->GetSelectedRanges().empty()); };
    const auto nunca = [](fw::CmdUI& ui) { ui.Enable(false); };
    onCommand(fw::ID_EDIT_SELECT_ALL, [this] { m_pGrid->selectAll(); });
    onCommand(fw::ID_EDIT_COPY, [this] { copiar(); });
    onUpdate(fw::ID_EDIT_COPY, temSelecao);
    // The worksheet is read-only: nothing to cut, paste or clear.
    onCommand(fw::ID_EDIT_CUT, [this] { copiar(); });
    onUpdate(fw::ID_EDIT_CUT, nunca);
    onCommand(fw::ID_EDIT_PASTE, [] {});
    onUpdate(fw::ID_EDIT_PASTE, nunca);
    onCommand(fw::ID_EDIT_CLEAR, [] {});
    onUpdate(fw::ID_EDIT_CLEAR, nunca);
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

void CXLSGridView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    m_pGrid->SetReadOnly(true);
    {
        // Placing the cursor is no choice of the user's: the pane keeps the used range.
        const QSignalBlocker bloqueio(m_pGrid);
        // A worksheet with fewer than 2 rows leaves the grid without rows, and then there is no
        // cell to put the cursor on.
        if (m_pGrid->GetRowCount() > 0 && m_pGrid->GetColumnCount() > 0)
            m_pGrid->SetCurSel(0, 0);
    }
    m_pGrid->setFocus();
}

void CXLSGridView::OnSelecaoAlterada()
{
    // An empty selection keeps the last range in the record instead of clearing it.
    const std::vector<kit::CellRange> blocos = m_pGrid->GetSelectedRanges();
    if (blocos.empty())
        return;
    // Several blocks are merged into the smallest rectangle around them, cells between them
    // included. Grid rows 2 to 4 in columns 0 to 1 plus rows 6 to 7 in column 3 give worksheet
    // rows 3 to 8 and columns 1 to 4.
    kit::CellRange r = blocos.front();
    for (const kit::CellRange& b : blocos) {
        r.top = std::min(r.top, b.top);
        r.left = std::min(r.left, b.left);
        r.bottom = std::max(r.bottom, b.bottom);
        r.right = std::max(r.right, b.right);
    }
    CXLSSelection& s = m_pGrid->m_selecao;
    s.nLinhaInicial = r.top + 1;
    s.nColunaInicial = r.left + 1;
    s.nLinhaFinal = r.bottom + 1;
    s.nColunaFinal = r.right + 1;
    // Goes up through the parents to the nearest one that implements IXLSSelectionFrame, which
    // needs dynamic_cast because that interface is no QObject. Without such a parent the range
    // still stays in the grid's m_selecao.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<IXLSSelectionFrame*>(w)) {
            frame->SetSelection(s);
            break;
        }
    }
}

void CXLSGridView::copiar()
{
    if (m_pGrid->GetSelectedRanges().size() > 1) {
        fw::AfxMessageBox(QStringLiteral("This command can't be used on multiple selection."));
        return;
    }
    m_pGrid->Copy();
}

void CXLSGridView::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrid->OnBeginPrinting(painter, info);
}

void CXLSGridView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrid->OnPrint(painter, info);
}

void CXLSGridView::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrid->OnEndPrinting(painter, info);
}
