// A worksheet turned into a model through the real windows: the dependent chosen in the property
// sheet is the model's, in the regression's options and as the network's target; headings that
// repeat or are empty do not become variable names.

#include "model/reports/RegisterModelReports.h"
#include "model/reports/XLSDoc.h"
#include "model/reports/XLSFrame.h"

#include "../data/FolhaTeste.h"
#include "ModelDocFixture.h"
#include "model/Estatistica.h"
#include "model/analysis/FitRLDlg.h"
#include "model/analysis/RegisterAnalysis.h"
#include "model/analysis/TreinamentoRNADlg.h"
#include "model/data/DataIds.h"
#include "model/data/PropModelSheet.h"
#include "model/data/PropNomeVariaveis.h"
#include "model/data/PropTipoVariaveis.h"
#include "model/data/XLSTipoVar.h"
#include "model/doc/GridCtrlEx.h"

#include "framework/FileDialog.h"
#include "support/RefusedProcesses.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGridItem.h"
#include "support/Prazo.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using folhateste::escolher;
using folhateste::renomear;

class WorksheetModeloTest : public modeltest::ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterModelReports();
        RegisterAnalysis();
        modeldata::RegistrarTextosDados();
        const auto make = shell::windows().Find(shell::TemplatePlanilha);
        ASSERT_TRUE(make);
        xls = app->AddDocTemplate(make());
    }

    // Writes the fixture workbook of that kind and opens it as a worksheet window, the block
    // A1:D11 selected with the names in its first row.
    CXLSDoc* abrirLivro(const char* tipo)
    {
        const QString livro = dir.filePath(QStringLiteral("%1.xlsx").arg(QLatin1String(tipo)));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QLatin1String(tipo), livro});
        p.waitForFinished(quoraltest::limiteMs(15000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        auto* doc = qobject_cast<CXLSDoc*>(xls->OpenDocumentFile(livro, false, true));
        flush();
        if (!doc)
            return nullptr;
        CXLSFrame* f = doc->m_pFrame;
        const std::pair<const char*, int> numeros[] = {
            {"Coluna inicial", 1}, {"Coluna final", 4}, {"Linha inicial", 1}, {"Linha final", 11}};
        for (const auto& [item, valor] : numeros)
            static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QString::fromUtf8(item)))->SetNumber(valor);
        static_cast<kit::PropertyGridItemBool*>(f->GetItem(QStringLiteral("Primeira linha")))->SetBool(true);
        return doc;
    }

    // The model document the save opened.
    CVantroDoc* modeloAberto() const
    {
        for (fw::Document* d : app->documents())
            if (auto* v = qobject_cast<CVantroDoc*>(d))
                return v;
        return nullptr;
    }

    fw::DocTemplate* xls = nullptr;
};

TEST_F(WorksheetModeloTest, TheDependentChosenInTheSheetIsTheModels)
{
    CXLSDoc* livro = abrirLivro("amostra");
    ASSERT_NE(livro, nullptr);
    const QString destino = dir.filePath(QStringLiteral("vendas.vtq"));
    files.answer(destino);
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
                (*t->m_pTipos)(0, 2) = 0;  // "Bairro" is a text
                (*t->m_pTipos)(1, 2) = 1;
                t->accept();
            } else if (auto* s = qobject_cast<CPropModelSheet*>(d)) {
                ASSERT_TRUE(s->GetSheet()->SetActivePage(2));
                CPropTipoVariaveis* tipos = s->GetPaginaTipos();
                kit::PropertyGridItem* preco = tipos->Propriedade(3);
                ASSERT_NE(preco, nullptr);
                EXPECT_EQ(preco->GetCaption(), QStringLiteral("Preço"));
                escolher(tipos->GetLista(), preco, QStringLiteral("Dependente"));
                quoraltest::screenshot(s, QStringLiteral("planilha_modelo_dependente"));
                s->button(fw::IDOK)->click();
            } else {
                ADD_FAILURE() << "unexpected dialog " << d->windowTitle().toStdString();
                d->reject();
            }
        });
        ASSERT_TRUE(livro->DoFileSave());
        flush();
    }
    EXPECT_TRUE(boxes.calls().empty());
    CVantroDoc* doc = modeloAberto();
    ASSERT_NE(doc, nullptr);
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.Resultados.VarDep, 3);
    EXPECT_EQ(m.Variaveis.Classificacao[3], 7);
    EXPECT_EQ(m.Resultados.NvConsid, 3);
    {
        CModelo lido;
        CDadosModelo dados(g_pXlsEngine.get());
        dados.Modelo = &lido;
        ASSERT_TRUE(dados.LerModelo(destino.toStdString()));
        EXPECT_EQ(lido.Resultados.VarDep, 3);
    }

    // The regression's options show the price as the dependent.
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* rl = qobject_cast<CFitRLDlg*>(d);
            ASSERT_NE(rl, nullptr);
            CGridCtrlEx* g = rl->Grade();
            ASSERT_EQ(g->GetRowCount(), 3);
            EXPECT_EQ(g->GetItemText(2, CFitRLDlg::colVariavel), QStringLiteral("Preço"));
            EXPECT_TRUE(g->GetItemCheck(2, CFitRLDlg::colD));
            EXPECT_FALSE(g->GetItemCheck(2, CFitRLDlg::colI));
            d->reject();
        });
        comando(doc, 34209);
        EXPECT_EQ(hook.count(), 1);
    }

    // A network trained with the options as they open learns the price.
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* rna = qobject_cast<CTreinamentoRNADlg*>(d);
            ASSERT_NE(rna, nullptr);
            rna->OnOK();
        });
        comando(doc, 34200);
        EXPECT_EQ(hook.count(), 1);
    }
    // Nothing but, at most, why the training stopped before its last epoch.
    for (const auto& call : boxes.calls())
        EXPECT_TRUE(call.text.startsWith(QStringLiteral("O treinamento parou após "))) << call.text.toStdString();
    EXPECT_EQ(m.RNA.RNACalculada, 2);
    EXPECT_EQ(m.RNA.W1.cols(), 3);  // two inputs and the bias
    const int alvo = m.VarToEnabledIndex(3);
    ASSERT_EQ(alvo, 2);
    // The price's scaling limits: its smallest and largest value go to 0.2 and 0.8.
    EXPECT_NEAR(m.RNA.lInf[alvo], (4 * 205000.0 - 640000.0) / 3, 1e-6);
    EXPECT_FALSE(doc->IsModified());
}

// The model made from a workbook is written, then opened as a model file: with the workbook
// reader refused by the system, the box names that cause (not "no workbook"), no model window
// opens, and the written file reads once the system allows the reader again.
TEST_F(WorksheetModeloTest, AModelMadeWhileTheReaderIsRefusedSaysWhyItDoesNotOpen)
{
    CXLSDoc* livro = abrirLivro("amostra");
    ASSERT_NE(livro, nullptr);
    const QString destino = dir.filePath(QStringLiteral("vendas.vtq"));
    files.answer(destino);
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
                (*t->m_pTipos)(0, 2) = 0;
                (*t->m_pTipos)(1, 2) = 1;
                t->accept();
            } else if (auto* s = qobject_cast<CPropModelSheet*>(d)) {
                ASSERT_TRUE(s->GetSheet()->SetActivePage(2));
                CPropTipoVariaveis* tipos = s->GetPaginaTipos();
                escolher(tipos->GetLista(), tipos->Propriedade(3), QStringLiteral("Dependente"));
                s->button(fw::IDOK)->click();
            } else {
                d->reject();
            }
        });
        RefusedProcesses limit;
        livro->DoFileSave();
        flush();
        EXPECT_GE(limit.refused(), 1);
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("O modelo \"%1\" não pôde ser aberto: o modelo não pôde ser lido: o leitor de pastas de "
                             "trabalho não pôde ser iniciado: o sistema não permitiu iniciar mais um processo (o limite "
                             "de processos foi atingido).")
                  .arg(QDir::toNativeSeparators(destino)));
    EXPECT_EQ(modeloAberto(), nullptr);
    ASSERT_TRUE(QFileInfo::exists(destino));
    CModelo lido;
    CDadosModelo dados(g_pXlsEngine.get());
    dados.Modelo = &lido;
    ASSERT_TRUE(dados.LerModelo(destino.toStdString()));
    EXPECT_EQ(lido.Resultados.VarDep, 3);
}

TEST_F(WorksheetModeloTest, HeadingsThatRepeatOrAreEmptyDoNotBecomeNames)
{
    CXLSDoc* livro = abrirLivro("cabecalhos");
    ASSERT_NE(livro, nullptr);
    const QString destino = dir.filePath(QStringLiteral("cabecalhos.vtq"));
    files.answer(destino);
    std::vector<QString> recusas;
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
                t->accept();
                return;
            }
            auto* s = qobject_cast<CPropModelSheet*>(d);
            ASSERT_NE(s, nullptr);
            CPropNomeVariaveis* nomes = s->GetPaginaNomes();
            // OK on the first page: the repeated heading is refused, and the names page shows it.
            s->button(fw::IDOK)->click();
            ASSERT_TRUE(s->isVisible());
            EXPECT_EQ(s->GetActivePage(), nomes);
            EXPECT_EQ(nomes->GetLista()->GetSelItem(), 0);
            quoraltest::screenshot(s, QStringLiteral("planilha_modelo_nomes"));
            renomear(nomes, 0, QStringLiteral("Área total"));
            // Then the empty one.
            boxes.answer(fw::IDOK);  // "Deseja salvar as alterações ?"
            s->button(fw::IDOK)->click();
            ASSERT_TRUE(s->isVisible());
            EXPECT_EQ(nomes->GetLista()->GetSelItem(), 2);
            renomear(nomes, 2, QStringLiteral("Quartos"));
            boxes.answer(fw::IDOK);
            s->button(fw::IDOK)->click();
            EXPECT_FALSE(s->isVisible());
        });
        ASSERT_TRUE(livro->DoFileSave());
        flush();
    }
    for (const auto& c : boxes.calls())
        recusas.push_back(c.text);
    EXPECT_EQ(recusas, (std::vector<QString>{QStringLiteral("Já existe uma variável com o nome \"Área\"."),
                                             QStringLiteral("Deseja salvar as alterações ?"),
                                             QStringLiteral("Digite o nome da variável."),
                                             QStringLiteral("Deseja salvar as alterações ?")}));

    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(destino.toStdString()));
    EXPECT_EQ(m.Variaveis.Nome, (TextList{L"Área total", L"Área", L"Quartos", L"Preço"}));
    // Each variable kept its column.
    ASSERT_EQ(m.Resultados.Nd, 10);
    EXPECT_EQ(d.Linhas[0]->Valores, Eigen::Vector4d(120.5, 96.4, 3, 310000));
}

}  // namespace
