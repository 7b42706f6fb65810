// The model property sheet on the shipped catalogue: the new-model wizard through the model
// document, and the properties of an open model with the rebuild of its variables.

#include "DataFixture.h"
#include "FolhaTeste.h"

#include "model/data/OperarVarDlg.h"
#include "model/data/PropModelSheet.h"
#include "model/data/PropNomeVariaveis.h"
#include "model/data/PropTipoVariaveis.h"
#include "support/Screenshot.h"
#include "widgets/DateEdit.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/PropertySheet.h"

#include <QComboBox>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace modeltest;

namespace {

class PropSheetTest : public ModelDataTest {
protected:
    // Drives the sheet that the command opens.
    void comFolha(const std::function<void(CPropModelSheet&)>& agir)
    {
        // The hook that goes hands the hooks back as they were before it.
        hook.reset();
        hook = std::make_unique<fw::ModalDialogHook>([agir](QDialog* d) {
            if (auto* s = qobject_cast<CPropModelSheet*>(d)) {
                agir(*s);
                // A failed check must not leave the sheet open.
                if (s->isVisible())
                    s->reject();
            }
        });
    }
    std::unique_ptr<fw::ModalDialogHook> hook;
};

TEST_F(PropSheetTest, WizardCancelLeavesNoDocument)
{
    comFolha([](CPropModelSheet& s) {
        s.GetSheet()->WizardNext();
        s.reject();
    });
    EXPECT_EQ(g_pVantroDocTemplate->OpenDocumentFile(QString()), nullptr);
    flush();
    EXPECT_TRUE(app->documents().empty());
}

// A double click on the wizard's buttons, as the window system delivers it, moves one step as a
// click does: its second half, landing on the page the first one brought, would pass that page
// unseen ("Avançar" from step 1 went to step 3).
TEST_F(PropSheetTest, ADoubleClickOnTheWizardsButtonsMovesOneStep)
{
    QStringList etapas;
    comFolha([&](CPropModelSheet& s) {
        ASSERT_TRUE(s.IsWizard());
        const auto duploClique = [&](int id) {
            QPushButton* b = s.button(id);
            ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << id;
            QTest::mouseDClick(s.windowHandle(), Qt::LeftButton, {}, b->mapTo(&s, b->rect().center()));
            etapas << s.GetEtapa()->text();
        };
        duploClique(kit::ID_WIZNEXT);
        ASSERT_TRUE(s.GetSheet()->WizardNext());
        duploClique(kit::ID_WIZBACK);
    });
    EXPECT_EQ(g_pVantroDocTemplate->OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(etapas, (QStringList{QStringLiteral("Etapa 2/4"), QStringLiteral("Etapa 2/4")}));
}

// A paste into the wizard's description from a clipboard that holds nothing at all (nothing copied
// yet in the session, or the program that copied has ended) ended the program; it now inserts
// nothing, and a paste of a text still inserts it.
TEST_F(PropSheetTest, APasteFromAnEmptyClipboardInsertsNothing)
{
    bool colado = false;
    comFolha([&](CPropModelSheet& s) {
        QPlainTextEdit* descricao = s.GetPaginaModelo()->GetDescricao();
        ASSERT_NE(descricao, nullptr);
        s.activateWindow();
        descricao->setFocus();
        QTest::keyClicks(descricao, QStringLiteral("Casas"));
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                                           QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)})
            QTest::keyClick(descricao, keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(descricao->toPlainText(), QStringLiteral("Casas"));
        QGuiApplication::clipboard()->setText(QStringLiteral(" da praia"));
        QTest::keyClick(descricao, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(descricao->toPlainText(), QStringLiteral("Casas da praia"));
        colado = true;
    });
    EXPECT_EQ(g_pVantroDocTemplate->OpenDocumentFile(QString()), nullptr);
    EXPECT_TRUE(colado);
}

TEST_F(PropSheetTest, WizardMakesTheModelWithTheDependentChosenOnTheTypesPage)
{
    QString nomes;
    comFolha([&](CPropModelSheet& s) {
        ASSERT_TRUE(s.IsWizard());
        EXPECT_EQ(s.GetEtapa()->text(), QStringLiteral("Etapa 1/4"));
        CPropNovoModelo* p1 = s.GetPaginaModelo();
        EXPECT_GT(p1->GetArea()->count(), 0);
        EXPECT_EQ(p1->GetData()->GetValue().date(), QDate::currentDate());
        p1->GetNome()->setText(QStringLiteral("Apartamentos"));
        quoraltest::screenshot(&s, QStringLiteral("assistente_pagina1"));
        ASSERT_TRUE(s.GetSheet()->WizardNext());

        CPropNomeVariaveis* p2 = s.GetPaginaNomes();
        CCustomEditListBox* lista = p2->GetLista();
        const int iniciais = lista->GetCount();
        // The list starts with the address of the sale and its informant, as the browser shows
        // them from top to bottom.
        const QStringList endereco = {QStringLiteral("Endereço"), QStringLiteral("Complemento"), QStringLiteral("Bairro"),
                                      QStringLiteral("Informante"), QStringLiteral("Telefone do informante")};
        QStringList naOrdem;
        const QAbstractItemModel* linhas = p2->GetNavegador()->treeView()->model();
        const std::function<void(const QModelIndex&)> percorrer = [&](const QModelIndex& pai) {
            for (int r = 0; r < linhas->rowCount(pai); ++r) {
                const QModelIndex linha = linhas->index(r, 0, pai);
                if (kit::PropertyGridItem* item = kit::PropertyGrid::itemOf(linha);
                    item && endereco.contains(item->GetCaption()) && !naOrdem.contains(item->GetCaption()))
                    naOrdem << item->GetCaption();
                percorrer(linha);
            }
        };
        percorrer(QModelIndex());
        EXPECT_FALSE(naOrdem.isEmpty());
        QStringList iniciaisNomes;
        for (int i = 0; i < iniciais; ++i)
            iniciaisNomes << lista->GetItemText(i);
        EXPECT_EQ(iniciaisNomes, naOrdem);
        // Too few variables: Next is refused.
        while (lista->GetCount() > 1)
            lista->RemoveItem(0);
        EXPECT_FALSE(s.GetSheet()->WizardNext());
        EXPECT_EQ(boxes.calls().back().text, QStringLiteral("O modelo necessita de pelo menos duas variáveis."));
        p2->IncluirTexto();
        p2->IncluirNumerica();
        p2->IncluirNumerica();
        lista->SetItemText(lista->GetCount() - 1, QStringLiteral("Valor"));
        EXPECT_EQ(lista->GetCaption(), QStringLiteral("Variáveis: %1").arg(lista->GetCount()));
        quoraltest::screenshot(&s, QStringLiteral("assistente_pagina2"));
        ASSERT_TRUE(s.GetSheet()->WizardNext());
        EXPECT_EQ(s.GetEtapa()->text(), QStringLiteral("Etapa 3/4"));
        EXPECT_EQ(s.GetProgresso()->value(), 3);

        CPropTipoVariaveis* p3 = s.GetPaginaTipos();
        const int valor = lista->GetCount() - 1;
        kit::PropertyGridItem* item = p3->Propriedade(valor);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCaption(), QStringLiteral("Valor"));
        folhateste::escolher(p3->GetLista(), item, QStringLiteral("Dependente"));
        quoraltest::screenshot(&s, QStringLiteral("assistente_pagina3"));
        ASSERT_TRUE(s.GetSheet()->WizardNext());
        quoraltest::screenshot(&s, QStringLiteral("assistente_pagina4"));
        for (int i = 0; i < lista->GetCount(); ++i)
            nomes += lista->GetItemText(i) + QLatin1Char('|');
        (void)iniciais;
        s.button(kit::ID_WIZFINISH)->click();
    });
    boxes.answer(fw::IDYES);
    files.answer(dir.filePath(QStringLiteral("novo.vtq")));
    auto* doc = qobject_cast<CVantroDoc*>(g_pVantroDocTemplate->OpenDocumentFile(QString()));
    flush();
    ASSERT_NE(doc, nullptr);
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.Identificacao.Nome, L"Apartamentos");
    ASSERT_GE(m.Resultados.Nv, 2);
    EXPECT_EQ(m.Resultados.VarDep, m.Resultados.Nv - 1);
    EXPECT_EQ(m.Variaveis.Nome.back(), L"Valor");
    EXPECT_EQ(m.Variaveis.Classificacao[m.Resultados.Nv - 1], 7);
    EXPECT_EQ(m.Variaveis.Decimais[m.Resultados.Nv - 1], 2);
    // The new text variable: a text with no class of its own.
    const auto texto = std::find(m.Variaveis.Nome.begin(), m.Variaveis.Nome.end(), L"varTexto");
    ASSERT_NE(texto, m.Variaveis.Nome.end());
    const int t = int(texto - m.Variaveis.Nome.begin());
    EXPECT_EQ(m.Variaveis.Tipo[t], 2);
    EXPECT_EQ(m.Variaveis.Classificacao[t], 0);
    // The data window opens on the new model.
    EXPECT_TRUE(doc->m_pFrameDados);
}

TEST_F(PropSheetTest, PropertiesRebuildCarriesValuesAndLinks)
{
    // Área is linked to Preço; Quartos goes, Preço moves up, a numeric variable is added.
    const QString path = escrever(QStringLiteral("vendas.vtq"), Forma(), [](CModelo& m, CDadosModelo&) {
        m.Variaveis.VarVinculada << 3, -1, -1, -1;
    });
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    comFolha([&](CPropModelSheet& s) {
        ASSERT_FALSE(s.IsWizard());
        QStringList entradas;
        for (int i = 0; i < s.GetSheet()->GetNavigationList()->count(); ++i)
            entradas << s.GetSheet()->GetNavigationList()->item(i)->text();
        EXPECT_EQ(entradas, (QStringList{"Modelo", "Editar Variáveis", "Tipo Variáveis", "Senhas"}));
        EXPECT_EQ(s.GetPage(3), s.GetPaginaSenha());
        ASSERT_TRUE(s.SetActivePage(1));
        CPropNomeVariaveis* p2 = s.GetPaginaNomes();
        CCustomEditListBox* lista = p2->GetLista();
        ASSERT_EQ(lista->GetCount(), 4);
        lista->RemoveItem(1);  // Quartos
        // Endereço down, through the list's own button: its origin goes with it.
        lista->SelectItem(1);
        const int down = lista->GetButtonIndex(kit::EditListBox::kDownId);
        const QList<QToolButton*> botoes = lista->findChildren<QToolButton*>();
        ASSERT_GT(botoes.size(), down);
        botoes[down]->click();
        EXPECT_EQ(lista->GetItemText(2), QStringLiteral("Endereço"));
        // A repeated name is refused before the sheet closes.
        p2->IncluirNumerica();
        lista->SetItemText(3, QStringLiteral("PRECO"));
        boxes.answer(fw::IDOK);
        EXPECT_FALSE(s.SetActivePage(2));
        EXPECT_TRUE(boxes.calls().back().text.startsWith(QStringLiteral("Já existe uma variável com o nome")));
        lista->SetItemText(3, QStringLiteral("Vagas"));
        boxes.answer(fw::IDOK);
        ASSERT_TRUE(s.SetActivePage(2));
        // The types page follows the new list.
        ASSERT_NE(s.GetPaginaTipos()->Propriedade(3), nullptr);
        EXPECT_EQ(s.GetPaginaTipos()->Propriedade(3)->GetCaption(), QStringLiteral("Vagas"));
        quoraltest::screenshot(&s, QStringLiteral("propriedades_tipos"));
        s.OnOK();
    });
    ASSERT_TRUE(comando(doc, 34115));
    flush();
    const CModelo& m = doc->m_Modelo;
    ASSERT_EQ(m.Resultados.Nv, 4);
    EXPECT_EQ(m.Variaveis.Nome, (TextList{L"Área", L"Preço", L"Endereço", L"Vagas"}));
    EXPECT_EQ(m.Variaveis.VarVinculada[0], 1);
    EXPECT_EQ(m.Variaveis.VarVinculada[3], -1);
    EXPECT_EQ(m.Resultados.VarDep, 1);
    ASSERT_EQ(doc->m_Dados.Linhas.size(), 12u);
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[4]->Valores[0], kArea[4]);
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[4]->Valores[1], kPreco[4]);
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[4]->Valores[2], 0);
    EXPECT_EQ(doc->m_Dados.Linhas[4]->Textos[0], L"Rua 5");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PropSheetTest, PropertiesCancelLeavesTheModel)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    comFolha([](CPropModelSheet& s) {
        s.SetActivePage(1);
        s.GetPaginaNomes()->IncluirTexto();
        s.reject();
    });
    ASSERT_TRUE(comando(doc, 34115));
    EXPECT_EQ(doc->m_Modelo.Resultados.Nv, 4);
    EXPECT_FALSE(doc->IsModified());
}

// A model without a dependent (as the worksheet route saved one) gets the variable chosen as
// "Dependente" on the types page, whether or not the names page changes the variables; the
// search options the user chose stay, and the commands that need a dependent take it.
TEST_F(PropSheetTest, PropertiesGiveTheDependentChosenOnTheTypesPageAndKeepTheSearchOptions)
{
    for (const bool novaVariavel : {false, true}) {
        SCOPED_TRACE(novaVariavel ? "with a new variable" : "same variables");
        const QString path = escrever(QStringLiteral("sem_dependente%1.vtq").arg(novaVariavel), Forma(),
                                      [](CModelo& m, CDadosModelo&) {
                                          m.Resultados.VarDep = -1;
                                          m.Variaveis.Classificacao[3] = 1;
                                          for (bool& t : m.OpcoesRL.Transformacoes)
                                              t = true;
                                          m.OpcoesRL.neModelos = 100;
                                          m.OpcoesRL.Metodo = 2;
                                      });
        CVantroDoc* doc = abrir(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_Modelo.Resultados.VarDep, -1);
        int deas = 0;
        registrar(modeldoc::CalcularDEA, [&deas](CVantroDoc*) {
            ++deas;
            return fw::IDCANCEL;
        });
        boxes.clear();
        comando(doc, 34205);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("A variável dependente não está habilitada !"));

        comFolha([&](CPropModelSheet& s) {
            if (novaVariavel) {
                ASSERT_TRUE(s.SetActivePage(1));
                s.GetPaginaNomes()->IncluirNumerica();
            }
            ASSERT_TRUE(s.SetActivePage(2));
            kit::PropertyGridItem* preco = s.GetPaginaTipos()->Propriedade(3);
            ASSERT_NE(preco, nullptr);
            ASSERT_EQ(preco->GetCaption(), QStringLiteral("Preço"));
            folhateste::escolher(s.GetPaginaTipos()->GetLista(), preco, QStringLiteral("Dependente"));
            s.OnOK();
        });
        boxes.clear();
        ASSERT_TRUE(comando(doc, 34115));
        flush();
        auto r = salvarERelir(doc);
        for (const CModelo* m : {&doc->m_Modelo, &r->m}) {
            EXPECT_EQ(m->Resultados.Nv, novaVariavel ? 5 : 4);
            EXPECT_EQ(m->Resultados.VarDep, 3);
            EXPECT_TRUE(m->IsEnabled(3));
            EXPECT_EQ(m->Variaveis.Classificacao[3], 7);
            for (int k = 0; k < 8; ++k)
                EXPECT_TRUE(m->OpcoesRL.Transformacoes[k]) << k;
            EXPECT_EQ(m->OpcoesRL.neModelos, 100);
            EXPECT_EQ(m->OpcoesRL.Metodo, 2);
        }
        comando(doc, 34205);
        EXPECT_EQ(deas, 1);
        for (const fw::MessageBoxCall& c : boxes.calls())
            EXPECT_NE(c.text, QStringLiteral("A variável dependente não está habilitada !"));
        doc->OnCloseDocument();
        flush();
    }
}

// "Dependente" chosen for another variable on the types page: one dependent at a time. The
// former one returns to the class it had before it became the dependent (Quantitativa when the
// file does not tell) and leaves the next search; one star, one "y" alias, and the saved file
// holds class 7 once. Both with and without a new variable on the names page.
TEST_F(PropSheetTest, ChoosingAnotherDependentReturnsTheFormerOneToItsClass)
{
    for (const bool novaVariavel : {false, true}) {
        SCOPED_TRACE(novaVariavel ? "with a new variable" : "same variables");
        CVantroDoc* doc = abrir(escrever(QStringLiteral("troca%1.vtq").arg(novaVariavel), Forma()));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_Modelo.Resultados.VarDep, 3);  // Área 1, Quartos 2, Endereço (text), Preço 7
        const auto escolherDependente = [&](int variavel, bool incluir) {
            comFolha([&](CPropModelSheet& s) {
                if (incluir) {
                    ASSERT_TRUE(s.SetActivePage(1));
                    s.GetPaginaNomes()->IncluirNumerica();
                }
                ASSERT_TRUE(s.SetActivePage(2));
                folhateste::escolher(s.GetPaginaTipos()->GetLista(), s.GetPaginaTipos()->Propriedade(variavel),
                                     QStringLiteral("Dependente"));
                s.OnOK();
            });
            ASSERT_TRUE(comando(doc, 34115));
            flush();
        };
        const auto umaEstrela = [](const CModelo& m, int dependente) {
            const CModeloVariaveis& v = m.Variaveis;
            EXPECT_EQ(m.Resultados.VarDep, dependente);
            for (int i = 0; i < m.Resultados.Nv; ++i) {
                if (v.Tipo[i] != 2) {
                    EXPECT_EQ(v.Classificacao[i] == 7, i == dependente) << i;
                }
            }
            QStringList ys;
            for (const modeldata::VariavelOperar& a : modeldata::AliasesOperar(m))
                if (a.alias.startsWith(u'y'))
                    ys << a.nome;
            EXPECT_EQ(ys, QStringList{QString::fromStdWString(v.Nome[size_t(dependente)])});
        };

        escolherDependente(1, novaVariavel);
        const auto relido = salvarERelir(doc);
        for (const CModelo* m : {&doc->m_Modelo, &relido->m}) {
            umaEstrela(*m, 1);
            EXPECT_EQ(m->Variaveis.Classificacao[3], 1);  // the file kept no former class
            EXPECT_FALSE(m->IsEnabled(3));                 // no regressor of the next search
            EXPECT_TRUE(m->IsEnabled(1));
        }

        // Quartos gives way in turn and is "Qualitativa (Códigos Alocados)" again.
        escolherDependente(0, false);
        umaEstrela(doc->m_Modelo, 0);
        EXPECT_EQ(doc->m_Modelo.Variaveis.Classificacao[1], 2);
        EXPECT_FALSE(doc->m_Modelo.IsEnabled(1));
        doc->OnCloseDocument();
        flush();
    }
}

// A standard variable of the list's "Dependente" class added on the names page (its column still
// empty) leaves the model's dependent where it is.
TEST_F(PropSheetTest, AStandardVariableOfTheDependentsClassLeavesTheDependent)
{
    const QString path = escrever(QStringLiteral("com_dependente.vtq"), Forma(), [](CModelo& m, CDadosModelo&) {
        m.Identificacao.AreaConcentracao = 1;
    });
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_Modelo.Resultados.VarDep, 3);
    QString incluida;
    comFolha([&](CPropModelSheet& s) {
        ASSERT_TRUE(s.SetActivePage(1));
        CPropNomeVariaveis* nomes = s.GetPaginaNomes();
        kit::PropertyStore* store = nomes->GetNavegador()->GetStore();
        ASSERT_NE(store, nullptr);
        kit::PropertyGridItem* padrao = store->FindItem(QStringLiteral("Valor unitário"));
        ASSERT_NE(padrao, nullptr);
        ASSERT_EQ(padrao->GetValue(), QStringLiteral("Dependente")); // the list's own class
        padrao->Select();
        nomes->IncluirPadrao();
        incluida = nomes->GetLista()->GetItemText(nomes->GetLista()->GetCount() - 1);
        s.OnOK();
    });
    ASSERT_TRUE(comando(doc, 34115));
    flush();
    const CModelo& m = doc->m_Modelo;
    ASSERT_EQ(m.Resultados.Nv, 5);
    EXPECT_EQ(QString::fromStdWString(m.Variaveis.Nome[4]), incluida);
    EXPECT_EQ(m.Resultados.VarDep, 3);
    EXPECT_EQ(QString::fromStdWString(m.Variaveis.Nome[3]), QStringLiteral("Preço"));
}

}  // namespace
