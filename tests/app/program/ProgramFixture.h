#pragma once
// The whole program on the offscreen platform, started as main() starts it: every module's
// windows registered, the program folder with the catalogue of standard variables the new-model wizard
// offers, the statistical tables and calculation libraries, and the real main frame at a
// laptop's screen size.

#include "../frame/ShellFixture.h"

#include "ChildFrame.h"
#include "DatabaseIds.h"
#include "ModuleWindows.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "../../model/doc/ModelDocFixture.h"
// The calculated model of the report tests; its script helpers are not used here.
#define QUORAL_REPORTS_TEST_DIR QUORAL_FIXTURES_DIR "/../model/reports"
#include "../../model/reports/ModeloTeste.h"

#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/analysis/CalcularDEA.h"
#include "model/analysis/FitRLDlg.h"
#include "widgets/MarkupLabel.h"
#include "model/doc/VantroDoc.h"
#include "model/doc/VantroView.h"
#include "framework/ChildFrame.h"
#include "widgets/SheetTabs.h"
#include "widgets/ReportControl.h"
#include "widgets/TaskPanel.h"
#include "platform/database/Connection.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyleOptionViewItem>
#include <QTest>

namespace programtest {

class ProgramFixture : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterModuleWindows();
        const QString bin = makeProgramFolder(true, true);
        // The catalogue, the statistical tables and the calculation libraries, as installed.
        for (const char* file : {"ListaVar.dat", "stdt.dat", "durbwat.dat", "libcorvalt.so", "libfronteq.so", "libvtqRNA.so"})
            QFile::copy(QStringLiteral(QUORAL_BIN_DIR "/") + QLatin1String(file), bin + QLatin1Char('/') + QLatin1String(file));
        // The tables are read from the program's folder: the test program's is elsewhere.
        DefinirPastaPrograma(bin.toStdString());
        beforeStart();
        ASSERT_TRUE(start());
        ASSERT_NE(frame(), nullptr);
        frame()->showNormal();
        frame()->resize(1366, 768);
        settle();
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        DefinirPastaPrograma({});
    }

    // What a test puts in place before the program starts (a database of its own, say).
    virtual void beforeStart() {}

    // The user's database in place before the start: the shipped one with the company registered
    // and its two professionals. Returns its path.
    QString placeUserDatabase()
    {
        const QString db = documents(QStringLiteral("Quoral/Dados/QuoralBR.db"));
        QDir().mkpath(QFileInfo(db).path());
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        sql::Connection conn;
        conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + db + QStringLiteral(";Uid=;Pwd=;"));
        conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Razao_Social, CREA) "
                                    "VALUES ('11222333000181', 'Avalia Engenharia Ltda', 'CREA-1')"));
        const qint64 empresa = conn.lastInsertId();
        for (int categoria : {1, 2})
            conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id_CNPJ, Nome, Categoria) VALUES (?, ?, ?)"),
                         {empresa, QStringLiteral("Profissional %1").arg(categoria), categoria});
        return db;
    }

    // One house in the database, with its address, event (its informant "Informante"),
    // condominium, survey and valuation report.
    static void addHouse(const QString& db)
    {
        sql::Connection conn;
        conn.Open(QStringLiteral("Dbq=") + db);
        qint64 links[5];
        for (int t = 0; t < 5; ++t) {
            const char* tables[] = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                    "TabAux_Laudo_Avaliacao"};
            conn.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(tables[t])));
            links[t] = conn.lastInsertId();
        }
        conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Nome_Informante = 'Informante' WHERE Id = ?"), {links[1]});
        conn.execute(QStringLiteral("INSERT INTO TAB_Casas (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {links[0], links[1], links[2], links[3], links[4]});
        conn.Close();
    }

    CQuoralDoc* database() const
    {
        for (fw::Document* d : app->documents())
            if (auto* doc = qobject_cast<CQuoralDoc*>(d))
                return doc;
        return nullptr;
    }

    // "Casas" chosen in the task panel, the first house selected in the list and "Editar" given:
    // its form runs (onDialog sees it).
    void editFirstHouse()
    {
        CQuoralDoc* doc = database();
        ASSERT_NE(doc, nullptr);
        CChildFrame* frame = doc->GetChildFrame();
        ASSERT_NE(frame, nullptr);
        kit::TaskPanel* panel = frame->m_wndTaskPanel;
        kit::TaskPanelGroupItem* casas = panel->FindItem(140);
        ASSERT_NE(casas, nullptr);
        panel->ensureVisible(casas);
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(casas).center());
        settle();
        ASSERT_EQ(frame->m_nTpImovel, 2);
        CRecordsReportControl& lista = doc->GetReportView()->GetRecordsCtrl();
        ASSERT_GE(lista.GetRows()->GetCount(), 1);
        lista.GetRows()->GetAt(0)->SetSelected(true);
        frame->SetActiveView(doc->GetReportView());
        click(dbid::ID_EDITAR);
    }

    // The model in `d` written as the core writes it and opened as the user opens a file.
    CVantroDoc* openSaved(CDadosModelo& d)
    {
        const QString file = path(QStringLiteral("vendas.vtq"));
        EXPECT_TRUE(d.SalvarModelo(file.toStdString(), true));
        auto* doc = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(file));
        settle();
        return doc;
    }

    // A calculated model of ten sales, opened as the user opens a file.
    CVantroDoc* openCalculated()
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        reportstest::montar(m, d);
        return openSaved(d);
    }

    // A model of twelve sales written by the core, not calculated; `adjust` changes it before it
    // is written.
    CVantroDoc* openSales(const std::function<void(CModelo&)>& adjust = {})
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        modeltest::montarModelo(m, d);
        if (adjust)
            adjust(m);
        return openSaved(d);
    }

    // The twelve sales with each price a tenth up or down, so that "Calcular" takes them: the
    // plain prices follow the area too closely for its collinearity check. `adjust` changes the
    // model and its rows before it is written.
    CVantroDoc* openSearchable(const std::function<void(CModelo&, CDadosModelo&)>& adjust = {})
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        modeltest::montarModelo(m, d);
        // The price is the last of the numeric values.
        for (size_t r = 0; r < d.Linhas.size(); ++r)
            d.Linhas[r]->Valores.tail(1) *= r % 2 ? 0.9 : 1.1;
        if (adjust)
            adjust(m, d);
        return openSaved(d);
    }

    // Area, rooms, a third variable and the price of twelve sales, written by the core and opened
    // as the user opens a file. The search may take every transformation, or only those `codigos`
    // name besides x.
    CVantroDoc* openThreeVariables(const std::function<double(int)>& terceira, const std::function<double(int)>& preco,
                                   std::initializer_list<int> codigos = {})
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        m.Inicializar(4, 4, 12, 1, 50);
        CModeloVariaveis& v = m.Variaveis;
        v.Nome = {L"Área", L"Quartos", L"Terceira", L"Preço"};
        v.Tipo << 1, 1, 1, 1;
        v.Classificacao << 1, 2, 1, 7;
        v.Decimais << 2, 0, 2, 2;
        m.Resultados.VarDep = 3;
        m.Identificacao.Nome = L"Vendas";
        m.OpcoesRL.Metodo = 1;
        m.OpcoesRL.SeleMod = true;
        for (bool& t : m.OpcoesRL.Transformacoes)
            t = codigos.size() == 0;
        m.OpcoesRL.Transformacoes[0] = m.OpcoesRL.Transformacoes[1] = true;
        for (const int c : codigos)
            m.OpcoesRL.Transformacoes[size_t(c)] = true;
        d.Modelo = &m;
        d.Inicializar(&m, true, true);
        for (int r = 0; r < 12; ++r)
            d.Linhas[size_t(r)]->Valores << modeltest::kArea[r], modeltest::kQuartos[r], terceira(r), preco(r);
        d.LinhasProjecao[0]->Valores.head(3) << 100, 3, 0;
        return openSaved(d);
    }

    // The page of that name of the residual window ("Resíduos", 34210), opened as the user opens it.
    template <class View>
    View* residualPage(CVantroDoc* doc, const QString& name)
    {
        click(34210);
        fw::ChildFrame* f = doc->m_pFrameResiduos;
        if (!f)
            return nullptr;
        auto* tabs = f->findChild<kit::SheetTabs*>();
        for (int i = 0; tabs && i < tabs->GetItemCount(); ++i)
            if (tabs->GetItemText(i) == name)
                tabs->SetCurSel(i);
        settle();
        return qobject_cast<View*>(f->GetActiveView());
    }

    // The user clicks the box "Habilitar" of the numeric variable at `row` in the model's list.
    void clickEnabledBox(CVantroView* list, int row)
    {
        kit::ReportControl& control = list->GetReportCtrl();
        const QModelIndex cell = control.model()->index(row, CVantroView::ColHabilitar);
        QStyleOptionViewItem option;
        option.initFrom(control.viewport());
        option.rect = control.visualRect(cell);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QPoint tick = control.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &control).center();
        QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, tick);
        settle();
    }

    // "Calcular" with the options as they are, accepted; the found-models window it opens closes.
    void calculate()
    {
        onDialog = [](QDialog* d) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(d)) {
                fit->OnOK();
                EXPECT_FALSE(fit->isVisible()) << fit->Aviso()->GetMarkupText().toStdString();
            }
        };
        click(34209);
        onDialog = nullptr;
    }

    // "Calcular" of the DEA with its options as they are.
    void calculateDea()
    {
        onDialog = [](QDialog* d) {
            if (auto* dea = qobject_cast<CCalcularDEA*>(d))
                dea->OnOK();
        };
        click(34205);
        onDialog = nullptr;
    }

    // Clicks the command's control: its action, as a button or menu entry triggers it.
    void click(int id)
    {
        app->updateCommandUI();
        QAction* a = app->action(id);
        EXPECT_TRUE(a->isEnabled()) << id;
        a->trigger();
        settle();
        app->updateCommandUI();
    }
};

} // namespace programtest
