// The model's windows in the whole program, as a user meets them: the captions of every list and
// grid the program shows, the search options across every command that rebuilds the variables,
// the page of the method whose ribbon group gave a command, the window that takes over when a
// report opened from a model closes, and what is drawn while "Operar Variáveis" asks.

#include "ProgramFixture.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/ProgressDialog.h"
#include "model/analysis/CalcularDEA.h"
#include "model/analysis/Formatos.h"
#include "model/doc/GridCtrlEx.h"
#include "model/analysis/FitRLDlg.h"
#include "model/analysis/Resultados.h"
#include "model/data/OperarVarDlg.h"
#include "model/data/PropModelSheet.h"
#include "model/data/PropNomeVariaveis.h"
#include "model/doc/VantroView.h"
#include "model/reports/TerDoc.h"
#include "support/PaintedCaptions.h"
#include "support/Screenshot.h"
#include "widgets/MarkupLabel.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/RibbonBar.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"
#include "widgets/ReportColumn.h"
#include "widgets/SheetTabs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <condition_variable>
#include <mutex>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTimer>

#include <iostream>

namespace {

class ModelWindowsTest : public programtest::ProgramFixture {
protected:

    // "Calcular" with the options `choose` sets in the dialog (none: as they are), accepted.
    void search(const std::function<void(CFitRLDlg*)>& choose = {})
    {
        const auto previous = onDialog;
        onDialog = [&](QDialog* d) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(d)) {
                if (choose)
                    choose(fit);
                fit->OnOK();
                EXPECT_FALSE(fit->isVisible()) << fit->Aviso()->GetMarkupText().toStdString();
            } else if (previous) {
                previous(d);
            }
        };
        click(34209);
        onDialog = previous;
    }

    fw::Document* activeDocument() const
    {
        fw::ChildFrame* f = frame()->MDIGetActive();
        return f ? f->GetActiveDocument() : nullptr;
    }

    bool enabled(int id)
    {
        app->updateCommandUI();
        return app->action(id)->isEnabled();
    }

    kit::RibbonBar* ribbon() const { return frame()->GetRibbonBar(); }

    // Narrows every column of every header the window shows below its caption, on every tab of
    // the window; the faults of what the headers then paint.
    QStringList captionFaults(QWidget* window, const QString& name)
    {
        QStringList faults;
        const auto look = [&](const QString& shown) {
            for (QHeaderView* h : window->findChildren<QHeaderView*>()) {
                if (!h->isVisible() || h->orientation() != Qt::Horizontal || !h->model())
                    continue;
                QFont bold = h->font();
                bold.setBold(true);
                const QFontMetrics metrics(bold);
                for (int s = 0; s < h->count(); ++s) {
                    const QString caption = h->model()->headerData(s, Qt::Horizontal).toString();
                    if (caption.isEmpty() || h->isSectionHidden(s))
                        continue;
                    // Room for two thirds of the caption, and at least for its first letter
                    // and "…": a column too narrow even for "…" rightly shows no text.
                    const int text = metrics.horizontalAdvance(caption);
                    const int room = std::max(text * 2 / 3, metrics.horizontalAdvance(caption.left(1) + QChar(0x2026)));
                    const int margins = std::max(0, h->sectionSizeHint(s) - text);
                    h->resizeSection(s, std::max(h->minimumSectionSize(), margins + room));
                }
                QApplication::processEvents();
                ++headers;
                for (const quoraltest::PaintedCaption& c : quoraltest::paintedCaptions(h)) {
                    ++captions;
                    if (c.painted != c.caption)
                        ++cut;
                    if (const QString f = quoraltest::captionFault(c); !f.isEmpty())
                        faults << shown + QStringLiteral(": ") + f;
                }
            }
            quoraltest::screenshot(window, QStringLiteral("legendas-") + QString(shown).replace(QLatin1Char('/'), QLatin1Char('-')));
        };
        const QList<kit::SheetTabs*> tabs = window->findChildren<kit::SheetTabs*>();
        if (tabs.isEmpty())
            look(name);
        for (kit::SheetTabs* t : tabs)
            for (int i = 0; i < t->GetItemCount(); ++i) {
                t->SetCurSel(i);
                settle();
                look(name + QLatin1Char('-') + t->GetItemText(i));
            }
        return faults;
    }

    // Clicks a ribbon button of a group, as the user does.
    void clickInGroup(int tab, int group, int id)
    {
        app->updateCommandUI();
        auto* button = qobject_cast<QAbstractButton*>(ribbon()->tab(tab)->group(group)->control(id));
        ASSERT_NE(button, nullptr) << group << " " << id;
        ASSERT_TRUE(button->isEnabled()) << group << " " << id;
        button->click();
        settle();
    }

    int headers = 0;
    int captions = 0;
    int cut = 0;

    // What the list paints that is not its text whole inside its cell, nor a caption whole inside
    // its column (columns whose width holds only their caption's picture aside); each column is
    // scrolled into view in turn.
    QStringList cutFigures(kit::ReportControl& list)
    {
        QStringList faults;
        QAbstractItemModel* m = list.model();
        QHeaderView* h = list.header();
        for (int c = 0; c < m->columnCount(); ++c) {
            const kit::ReportColumn* col = list.GetColumns()->GetAt(c);
            if (h->isSectionHidden(c) || m->rowCount() == 0)
                continue;
            list.scrollTo(m->index(0, c));
            settle();
            quoraltest::TextRecorder recorder(list.viewport()->size());
            list.viewport()->render(&recorder);
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->index(r, c).data().toString();
                const QRect cell = list.visualRect(m->index(r, c));
                if (text.isEmpty() || !cell.isValid())
                    continue;
                QString painted;
                QRectF box;
                for (const quoraltest::DrawnText& t : recorder.texts())
                    if (cell.contains(t.box.center().toPoint())) {
                        painted += t.text;
                        box = box.isNull() ? t.box : box.united(t.box);
                    }
                if (painted != text || box.left() < cell.left() - 0.5 || box.right() > cell.right() + 1.5)
                    faults << QStringLiteral("\"%1\", row %2: \"%3\" painted as \"%4\" in %5 px")
                                  .arg(col->GetCaption())
                                  .arg(r)
                                  .arg(text, painted)
                                  .arg(cell.width());
            }
            if (c == CVantroView::ColHabilitar || c == CVantroView::ColTipo)
                continue;
            QString painted = QStringLiteral("nothing");
            for (const quoraltest::PaintedCaption& p : quoraltest::paintedCaptions(h))
                if (p.section == c)
                    painted = quoraltest::captionFault(p).isEmpty() ? p.painted : quoraltest::captionFault(p);
            if (painted != col->GetCaption())
                faults << QStringLiteral("caption \"%1\" painted as %2").arg(col->GetCaption(), painted);
        }
        return faults;
    }
};

} // namespace

// Every list and grid window of the program, and of the model's dialogs: each column narrowed
// below its caption shows the caption's beginning and "…", inside the column.
TEST_F(ModelWindowsTest, EveryListAndGridShowsTheBeginningOfANarrowCaption)
{
    QStringList faults;
    // The database window: the record list; then the record grid of its table.
    for (fw::ChildFrame* f : frame()->findChildren<fw::ChildFrame*>())
        faults << captionFaults(f, QStringLiteral("banco"));

    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    faults << captionFaults(frame()->MDIGetActive(), QStringLiteral("modelo"));
    for (int id : {34092, 34093, 34046, 34211, 34210, 34213, 34204, 34214, 34090, 34219}) {
        click(id);
        fw::ChildFrame* f = frame()->MDIGetActive();
        ASSERT_NE(f, nullptr) << id;
        f->resize(1100, 600);
        settle();
        faults << captionFaults(f, QString::number(id));
    }
    // The dialogs with lists and grids: found models, analysis of variance, outliers, DEA, and
    // the property sheet's pages.
    onDialog = [&](QDialog* d) {
        if (auto* sheet = qobject_cast<CPropModelSheet*>(d)) {
            for (int page = 0; page < 4; ++page)
                if (sheet->SetActivePage(page))
                    faults << captionFaults(d, QStringLiteral("propriedades%1").arg(page));
            return;
        }
        faults << captionFaults(d, d->windowTitle());
    };
    for (int id : {34221, 34212, 34205, 34115})
        click(id);
    doc->OnCloseDocument();
    settle();
    // The regression options' variables and the found models of a search of the sales.
    CVantroDoc* searched = openSearchable();
    ASSERT_NE(searched, nullptr);
    bool foundModels = false;
    onDialog = [&](QDialog* d) {
        foundModels = foundModels || qobject_cast<CResultados*>(d);
        faults << captionFaults(d, d->windowTitle());
    };
    search([&](CFitRLDlg* fit) { faults << captionFaults(fit, fit->windowTitle()); });
    EXPECT_TRUE(foundModels);
    onDialog = nullptr;
    std::cout << "[ captions ] " << headers << " headers, " << captions << " captions, " << cut << " cut" << std::endl;
    EXPECT_GE(headers, 15);
    EXPECT_GT(cut, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The search options the user chose in "Calcular" stay through every command that rebuilds the
// variables: the next "Calcular" shows, and searches, the same set of models.
TEST_F(ModelWindowsTest, SearchOptionsSurviveEveryCommandThatRebuildsTheVariables)
{
    struct Route {
        const char* name;
        int command;
        std::function<void(QDialog*)> act;
    };
    const auto newVariable = [](QDialog* d) {
        if (auto* sheet = qobject_cast<CPropModelSheet*>(d)) {
            ASSERT_TRUE(sheet->SetActivePage(1));
            sheet->GetPaginaNomes()->IncluirNumerica();
            sheet->OnOK();
        }
    };
    const Route routes[] = {
        {"Operar Variáveis", 34042,
         [](QDialog* d) {
             if (auto* o = qobject_cast<COperarVarDlg*>(d)) {
                 o->item<QLineEdit>(COperarVarDlg::IDC_EXPRESSAO)->setText(QStringLiteral("Dobro = x1 * 2"));
                 o->OnOK();
             }
         }},
        {"Propriedades", 34115, newVariable},
        {"Incluir Variáveis", 34041, newVariable},
        {"Propriedades sem mudar as variáveis", 34115,
         [](QDialog* d) {
             if (auto* sheet = qobject_cast<CPropModelSheet*>(d))
                 sheet->OnOK();
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // The model as the program makes it: "1/x, Ln(x)" and 500 models.
        CVantroDoc* doc = openSearchable([](CModelo& m, CDadosModelo&) { m.OpcoesRL = COpcoesCalculoRL(), m.OpcoesRL.neModelos = 500; });
        ASSERT_NE(doc, nullptr);
        // All seven transformations and 100 models, chosen in "Calcular".
        QString transformations, models;
        search([&](CFitRLDlg* fit) {
            auto* list = static_cast<kit::PropertyGridItemCheckList*>(fit->Propriedades()->FindItem(QStringLiteral("Transformações")));
            for (int c = 0; c < 6; ++c)
                list->SetCheck(c, true);
            fit->Propriedades()->FindItem(QStringLiteral("Número de modelos"))->SetValue(QStringLiteral("100"));
            transformations = list->GetValue();
            models = fit->Propriedades()->FindItem(QStringLiteral("Número de modelos"))->GetValue();
        });
        ASSERT_EQ(doc->m_Modelo.OpcoesRL.neModelos, 100);
        boxes.clear();
        boxes.answer(fw::IDYES);
        onDialog = route.act;
        click(route.command);
        EXPECT_EQ(doc->m_Modelo.OpcoesRL.neModelos, 100);
        for (int k = 0; k < 8; ++k)
            EXPECT_TRUE(doc->m_Modelo.OpcoesRL.Transformacoes[k]) << k;
        // What the next "Calcular" shows.
        QString shownTransformations, shownModels;
        onDialog = [&](QDialog* d) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(d)) {
                shownTransformations = fit->Propriedades()->FindItem(QStringLiteral("Transformações"))->GetValue();
                shownModels = fit->Propriedades()->FindItem(QStringLiteral("Número de modelos"))->GetValue();
            }
        };
        click(34209);
        EXPECT_EQ(shownTransformations, transformations);
        EXPECT_EQ(shownModels, models);
        onDialog = nullptr;
        doc->OnCloseDocument();
        settle();
    }
}

// "Resíduos" of the DEA group opens or raises the residual window on the DEA residuals, also
// when the DEA ran after the window opened; the regression group's shows the regression's.
TEST_F(ModelWindowsTest, ResiduosOfAMethodsGroupShowsThatMethodsResiduals)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    const auto shownTab = [&] {
        fw::ChildFrame* f = doc->m_pFrameResiduos;
        kit::SheetTabs* tabs = f ? f->findChild<kit::SheetTabs*>() : nullptr;
        return tabs ? tabs->GetItemText(tabs->GetCurSel()) : QString();
    };
    clickInGroup(408, 418, 34210);
    EXPECT_EQ(shownTab(), QStringLiteral("Resíduos Regressão"));
    // The DEA runs now: its group's button makes the DEA tab in the open window and shows it.
    onDialog = [](QDialog* d) {
        if (auto* dea = qobject_cast<CCalcularDEA*>(d))
            dea->OnOK();
    };
    clickInGroup(408, 438, 34205);
    onDialog = nullptr;
    ASSERT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    // The closing message points to the tab: the open window has it at once, and keeps showing
    // the page it showed.
    {
        kit::SheetTabs* tabs = doc->m_pFrameResiduos->findChild<kit::SheetTabs*>();
        ASSERT_NE(tabs, nullptr);
        QStringList texts;
        for (int i = 0; i < tabs->GetItemCount(); ++i)
            texts << tabs->GetItemText(i);
        EXPECT_TRUE(texts.contains(QStringLiteral("Resíduos DEA"))) << texts.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(shownTab(), QStringLiteral("Resíduos Regressão"));
    }
    clickInGroup(408, 438, 34210);
    EXPECT_EQ(shownTab(), QStringLiteral("Resíduos DEA"));
    EXPECT_EQ(frame()->MDIGetActive(), doc->m_pFrameResiduos);
    clickInGroup(408, 418, 34210);
    EXPECT_EQ(shownTab(), QStringLiteral("Resíduos Regressão"));
    // A window opened from the DEA group opens on the DEA residuals.
    doc->m_pFrameResiduos->Close();
    settle();
    clickInGroup(408, 438, 34210);
    EXPECT_EQ(shownTab(), QStringLiteral("Resíduos DEA"));
    quoraltest::screenshot(frame(), QStringLiteral("program_residuos_dea"), QSize(1366, 768));
    // From the projection window the group opened: the projection forwards the command to the
    // model's window, which still knows the group.
    doc->m_pFrameResiduos->Close();
    settle();
    clickInGroup(408, 438, 34211);
    ASSERT_NE(doc->m_pFrameProjecao, nullptr);
    ASSERT_EQ(frame()->MDIGetActive(), doc->m_pFrameProjecao);
    clickInGroup(408, 438, 34210);
    EXPECT_EQ(shownTab(), QStringLiteral("Resíduos DEA"));
    EXPECT_NE(doc->m_pFrameProjecao, nullptr);
}

// "Calcular" of the DEA on a model whose dependent is its first variable and whose rooms are all
// alike: every correlation sits under the names of its own two variables, and the constant's row
// and column are blank with the reason below the grid.
TEST_F(ModelWindowsTest, DeaCorrelationsStandUnderTheirOwnNames)
{
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    modeltest::Forma forma;
    forma.texto = false;
    forma.dependente = 0;  // "Área", before the rooms and the price
    modeltest::montarModelo(m, d, forma);
    m.Variaveis.Classificacao << 7, 2, 1;
    for (auto& l : d.Linhas)
        l->Valores[1] = 3;
    CVantroDoc* doc = openSaved(d);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_Modelo.Resultados.VarDep, 0);

    // r of two variables by their names, from the sample as written.
    const auto r = [&](const QString& a, const QString& b) {
        const auto coluna = [&](const QString& nome) {
            const int v = int(std::find(m.Variaveis.Nome.begin(), m.Variaveis.Nome.end(), nome.toStdWString()) - m.Variaveis.Nome.begin());
            Eigen::VectorXd x(Eigen::Index(d.Linhas.size()));
            for (size_t i = 0; i < d.Linhas.size(); ++i)
                x[Eigen::Index(i)] = d.Linhas[i]->Valores[v];
            return Eigen::VectorXd(x.array() - x.mean());
        };
        const Eigen::VectorXd x = coluna(a), y = coluna(b);
        return x.dot(y) / std::sqrt(x.squaredNorm() * y.squaredNorm());
    };
    int shown = 0;
    onDialog = [&](QDialog* dialog) {
        auto* dea = qobject_cast<CCalcularDEA*>(dialog);
        ASSERT_NE(dea, nullptr);
        ++shown;
        CGridCtrlEx* grid = dea->Grade();
        ASSERT_EQ(grid->GetRowCount(), 4);
        quoraltest::screenshot(dea, QStringLiteral("calcular_dea_constante"));
        for (int g = 1; g <= 3; ++g)
            for (int c = 2; c <= 4; ++c) {
                const QString row = grid->GetItemText(g, 1), column = grid->GetItemText(0, c);
                EXPECT_EQ(grid->GetItemText(c - 1, 1), column) << "the same list names rows and columns";
                const bool constant = row == QStringLiteral("Quartos") || column == QStringLiteral("Quartos");
                const QString expected = constant ? QString() : analysis::Formatar("%2.4f", row == column ? 1.0 : r(row, column));
                EXPECT_EQ(grid->GetItemText(g, c), expected) << row.toStdString() << " x " << column.toStdString();
            }
        EXPECT_FALSE(dea->Nota()->isHidden());
        EXPECT_EQ(dea->Nota()->text(), QStringLiteral("Em branco: a variável Quartos é constante e não tem correlação definida."));
        dea->reject();
    };
    clickInGroup(408, 438, 34205);
    onDialog = nullptr;
    EXPECT_EQ(shown, 1);
}

// The model's list in its window on a 1024 x 768 screen shows every figure and caption whole, at
// the program's font and at a larger one: a coefficient in thousands, one of a regressor in large
// units and one in exponent notation widen their column, the others give way, and where the texts
// cannot all fit the list scrolls sideways.
TEST_F(ModelWindowsTest, TheModelListShowsEveryFigureAndCaptionWhole)
{
    frame()->resize(1024, 768);
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    CVantroView* view = doc->findView<CVantroView>();
    ASSERT_NE(view, nullptr);
    CModeloResultados& r = doc->m_Modelo.Resultados;
    r.b.col(0).head(3) << -1234.5678, -2.95e-8, 5.096e-14;
    r.t.col(0).head(3) << -123456.75, 1.5, 3.0;
    doc->UpdateAllViews(nullptr, 2);
    settle();
    kit::ReportControl& list = view->GetReportCtrl();
    const auto coef = [&](int row) { return list.model()->index(row, CVantroView::ColCoef).data().toString(); };
    ASSERT_EQ(coef(0), QStringLiteral("-1.234,567800"));
    ASSERT_EQ(coef(1), QStringLiteral("-0,0000000295"));
    ASSERT_EQ(coef(3), QStringLiteral("5,096E-14"));
    for (const double factor : {1.0, 1.5}) {
        SCOPED_TRACE(factor);
        if (factor != 1.0) {
            QFont larger = view->font();
            if (larger.pointSizeF() > 0)
                larger.setPointSizeF(larger.pointSizeF() * factor);
            else
                larger.setPixelSize(int(larger.pixelSize() * factor));
            // The list and its header keep fonts of their own.
            for (QWidget* w : {static_cast<QWidget*>(view), static_cast<QWidget*>(&list), static_cast<QWidget*>(list.header())})
                w->setFont(larger);
        }
        settle();
        const QStringList faults = cutFigures(list);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        list.scrollTo(list.model()->index(0, 0));
        quoraltest::screenshot(frame(), QStringLiteral("model-list-whole-%1").arg(factor * 100));
    }
}

// A report opened from a model gives the focus back to the model's window when it closes, so
// the model's commands stay enabled.
TEST_F(ModelWindowsTest, ClosingAReportOpenedFromAModelReturnsToTheModel)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    fw::ChildFrame* model = frame()->MDIGetActive();
    ASSERT_EQ(activeDocument(), doc);
    click(34215);
    auto* report = qobject_cast<CTerDoc*>(activeDocument());
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(enabled(34209));
    frame()->MDIGetActive()->Close();
    settle();
    EXPECT_EQ(frame()->MDIGetActive(), model);
    EXPECT_EQ(activeDocument(), doc);
    EXPECT_TRUE(enabled(34209));
}

// While "Operar Variáveis" asks its questions, the editor window it closed is nowhere to be
// seen: no window but the main one and the dialog is drawn.
TEST_F(ModelWindowsTest, OperarVariaveisDrawsNothingOfTheWindowItClosed)
{
    for (const bool projection : {false, true}) {
        SCOPED_TRACE(projection ? "projection" : "filter");
        const int editor = projection ? 34211 : 34093;
        CVantroDoc* doc = projection ? openCalculated() : openSales();
        ASSERT_NE(doc, nullptr);
        click(editor);
        ASSERT_NE(frame()->MDIGetActive(), nullptr);
        QStringList strays;
        onDialog = [&](QDialog* d) {
            if (!qobject_cast<COperarVarDlg*>(d))
                return;
            settle();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != frame() && w != d && !(w->windowFlags() & Qt::ToolTip) &&
                    w->windowType() != Qt::Popup)
                    strays << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
            quoraltest::screenshot(frame(), QStringLiteral("program_operar_variaveis_%1").arg(editor), QSize(1366, 768));
        };
        click(34042);
        EXPECT_TRUE(strays.isEmpty()) << strays.join(QLatin1Char('\n')).toStdString();
        onDialog = nullptr;
        doc->OnCloseDocument();
        settle();
    }
}

// Ticking a variable of a calculated model closes its projection window, whose two panes each ask
// for the close: the model's save question is asked once, answered "Não" in the real box, and the
// program lives on with the model's window. The boxes are real: each is answered from its own
// loop, after the calls posted before it have run there, as a user's click comes.
TEST_F(ModelWindowsTest, TickingAVariableAsksOnceToSaveAndClosesTheProjection)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    click(34211);
    QPointer<fw::ChildFrame> projection = doc->m_pFrameProjecao;
    ASSERT_NE(projection, nullptr);
    auto* list = doc->findView<CVantroView>();
    ASSERT_NE(list, nullptr);
    list->GetParentFrame()->ActivateFrame();
    settle();

    // Real boxes, left up until the user answers the one in front, at the next pass of the loop
    // that waits on it: what the program posted meanwhile (a second close, a window's deletion)
    // runs first, as it does before a user's click.
    boxes.showBoxes();
    const fw::ModalDialogHook leftUp([](QDialog*) {});
    QStringList asked;
    int standing = 0;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* front = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!front)
            return;
        asked << front->text();
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += qobject_cast<QMessageBox*>(w) && w->isVisible();
        standing = std::max(standing, shown);
        for (QAbstractButton* b : front->buttons())
            if (b->text() == QStringLiteral("Não"))
                b->click();
    });
    user.start();

    // The user clicks the box of the second variable.
    clickEnabledBox(list, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();

    EXPECT_EQ(doc->m_Modelo.Variaveis.Habilitada[1], 0);
    EXPECT_EQ(asked.join(u'|').toStdString(), "Salvar alterações em vendas.vtq?");
    EXPECT_EQ(standing, 1);
    EXPECT_FALSE(projection);
    ASSERT_EQ(frame()->MDIGetActive(), list->GetParentFrame());
    EXPECT_TRUE(doc->IsModified());
}

// Counts the mouse events Qt makes the second half of a double-click, and the paints of the
// progress window, as the application delivers them.
class DoubleClickWatch : public QObject {
public:
    DoubleClickWatch() { qApp->installEventFilter(this); }
    ~DoubleClickWatch() override { qApp->removeEventFilter(this); }
    int doubleClicks = 0;
    int progressPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType())
            ++doubleClicks;
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            qobject_cast<fw::ProgressDialog*>(static_cast<QWidget*>(watched)->window()))
            ++progressPaints;
        return false;
    }
};

// A double-click on "Calcular" of "Regressão Linear": its first click closes the dialog and starts
// the search, its second lands where the dialog was, on the main window or on the progress window
// shown there. The progress window stays above the main window (a window manager raises the window
// clicked), is painted, a second half on its "Cancelar" stops nothing, and
// the search runs to its end.
TEST_F(ModelWindowsTest, ADoubleClickOnCalcularRunsOneSearchUnderItsWindow)
{
    int models = -1; // found by the first search, which nothing can stop
    for (const bool onTheProgressWindow : {false, true}) {
        SCOPED_TRACE(onTheProgressWindow ? "second click on the progress window" : "second click on the main window");
        CVantroDoc* doc = openSearchable();
        ASSERT_NE(doc, nullptr);
        DoubleClickWatch watch;
        QPoint where; // the global point of both clicks
        onDialog = [&](QDialog* d) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(d)) {
                auto* calcular = fit->findChild<QPushButton*>(QString::number(fw::IDOK));
                ASSERT_NE(calcular, nullptr);
                where = calcular->mapToGlobal(calcular->rect().center());
                QWindow* w = fit->windowHandle();
                QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(where));
                QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(where));
            }
        };
        // The search's first step waits until the second click has come and the progress window
        // has been painted, as a user's does.
        std::mutex mutex;
        std::condition_variable done;
        bool go = false;
        const fw::ProgressHook hook([&](int) {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, [&] { return go; });
        });
        bool seen = false;
        QWindow* transientParent = nullptr;
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (seen) {
                if (watch.progressPaints > 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    go = true;
                    done.notify_all();
                }
                return;
            }
            QWidget* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<fw::ProgressDialog*>(w) && w->isVisible())
                    shown = w;
            if (!shown)
                return;
            seen = true;
            transientParent = shown->windowHandle()->transientParent();
            QWindow* target = frame()->windowHandle();
            if (onTheProgressWindow) {
                // Placed with its "Cancelar" under the pointer.
                auto* cancelar = static_cast<fw::ProgressDialog*>(shown)->stopButton();
                shown->move(shown->pos() + where - cancelar->mapToGlobal(cancelar->rect().center()));
                target = shown->windowHandle();
            }
            // Right after the first, at the same point: Qt makes it the second half of a
            // double-click (the test's clock otherwise steps past the double-click's interval).
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
            QTest::mousePress(target, Qt::LeftButton, {}, target->mapFromGlobal(where));
            QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(where));
        });
        user.start();
        boxes.clear();
        click(34209);
        user.stop();
        onDialog = nullptr;
        ASSERT_TRUE(seen) << "no progress window";
        EXPECT_EQ(watch.doubleClicks, 1) << "the second click was no double-click's";
        EXPECT_EQ(transientParent, frame()->windowHandle());
        EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
        if (models < 0)
            models = doc->m_Modelo.Resultados.Ne;
        EXPECT_EQ(doc->m_Modelo.Resultados.Ne, models) << "the search ran to its end";
        for (const fw::MessageBoxCall& c : boxes.calls())
            ADD_FAILURE() << c.text.toStdString();
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        settle();
    }
}
