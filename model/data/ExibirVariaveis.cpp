#include "ExibirVariaveis.h"

#include "charts/Plotvia.h"
#include "framework/ChildFrame.h"
#include "framework/Figures.h"
#include "framework/Ids.h"
#include "framework/Numbers.h"
#include "framework/WaitCursor.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/doc/GridCtrlEx.h"
#include "model/doc/VantroDoc.h"
#include "widgets/ListHeader.h"
#include "widgets/StepButtons.h"
#include "widgets/TextWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// Colours as 0x00BBGGRR.
constexpr fw::ColorRef kLaranja = 0x004080FF;  // the least-squares line
constexpr fw::ColorRef kAzul = 0x00FF0000;     // the point pointers
constexpr fw::ColorRef kPonto = 0x00FF8000;    // the points
const QColor kDestaque(0, 0, 255);             // the list rows of x and y

constexpr int kDecimaisNormalizada = 6;
constexpr int kDecimaisTransformada = 8;

}  // namespace

// ---- CExibirVariaveis

CExibirVariaveis::CExibirVariaveis(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent)
{
    m_pLista = new QTreeWidget(this);
    kit::UseListHeader(m_pLista);
    m_pLista->setObjectName(QString::number(IDC_LISTA));
    m_pLista->setRootIsDecorated(false);
    m_pLista->setUniformRowHeights(true);
    m_pLista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pLista->header()->setStretchLastSection(false);
    m_pGrade = new CGridCtrlEx(this);
    m_pGrade->setObjectName(QString::number(IDC_GRADE));
    m_pGrade->setFrameShape(QFrame::NoFrame);
    m_pGrafico = new CPlotvia(this);
    m_pGrafico->Create(this, QRect(), IDC_GRAFICO);
    m_pSeletorY = new kit::StepButtons(this);
    m_pSeletorY->setObjectName(QString::number(IDC_SELETOR_Y));
    m_pSeletorX = new kit::StepButtons(this);
    m_pSeletorX->setObjectName(QString::number(IDC_SELETOR_X));
    m_pSeletorY->setToolTip(QStringLiteral("y"));
    m_pSeletorX->setToolTip(QStringLiteral("x"));
    for (kit::StepButtons* s : {m_pSeletorY, m_pSeletorX})
        s->resize(s->sizeHint().expandedTo(QSize(28, 20)));
    // The view keeps x and y itself; the selectors only ask for steps.
    connect(m_pSeletorX, &kit::StepButtons::deltaPos, this, [this](int, int delta) { PassoX(delta); });
    connect(m_pSeletorY, &kit::StepButtons::deltaPos, this, [this](int, int delta) { PassoY(delta); });

    setFocusProxy(m_pGrade);
    QWidget::setTabOrder(m_pLista, m_pGrade);
    QWidget::setTabOrder(m_pGrade, m_pSeletorY);
    QWidget::setTabOrder(m_pSeletorY, m_pSeletorX);
    QWidget::setTabOrder(m_pSeletorX, m_pGrafico);

    onCommand(ID_NUMERAR, [this] { OnNumerar(); });
    onUpdate(ID_NUMERAR, [this](fw::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_bNumerar ? 1 : 0);
    });
    onCommand(fw::ID_EDIT_COPY, [this] { OnEditCopy(); });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
    onCommand(fw::ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(fw::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(fw::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CExibirVariaveis::~CExibirVariaveis() = default;

void CExibirVariaveis::OnInitialUpdate()
{
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    m_x = 0;
    m_y = std::max(0, NvNum - 1);
    for (kit::StepButtons* s : {m_pSeletorY, m_pSeletorX}) {
        s->SetRange(1, std::max(1, NvNum));
        s->raise();
    }
    m_pGrade->SetDocument(GetDocument());
    m_pGrade->m_bMarcarModificado = true;
    m_pLista->header()->setFont(QApplication::font("QHeaderView"));
    m_bNumerar = true;
    fw::View::OnInitialUpdate();
    {
        fw::WaitCursor espera;
        CPlotvia& g = *m_pGrafico;
        g.SetAutoRepaint(false);
        g.RemoveAllSeries();
        g.AddSeries(CPlotvia::FastLine);
        g.AddSeries(CPlotvia::Points);
        g.Series_SetColor(0, kLaranja);
        g.FL_LinePen_SetWidth(0, 2);
        g.Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0, 0);
        g.Series_SetDataSource(0, QStringLiteral("Series1"));
        g.Series_Marks(1, m_bNumerar, 2, true, 0, 8, 0);
        g.Series_Point_Pointer(1, 1, 3, 3, true, false, kAzul, 1);
        g.Axis_BL_SetStyle(2);
        g.Legend_SetVisible(false);
        g.SetAutoRepaint(true);

        CGridCtrlEx& grade = *m_pGrade;
        grade.SetDefaultCellType(CGridCellLimText());
        grade.SetListMode(true);
        grade.SetReadOnly(true);
        grade.SetSingleSelection(true);
        grade.SetHeaderSort(true);
        grade.DeleteAllItems();
        const int larguras[] = {40, 80, 80};
        for (const int largura : larguras) {
            kit::GridColumn col;
            col.width = largura;
            col.kind = kit::GridCellKind::Text;
            col.align = kit::GridAlignRight;
            grade.InsertColumn(-1, col);
        }
        grade.SetFixedRowCount(1);
        grade.SetFixedColumnCount(1);
        grade.SetFixedCellsBold(true);
        grade.setFocus(Qt::OtherFocusReason);
    }
    m_bPronta = true;
    PreencherDados(true);
    dispor(width(), height());
}

void CExibirVariaveis::OnUpdate(fw::View*, qint64, QObject*)
{
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    if (Nd <= 0 || NdConsid <= 0 || NvNum <= 0) {
        // Nothing left to show: the whole window goes, once this notice is over.
        if (fw::ChildFrame* frame = GetParentFrame())
            QTimer::singleShot(0, frame, [frame] { frame->Close(); });
        return;
    }
    update();
}

void CExibirVariaveis::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    if (activate && activated == this && m_pGrade)
        m_pGrade->setFocus(Qt::OtherFocusReason);
}

void CExibirVariaveis::OnDraw(QPainter&)
{
    // The child windows cover the view.
}

// ---- Helpers

int CExibirVariaveis::Variavel(int k) const
{
    return m_pModelo ? m_pModelo->NumericToVarIndex(k) : -1;
}

QString CExibirVariaveis::Nome(int k) const
{
    const int v = Variavel(k);
    if (v < 0 || v >= int(m_pModelo->Variaveis.Nome.size()))
        return QString();
    return QString::fromStdWString(m_pModelo->Variaveis.Nome[size_t(v)]);
}

bool CExibirVariaveis::Habilitada(int k) const
{
    const int v = Variavel(k);
    return v >= 0 && m_pModelo->IsEnabled(v);
}

int CExibirVariaveis::DecimaisVariavel(int k) const
{
    const int v = Variavel(k);
    return v >= 0 && v < m_pModelo->Variaveis.Decimais.size() ? m_pModelo->Variaveis.Decimais[v] : 2;
}

double CExibirVariaveis::ValorBruto(int i, int k) const
{
    if (!m_pDados || i < 0 || i >= int(m_linhas.size()))
        return 0.0;
    const CLinhaDados* l = m_pDados->Linhas[size_t(m_linhas[size_t(i)])].get();
    return l && k >= 0 && k < l->Valores.size() ? l->Valores[k] : 0.0;
}

QString CExibirVariaveis::Numero(double valor, int decimais) const
{
    QString s;
    FormatDouble(s, valor, decimais);
    return s;
}

void CExibirVariaveis::atualizarLinhas()
{
    // The considered rows, as many as the model counts, so that the data object's tables of
    // considered rows line up with them.
    m_linhas.clear();
    if (!m_pDados)
        return;
    for (int r = 0; r < int(m_pDados->Linhas.size()) && int(m_linhas.size()) < NdConsid; ++r)
        if (m_pDados->Linhas[size_t(r)] && !m_pDados->Linhas[size_t(r)]->Excluida)
            m_linhas.push_back(r);
}

void CExibirVariaveis::CalcularEstatisticasBrutas()
{
    m_vSoma.setZero(std::max(0, NvNum));
    m_vMinimo.setZero(std::max(0, NvNum));
    m_vMaximo.setZero(std::max(0, NvNum));
    if (m_linhas.empty())
        return;
    // Minimum and maximum start at the first considered row, so that a variable with only
    // negative values keeps its largest one.
    for (int k = 0; k < NvNum; ++k)
        m_vMinimo[k] = m_vMaximo[k] = ValorBruto(0, k);
    for (int i = 0; i < int(m_linhas.size()); ++i)
        for (int k = 0; k < NvNum; ++k) {
            const double v = ValorBruto(i, k);
            m_vSoma[k] += v;
            m_vMinimo[k] = std::min(m_vMinimo[k], v);
            m_vMaximo[k] = std::max(m_vMaximo[k], v);
        }
}

void CExibirVariaveis::AdicionarLinhaLista(const QStringList& textos)
{
    auto* item = new QTreeWidgetItem(m_pLista, textos);
    const std::vector<ColunaLista> colunas = ColunasLista();
    for (int c = 0; c < int(colunas.size()) && c < textos.size(); ++c)
        item->setTextAlignment(c, Qt::Alignment(colunas[size_t(c)].alinhamento) | Qt::AlignVCenter);
}

void CExibirVariaveis::destacarPar()
{
    for (int k = 0; k < m_pLista->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = m_pLista->topLevelItem(k);
        const bool par = k == m_x || k == m_y;
        for (int c = 0; c < item->columnCount(); ++c)
            item->setForeground(c, par ? QBrush(kDestaque) : QBrush());
    }
}

// ---- What the views show

std::vector<CExibirVariaveis::ColunaLista> CExibirVariaveis::ColunasLista() const
{
    return {{QStringLiteral("Variável"), Qt::AlignLeft, 100},
            {QStringLiteral("Valor Médio"), Qt::AlignRight, 95},
            {QStringLiteral("Valor Mínimo"), Qt::AlignRight, 95},
            {QStringLiteral("Valor Máximo"), Qt::AlignRight, 95},
            {QStringLiteral("Amplitude"), Qt::AlignRight, 95}};
}

void CExibirVariaveis::PrepararValores() {}

double CExibirVariaveis::Valor(int i, int k) const
{
    return ValorBruto(i, k);
}

int CExibirVariaveis::Decimais(int k) const
{
    return DecimaisVariavel(k);
}

void CExibirVariaveis::PreencherLista()
{
    const double n = std::max<double>(1.0, double(m_linhas.size()));
    for (int k = 0; k < NvNum; ++k) {
        const int dec = Decimais(k);
        AdicionarLinhaLista({Habilitada(k) ? Nome(k) : QStringLiteral("* ") + Nome(k), Numero(m_vSoma[k] / n, dec),
                             Numero(m_vMinimo[k], dec), Numero(m_vMaximo[k], dec),
                             Numero(m_vMaximo[k] - m_vMinimo[k], dec)});
    }
}

// ---- Filling

void CExibirVariaveis::PreencherDados(bool lista)
{
    if (!m_bPronta || !m_pModelo || !m_pDados)
        return;
    fw::WaitCursor espera;
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    atualizarLinhas();
    m_x = std::clamp(m_x, 0, std::max(0, NvNum - 1));
    m_y = std::clamp(m_y, 0, std::max(0, NvNum - 1));
    CalcularEstatisticasBrutas();
    PrepararValores();

    CGridCtrlEx& g = *m_pGrade;
    const auto cabecalho = [this](const char* eixo, int k) {
        return QString::fromLatin1(eixo) + (Habilitada(k) ? QStringLiteral(" = ") : QStringLiteral(" = * ")) + Nome(k);
    };
    g.SetColumnHeading(0, QString());
    g.SetColumnHeading(1, cabecalho("x", m_x));
    g.SetColumnHeading(2, cabecalho("y", m_y));
    const int n = int(m_linhas.size());
    g.SetRowCount(n + 1);
    const int decX = Decimais(m_x);
    const int decY = Decimais(m_y);
    // Long numbers (eight decimals of a large transformed value) widen their column rather
    // than being cut.
    const QFontMetrics fm(g.font());
    int largura[3] = {40, std::max(80, fm.horizontalAdvance(g.GetColumnHeading(1)) + 16),
                      std::max(80, fm.horizontalAdvance(g.GetColumnHeading(2)) + 16)};
    // Up to 65 535 rows: each column goes into the grid in one pass, measured by the shapes of
    // its figures rather than figure by figure.
    std::vector<QString> colunas[3];
    for (std::vector<QString>& coluna : colunas)
        coluna.reserve(size_t(n));
    kit::WidestText maisLarga[3] = {kit::WidestText(fm), kit::WidestText(fm), kit::WidestText(fm)};
    for (int i = 0; i < n; ++i) {
        colunas[0].push_back(QString::asprintf("%4d", m_linhas[size_t(i)] + 1));
        colunas[1].push_back(Numero(Valor(i, m_x), decX));
        colunas[2].push_back(Numero(Valor(i, m_y), decY));
        for (int c = 0; c < 3; ++c)
            maisLarga[c].add(colunas[c].back());
    }
    for (int c = 0; c < 3; ++c) {
        if (n > 0)
            largura[c] = std::max(largura[c], maisLarga[c].width() + 12);
        g.SetColumnTexts(c, std::move(colunas[c]));
        g.SetColumnWidth(c, largura[c]);
    }

    if (lista) {
        m_pLista->clear();
        const std::vector<ColunaLista> colunas = ColunasLista();
        m_pLista->setColumnCount(int(colunas.size()));
        QStringList titulos;
        for (const ColunaLista& c : colunas)
            titulos << c.texto;
        m_pLista->setHeaderLabels(titulos);
        for (int c = 0; c < int(colunas.size()); ++c) {
            m_pLista->headerItem()->setTextAlignment(c, Qt::Alignment(colunas[size_t(c)].alinhamento) | Qt::AlignVCenter);
            m_pLista->setColumnWidth(c, colunas[size_t(c)].largura);
        }
        PreencherLista();
        // The given widths, or wider where a text would be cut.
        for (int c = 0; c < int(colunas.size()); ++c) {
            m_pLista->resizeColumnToContents(c);
            m_pLista->setColumnWidth(c, std::max(colunas[size_t(c)].largura, m_pLista->columnWidth(c) + 4));
        }
    }
    destacarPar();
    m_pLista->viewport()->update();
    if (n > 0) {
        g.SetCurSel(1, 1);
        g.SetSelectedRange(kit::CellRange(1, 1, 1, 2));
        g.SetFocusCell(1, 1);
    }
    PreencherGrafico();
}

void CExibirVariaveis::PreencherGrafico()
{
    if (!m_bPronta)
        return;
    CPlotvia& g = *m_pGrafico;
    g.Series_Clear(0);
    g.Series_Clear(1);
    g.SetAutoRepaint(false);
    for (int i = 0; i < int(m_linhas.size()); ++i)
        g.Series_AddXY(1, Valor(i, m_x), Valor(i, m_y), QString::asprintf("%i", m_linhas[size_t(i)] + 1), kPonto);
    g.Series_CheckDataSource(0);
    g.SetAutoRepaint(true);
    g.Axis_Left(Nome(m_y), true);
    g.Axis_Bottom(Nome(m_x), true);
    g.Title_Header(QString(), false, 8, true);
}

// ---- Selectors and commands

void CExibirVariaveis::PassoX(int delta)
{
    const int novo = m_x + (delta < 0 ? -1 : 1);
    if (delta == 0 || novo < 0 || novo > NvNum - 1)
        return;
    m_x = novo;
    PreencherDados(false);
}

void CExibirVariaveis::PassoY(int delta)
{
    const int novo = m_y + (delta < 0 ? -1 : 1);
    if (delta == 0 || novo < 0 || novo > NvNum - 1)
        return;
    m_y = novo;
    PreencherDados(false);
}

void CExibirVariaveis::OnNumerar()
{
    m_bNumerar = !m_bNumerar;
    if (m_pGrafico)
        m_pGrafico->Series_Marks(1, m_bNumerar, 2, true, 0, 8, 0);
}

void CExibirVariaveis::OnEditCopy()
{
    fw::WaitCursor espera;
    QWidget* foco = QApplication::focusWidget();
    if (foco && (foco == m_pGrafico || m_pGrafico->isAncestorOf(foco)))
        m_pGrafico->Export_CopyToClipboardMetafile(true);
    else
        m_pGrade->Copy();
}

// ---- Printing

void CExibirVariaveis::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    if (m_pModelo) {
        const CModeloPagina& p = m_pModelo->Pagina;
        m_pGrade->SetPrintMargins(QMarginsF(p.m_Esq, p.m_Sup, p.m_Dir, p.m_Inf));
    }
    m_pGrade->OnBeginPrinting(painter, info);
}

void CExibirVariaveis::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrade->OnPrint(painter, info);
}

void CExibirVariaveis::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_pGrade->OnEndPrinting(painter, info);
}

// ---- Layout

void CExibirVariaveis::resizeEvent(QResizeEvent* event)
{
    fw::View::resizeEvent(event);
    dispor(event->size().width(), event->size().height());
}

void CExibirVariaveis::dispor(int w, int h)
{
    if (!m_pLista || !m_pGrade || !m_pGrafico || !m_pSeletorX || !m_pSeletorY)
        return;
    m_pLista->setGeometry(2, 2, w / 2 - 2, h / 2 - 2);
    m_pGrade->setGeometry(2, h / 2 + 2, w / 2 - 2, h - h / 2 - 4);
    m_pGrafico->setGeometry(w / 2, kAlturaFaixa, w - w / 2, h - kAlturaFaixa);
    if (QWidget* faixa = m_pGrafico->GetStrip())
        faixa->setGeometry(w / 2, 0, w - w / 2, kAlturaFaixa);
    m_pSeletorY->move(w / 2 + 2, kAlturaFaixa);
    m_pSeletorX->move(w - m_pSeletorX->width() - 4, h - m_pSeletorX->height() - 2);
    m_pSeletorY->raise();
    m_pSeletorX->raise();
}

// ---- CExibirVariaveisT

int CExibirVariaveisT::codigo(int k) const
{
    const int v = Variavel(k);
    if (!Calculado || v < 0 || !m_pModelo->IsEnabled(v))
        return 1;
    const CModeloResultados& r = m_pModelo->Resultados;
    const int e = m_pModelo->VarToEnabledIndex(v);
    if (e < 0 || e >= r.Transformacoes.rows() || NeSelec < 0 || NeSelec >= r.Transformacoes.cols())
        return 1;
    return r.Transformacoes(e, NeSelec);
}

std::vector<CExibirVariaveis::ColunaLista> CExibirVariaveisT::ColunasLista() const
{
    return {{QStringLiteral("Variável"), Qt::AlignLeft, 100},
            {QStringLiteral("Transf."), Qt::AlignHCenter, 40},
            {QStringLiteral("Valor Médio"), Qt::AlignRight, 95},
            {QStringLiteral("Valor Mínimo"), Qt::AlignRight, 95},
            {QStringLiteral("Valor Máximo"), Qt::AlignRight, 95}};
}

void CExibirVariaveisT::PrepararValores()
{
    m_pDados->MontarMatrizModelo(-1);
}

double CExibirVariaveisT::Valor(int i, int k) const
{
    const int v = Variavel(k);
    if (Calculado && v >= 0 && m_pModelo->IsEnabled(v)) {
        const int e = m_pModelo->VarToEnabledIndex(v);
        const Eigen::MatrixXd& t = m_pDados->DadosTransf;
        if (e >= 0 && e < t.cols() && i >= 0 && i < t.rows())
            return t(i, e);
    }
    return ValorBruto(i, k);
}

int CExibirVariaveisT::Decimais(int k) const
{
    return Calculado && Habilitada(k) && codigo(k) != 1 ? kDecimaisTransformada : DecimaisVariavel(k);
}

void CExibirVariaveisT::PreencherLista()
{
    const double n = std::max<double>(1.0, double(GetLinhas().size()));
    const CModeloResultados& r = m_pModelo->Resultados;
    for (int k = 0; k < NvNum; ++k) {
        const int dec = Decimais(k);
        const int v = Variavel(k);
        if (!Habilitada(k)) {
            AdicionarLinhaLista({Nome(k), QStringLiteral("x"), Numero(m_vSoma[k] / n, dec), Numero(m_vMinimo[k], dec),
                                 Numero(m_vMaximo[k], dec)});
            continue;
        }
        if (!Calculado) {
            AdicionarLinhaLista({Nome(k)});
            continue;
        }
        const int code = codigo(k);
        QString rotulo;
        if (code == 0) {
            const int e = m_pModelo->VarToEnabledIndex(v);
            const double p = e >= 0 && e < r.grau.rows() && NeSelec >= 0 && NeSelec < r.grau.cols()
                                 ? r.grau(e, NeSelec)
                                 : 1.0;
            rotulo = fw::formatPattern(QStringLiteral("x^%3.2f"), p);
        } else {
            rotulo = QString::fromWCharArray(NomeTransformacao(code));
        }
        double media = 0, minimo = 0, maximo = 0;
        if (v == r.VarDep) {
            const Eigen::MatrixXd& y = m_pDados->YTransf;
            if (y.size() > 0) {
                media = y.sum() / double(y.size());
                minimo = y.minCoeff();
                maximo = y.maxCoeff();
            }
        } else {
            const int ind = m_pModelo->VarToIndependentIndex(v);
            const CDadosModelo& d = *m_pDados;
            if (ind >= 0 && ind < d.MediaXTransf.size() && ind < d.MinimoXTransf.size() && ind < d.MaximoXTransf.size()) {
                media = d.MediaXTransf[ind];
                minimo = d.MinimoXTransf[ind];
                maximo = d.MaximoXTransf[ind];
            }
        }
        AdicionarLinhaLista({Nome(k), rotulo, Numero(media, dec), Numero(minimo, dec), Numero(maximo, dec)});
    }
}

// ---- CExibirVariaveisN

std::vector<CExibirVariaveis::ColunaLista> CExibirVariaveisN::ColunasLista() const
{
    return {{QStringLiteral("Variável"), Qt::AlignLeft, 100},
            {QStringLiteral("Valor Médio"), Qt::AlignRight, 95},
            {QStringLiteral("Valor Mínimo"), Qt::AlignRight, 95},
            {QStringLiteral("Valor Máximo"), Qt::AlignRight, 95},
            {QStringLiteral("Amplitude"), Qt::AlignLeft, 95}};
}

void CExibirVariaveisN::PrepararValores()
{
    m_pDados->MontarTabelaDados();
}

double CExibirVariaveisN::Valor(int i, int k) const
{
    const Eigen::MatrixXd& t = m_pDados->DadosNumEscalados;
    return i >= 0 && i < t.rows() && k >= 0 && k < t.cols() ? t(i, k) : ValorBruto(i, k);
}

int CExibirVariaveisN::Decimais(int) const
{
    return kDecimaisNormalizada;
}

void CExibirVariaveisN::PreencherLista()
{
    // The data object keeps the scaled column of an enabled variable and the raw one of any
    // other, with their statistics.
    const CDadosModelo& d = *m_pDados;
    for (int k = 0; k < NvNum; ++k) {
        double media = m_vSoma[k] / std::max<double>(1.0, double(GetLinhas().size()));
        double minimo = m_vMinimo[k], maximo = m_vMaximo[k];
        if (k < d.MediaEscalada.size() && k < d.MinimoEscalado.size() && k < d.MaximoEscalado.size()) {
            media = d.MediaEscalada[k];
            minimo = d.MinimoEscalado[k];
            maximo = d.MaximoEscalado[k];
        }
        const int dec = kDecimaisNormalizada;
        AdicionarLinhaLista({Habilitada(k) ? Nome(k) : QStringLiteral("* ") + Nome(k), Numero(media, dec),
                             Numero(minimo, dec), Numero(maximo, dec), Numero(maximo - minimo, dec)});
    }
}

// ---- CExibirVariaveisTab

namespace {

const std::vector<CAbaModelo>& abasVariaveis()
{
    static const std::vector<CAbaModelo> abas = {
        {QStringLiteral("Direta"), [](CVantroDoc* d) -> fw::View* { return new CExibirVariaveis(d); }, 6018},
        {QStringLiteral("Transformada"), [](CVantroDoc* d) -> fw::View* { return new CExibirVariaveisT(d); }, 6019},
        {QStringLiteral("Normalizada"), [](CVantroDoc* d) -> fw::View* { return new CExibirVariaveisN(d); }, 6020},
    };
    return abas;
}

}  // namespace

CExibirVariaveisTab::CExibirVariaveisTab(CVantroDoc* doc, QWidget* parent)
    : CModelTabView(doc, abasVariaveis(), &CVantroDoc::m_pFrameVariaveis, parent)
{
}

CExibirVariaveisTab::~CExibirVariaveisTab() = default;
