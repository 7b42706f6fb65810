/*
 * Shows the numeric variables of a regression model as rows of a report list, with a check box
 * that enables each one and the figures of the selected fit. MontarLinha turns one variable into
 * texts, and AtualizarLista writes these into the records, rebuilding them for hint 1 and
 * refreshing them in place for hints 2 and 3. A click on a check box goes through onCheck, which
 * changes the model, drops its results and sends hint 2 back to the views. Record positions count
 * numeric variables only, so both directions must skip the others alike. Column widths follow the
 * contents after each refresh, resize or font change.
 */
#include "VantroView.h"

#include "model/fit/ModeloLinear.h"

#include "MessageRecord.h"
#include "Notificacoes.h"
#include "VantroDoc.h"
#include "VtqChildFrame.h"

#include "framework/Application.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "widgets/Icons.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportFieldChooser.h"
#include "widgets/ReportPrintOptions.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

// Compared in OnActivateView to tell a change of document from a mere return to the same one. The
// QPointer becomes null when the document is destroyed, so it never dangles.
QPointer<CVantroDoc> g_pActiveModelDoc;

QString LegendaTransformacao(int codigo, double expoente, bool dependente)
{
    // Codes of zero or below mean a free power, and only they use expoente. Codes 1 to 7 index the
    // tables from 0, so 3 gives "ln(y)" for the dependent and "ln(x)" otherwise; anything above 7
    // yields an empty text.
    if (codigo <= 0)
        return kit::formatNumberPattern(dependente ? QStringLiteral("y^%3.2f") : QStringLiteral("x^%3.2f"), expoente);
    static const char* const y[] = {"y", "1/y", "ln(y)", "y²", "y½", "1/y²", "1/y½"};
    static const char* const x[] = {"x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
    if (codigo > 7)
        return QString();
    return QString::fromUtf8(dependente ? y[codigo - 1] : x[codigo - 1]);
}

namespace {

// Also rejects negative indices, so callers can pass a failed lookup or a missing selection
// straight in and the cell simply stays blank.
bool dentro(const Eigen::MatrixXd& m, int r, int c)
{
    return r >= 0 && c >= 0 && r < m.rows() && c < m.cols();
}

// Each column of the list as wide as its widest text and its caption need (a coefficient such as
// -0,0000000295 or 5,096E-14 whole, whatever the font); the columns share a wider list in those
// proportions, and a narrower list keeps them and scrolls sideways.
void AjustarLarguras(kit::ReportControl& lista, const int (&larguras)[CVantroView::NumColunas])
{
    QHeaderView* h = lista.header();
    kit::ReportColumns* colunas = lista.GetColumns();
    // The loops below index necessarias and larguras by column, so nothing is sized until list and
    // header both have the full set.
    if (colunas->GetCount() != CVantroView::NumColunas || h->count() != CVantroView::NumColunas)
        return;
    // A caption is painted bold while a cell of its column is selected.
    QFont negrito = h->font();
    negrito.setBold(true);
    const QFontMetrics legenda(negrito);
    int necessarias[CVantroView::NumColunas];
    int total = 0;
    for (int c = 0; c < CVantroView::NumColunas; ++c) {
        const kit::ReportColumn* col = colunas->GetAt(c);
        // The widest text as the list paints it (its font, check box and picture), then the
        // caption; "Habilitar" and "Tipo" show only their caption's picture.
        int n = std::max({static_cast<QAbstractItemView&>(lista).sizeHintForColumn(c), larguras[c], 0});
        // A column without a picture must fit its header text. The variables column shows picture
        // and caption together, so both widths are added plus 24 pixels of room; the other picture
        // columns keep the width found from their cells and the minimum.
        if (col->GetIconIndex() < 0)
            n = std::max(n, h->sectionSizeHint(c));
        else if (c == CVantroView::ColVariaveis)
            n = std::max(n, legenda.horizontalAdvance(col->GetCaption()) + lista.iconSize().width() + 24);
        necessarias[c] = n;
        total += n;
    }
    // With a total of 700 pixels, a viewport of 800 turns automatic sizing on and the columns
    // share the spare 100; a viewport of 600 turns it off and the list scrolls. Widths and mode
    // are written only when they differ, as this runs on every resize.
    const bool cabe = total <= lista.viewport()->width();
    for (int c = 0; c < CVantroView::NumColunas; ++c)
        if (colunas->GetAt(c)->GetWidth() != necessarias[c])
            colunas->GetAt(c)->SetWidth(necessarias[c]);
    if (lista.GetReportHeader()->IsAutoColumnSizing() != cabe)
        lista.GetReportHeader()->SetAutoColumnSizing(cabe);
}

// Sizes the columns again once the list has taken a new size or font.
class Larguras : public QObject {
public:
    // The list is the parent, so this object dies with it and the reference stays valid. The
    // minimum widths are copied because the caller's array is a local.
    Larguras(kit::ReportControl& lista, const int (&larguras)[CVantroView::NumColunas]) : QObject(&lista), m_lista(lista)
    {
        std::copy(std::begin(larguras), std::end(larguras), std::begin(m_larguras));
        lista.installEventFilter(this);
    }
    void Ajustar() { AjustarLarguras(m_lista, m_larguras); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sees the event before the list does, when the viewport still has its old
        // width. The queued call measures after the list has handled it, and is dropped if this
        // object is gone by then. Returning false lets the event go on to the list.
        if (o == &m_lista && (e->type() == QEvent::Resize || e->type() == QEvent::FontChange))
            QMetaObject::invokeMethod(this, [this] { Ajustar(); }, Qt::QueuedConnection);
        return false;
    }

private:
    kit::ReportControl& m_lista;
    int m_larguras[CVantroView::NumColunas];
};

}  // namespace

CVantroView::CVantroView(fw::Document* doc, QWidget* parent) : kit::ReportView(doc, parent)
{
    kit::ReportControl& lista = GetReportCtrl();
    lista.setObjectName(QString::number(IDC_LISTA));
    QList<QIcon> imagens;
    for (int i = 0; i < 15; ++i)
        imagens.push_back(kit::imageListIcon(IDB_IMAGENS, i));
    lista.SetImageList(imagens);
    lista.AllowEdit(false);
    // Changes in other columns are ignored. The record's index, not the row's place on screen, is
    // passed on, because onCheck maps it back to a variable.
    connect(&lista, &kit::ReportControl::itemCheckChanged, this, [this](kit::ReportRow* row, kit::ReportColumn* col) {
        if (!row || !col || col->GetItemIndex() != ColHabilitar || !row->GetRecord())
            return;
        const kit::ReportRecordItem* item = row->GetRecord()->GetItem(ColHabilitar);
        onCheck(row->GetRecord()->GetIndex(), item && item->IsChecked());
    });
    // The list is read-only: nothing to paste or cut.
    onUpdate(fw::ID_EDIT_PASTE, [](fw::CmdUI& ui) { ui.Enable(false); });
    onUpdate(fw::ID_EDIT_CUT, [](fw::CmdUI& ui) { ui.Enable(false); });
}

CVantroView::~CVantroView()
{
    // The layout of the list is kept for the record; nothing reads it back.
    GetReportCtrl().SaveState(QStringLiteral("State"));
}

CVantroDoc* CVantroView::GetDocument() const
{
    // The cast is unchecked, so this view must be attached to a CVantroDoc. A null document stays
    // null, and the methods here test for it.
    return static_cast<CVantroDoc*>(kit::ReportView::GetDocument());
}

void CVantroView::OnInitialUpdate()
{
    kit::ReportView::OnInitialUpdate();
    // AtualizarLista returns at once while this flag is set, so it must be cleared before the
    // first fill below.
    m_bInicializando = false;
    kit::ReportControl& lista = GetReportCtrl();
    kit::ReportHeader* header = lista.GetReportHeader();
    if (auto* frame = qobject_cast<CVtqChildFrame*>(GetParentFrame())) {
        // The panes' host holds the list, so the frame did not make it its active view itself.
        if (!frame->GetActiveView())
            frame->SetActiveView(this);
        if (frame->GetListaColunas() && frame->GetListaColunas()->GetReportCtrl() != &lista)
            header->SetSubListCtrl(frame->GetListaColunas());
        if (frame->GetFiltro() && frame->GetFiltro()->GetReportCtrl() != &lista)
            header->SetFilterEditCtrl(frame->GetFiltro());
    }
    header->SetAutoColumnSizing(true);
    header->AllowColumnSort(false);

    // Columns are created only while the list has none, which also keeps a second Larguras from
    // being installed if this runs again.
    if (lista.GetColumns()->GetCount() == 0) {
        struct Def {
            const char* caption;
            int width;
            int icon;
            Qt::Alignment align;
        };
        const Def defs[NumColunas] = {
            {"Habilitar", 16, 11, Qt::AlignLeft},     {"Tipo", 16, 8, Qt::AlignLeft},
            {"Variáveis", 160, 9, Qt::AlignLeft},     {"Transf.", 40, -1, Qt::AlignHCenter},
            {"Elasticidade", 40, -1, Qt::AlignRight}, {"t Calculado", 60, -1, Qt::AlignRight},
            {"Sig.(%)", 60, -1, Qt::AlignRight},      {"Coef", 60, -1, Qt::AlignRight},
            {"Média", 60, -1, Qt::AlignRight},        {"Mínimo", 60, -1, Qt::AlignRight},
            {"Máximo", 60, -1, Qt::AlignRight},
        };
        // Measured with the header's font: a caption 70 pixels wide with a nominal width of 40
        // gets 86, while a picture column keeps its nominal width.
        const QFontMetrics metricas(lista.header()->font());
        int larguras[NumColunas];
        for (int c = 0; c < NumColunas; ++c) {
            const QString caption = QString::fromUtf8(defs[c].caption);
            // A caption without a picture keeps room for its text.
            const int largura = defs[c].icon >= 0 ? defs[c].width
                                                  : std::max(defs[c].width, metricas.horizontalAdvance(caption) + 16);
            auto* col = new kit::ReportColumn(c, caption, largura, true, defs[c].icon);
            lista.AddColumn(col)->SetAlignment(defs[c].align | Qt::AlignVCenter);
            // The nominal width is kept as the lower bound for later sizing, without the caption's
            // room, which AjustarLarguras measures afresh.
            larguras[c] = defs[c].width;
        }
        // No pointer is kept: the list owns the object, and AtualizarLista finds it among the
        // list's children.
        new Larguras(lista, larguras);
    }
    // The first fill needs the columns and the Larguras object in place, since it ends by sizing
    // the columns.
    AtualizarLista(1);

    if (CVantroDoc* doc = GetDocument()) {
        const CModeloPagina& p = doc->m_Modelo.Pagina;
        kit::ReportPrintOptions* opcoes = GetPrintOptions();
        opcoes->GetPageFooter()->m_strFormatString = QString::fromStdWString(p.Rodape);
        opcoes->GetPageHeader()->m_strFormatString = QString::fromStdWString(p.Cabecalho);
        opcoes->SetMargins(p.m_Esq * 100, p.m_Sup * 100, p.m_Dir * 100, p.m_Inf * 100);
    }
}

void CVantroView::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    // Hint 0 is dropped here, and AtualizarLista ignores whatever is not 1, 2 or 3.
    if (hint != 0)
        AtualizarLista(hint);
}

void CVantroView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    kit::ReportView::OnActivateView(activate, activated, deactivated);
    CVantroDoc* doc = GetDocument();
    if (activate && doc && doc != g_pActiveModelDoc) {
        // Set before the messages are posted, so their handlers already find the new document.
        // Activating the same document again posts nothing.
        g_pActiveModelDoc = doc;
        modeldoc::postarJanelaPrincipal(34102);
        modeldoc::postarJanelaPrincipal(34101);
        modeldoc::postarJanelaPrincipal(34100);
    }
}

// Builds the row of variable v, an index over all variables. Name, icon and check state are always
// filled; the figures need an enabled variable and a calculated model, and otherwise stay blank.
CVantroView::Linha CVantroView::MontarLinha(const CModelo& m, CDadosModelo& d, int v)
{
    Linha linha;
    const CModeloVariaveis& vars = m.Variaveis;
    const CModeloResultados& r = m.Resultados;
    linha.habilitada = v < vars.Habilitada.size() && vars.Habilitada[v] != 0;
    // Classes count from 1 and icons from 0; a variable without a class counts as class 1 and gets
    // icon 0.
    linha.icone = (v < vars.Classificacao.size() ? vars.Classificacao[v] : 1) - 1;
    linha.textos[0] = v < int(vars.Nome.size()) ? QString::fromStdWString(vars.Nome[size_t(v)]) : QString();
    const bool dependente = linha.habilitada && r.VarDep >= 0 && r.VarDep < r.Nv && r.VarDep == v;
    // AtualizarLista empties Maximo before its loop, so the statistics are computed by the first
    // row and reused by the following ones.
    if (d.Maximo.size() == 0)
        d.CalcularEstatisticasVariaveis();
    if (!linha.habilitada || r.Calculado <= 0)
        return linha;

    // Two positions are in play: s, among the enabled variables, indexes the statistics and
    // transformations, while k, among the independent ones, indexes the regression's t, stdt, b
    // and crescEst.
    const int s = m.VarToEnabledIndex(v);
    const int sel = r.NeSelec;
    if (s < 0)
        return linha;
    QString& transf = linha.textos[1];
    QString& elasticidade = linha.textos[2];
    QString& t = linha.textos[3];
    QString& sig = linha.textos[4];
    QString& coef = linha.textos[5];
    if (s < d.Media.size() && s < d.Minimo.size() && s < d.Maximo.size()) {
        FormatDouble(linha.textos[6], d.Media[s], 2, fw::Digits::Significant);
        FormatDouble(linha.textos[7], d.Minimo[s], 2, fw::Digits::Significant);
        FormatDouble(linha.textos[8], d.Maximo[s], 2, fw::Digits::Significant);
    }
    // The dependent's row shows the intercept's figures.
    const int k = dependente ? r.NvConsid - 1 : m.VarToIndependentIndex(v);
    if (dentro(r.t, k, sel))
        FormatDouble(t, r.t(k, sel), 2, fw::Digits::Significant);
    if (dentro(r.stdt, k, sel)) {
        // stdt is a percentage of confidence, so 97.5 gives a significance of 2.5. The number is
        // kept beside its text because the record also takes it.
        linha.significancia = 100.0 - r.stdt(k, sel);
        FormatDoublePercent(sig, linha.significancia, 2, 1);
    }
    // NaN stands for a deviation that the selected fit does not have, which avoids reading outside
    // the matrix.
    const double dp = sel >= 0 && sel < r.DesvioPadraoReg.rows() && r.DesvioPadraoReg.cols() > 0
                          ? r.DesvioPadraoReg(sel, 0)
                          : std::nan("");
    linha.motivo = QString::fromUtf8(TextoIndefinicao(IndefinicaoVariancia(r.NdConsid, r.NvConsid - 1, dp)));
    // A reason means that t and significance are undefined: their texts are blanked after being
    // formatted, and the reason becomes the tooltip of both cells.
    if (!linha.motivo.isEmpty()) {
        t.clear();
        sig.clear();
    }
    if (dentro(r.b, k, sel))
        FormatDouble(coef, r.b(k, sel), 6, fw::Digits::Significant);
    // Left blank for the dependent, whose row k belongs to the intercept. The stored value is a
    // fraction: 0.035 is formatted as 3.5 percent.
    if (!dependente && dentro(r.crescEst, k, sel))
        FormatDoublePercent(elasticidade, 100.0 * r.crescEst(k, sel), 2, 1);
    if (s < r.Transformacoes.rows() && sel >= 0 && sel < r.Transformacoes.cols()) {
        // Without a stored exponent 1.0 is used, which matters only for codes of zero or below.
        const double expoente = dentro(r.grau, s, sel) ? r.grau(s, sel) : 1.0;
        transf = LegendaTransformacao(r.Transformacoes(s, sel), expoente, dependente);
    }
    return linha;
}

void CVantroView::AtualizarLista(qint64 hint)
{
    if (m_bInicializando)
        return;
    CVantroDoc* doc = GetDocument();
    if (!doc || (hint != 1 && hint != 2 && hint != 3))
        return;
    CModelo& m = doc->m_Modelo;
    doc->m_Dados.Modelo = &m;
    // The statistics follow the enabled variables in their order now: computed again below.
    doc->m_Dados.Maximo.resize(0);
    kit::ReportControl& lista = GetReportCtrl();
    if (hint == 1) {
        lista.GetRecords()->RemoveAll();
        // Non-numeric variables get no record. If variable 0 is text and 1 and 2 are numeric,
        // record 0 is variable 1; the refresh below and onCheck rely on this same order.
        for (int v = 0; v < m.Resultados.Nv; ++v) {
            if (!m.IsNumeric(v))
                continue;
            const Linha l = MontarLinha(m, doc->m_Dados, v);
            const QString* t = l.textos;
            auto* registro = new CMessageRecord(l.habilitada, l.icone, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                                                t[8], l.significancia);
            for (int c : {ColT, ColSig})
                registro->GetItem(c)->SetTooltip(l.motivo);
            lista.AddRecord(registro);
        }
        lista.Populate();
    } else {
        kit::ReportRecords* registros = lista.GetRecords();
        int n = 0;
        for (int v = 0; v < m.Resultados.Nv; ++v) {
            if (!m.IsNumeric(v))
                continue;
            // n advances only for numeric variables, keeping record and variable in step. Running
            // out of records ends the refresh, as hints 2 and 3 add no rows.
            kit::ReportRecord* registro = registros->GetAt(n++);
            if (!registro)
                break;
            const Linha l = MontarLinha(m, doc->m_Dados, v);
            if (kit::ReportRecordItem* check = registro->GetItem(ColHabilitar))
                check->SetChecked(l.habilitada);
            if (kit::ReportRecordItem* icone = registro->GetItem(ColTipo))
                icone->SetIconIndex(l.icone);
            // textos starts at the variables column, so that column takes textos[0] and the next
            // one textos[1].
            for (int c = ColVariaveis; c < NumColunas; ++c)
                if (auto* item = dynamic_cast<kit::ReportRecordItemText*>(registro->GetItem(c)))
                    item->SetValue(l.textos[c - ColVariaveis]);
            CMessageRecord::AplicarSignificancia(registro->GetItem(ColSig), l.significancia);
            for (int c : {ColT, ColSig})
                if (kit::ReportRecordItem* item = registro->GetItem(c))
                    item->SetTooltip(l.motivo);
        }
    }
    lista.RedrawControl();
    // Larguras declares no Q_OBJECT, so qobject_cast could not find it and dynamic_cast is used.
    for (QObject* o : lista.children())
        if (auto* larguras = dynamic_cast<Larguras*>(o))
            larguras->Ajustar();
}

// linha is a record position, translated to a variable index before the model is touched. The list
// has already changed the box when this runs, so each refusal must put it back.
void CVantroView::onCheck(int linha, bool marcada)
{
    CVantroDoc* doc = GetDocument();
    if (!doc)
        return;
    CModelo& m = doc->m_Modelo;
    const int v = m.NumericToVarIndex(linha);
    if (v < 0)
        return;
    auto desfazer = [this, linha, marcada] {
        if (kit::ReportRecord* r = GetReportCtrl().GetRecords()->GetAt(linha))
            if (kit::ReportRecordItem* item = r->GetItem(ColHabilitar))
                item->SetChecked(!marcada);
    };
    // While a calculation runs on a worker thread the model is the worker's: the box goes back.
    if (fw::Application* app = fw::Application::instance(); app && app->isBusy()) {
        desfazer();
        return;
    }
    if (doc->Bloqueado()) {
        // A locked model keeps its variables: the box goes back.
        desfazer();
        doc->GuardaBloqueio();
        return;
    }
    m.Variaveis.Habilitada[v] = marcada ? 1 : 0;
    CModeloResultados& r = m.Resultados;
    // Results fitted with the former set of variables no longer apply. Clearing Calculado also
    // makes MontarLinha leave the figures blank until the next calculation.
    r.Calculado = 0;
    m.RNA.RNACalculada = 0;
    m.DEA.DEACalculado = 0;
    int habilitadas = 0;
    for (int i = 0; i < r.Nv; ++i)
        if (m.IsEnabled(i))
            ++habilitadas;
    // Recounted from scratch rather than adjusted by one, so it always matches the enabled flags.
    r.NvConsid = habilitadas;
    doc->ModeloAlterado();
    // Sent last, once flags and counts agree, because the views read the model on this hint. Hint
    // 2 refreshes the rows in place, so the records survive the click being handled.
    doc->UpdateAllViews(nullptr, 2);
}
