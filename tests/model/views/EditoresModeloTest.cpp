// The model's editors (the data window, the filter window and the projection) against the
// commands that change the variables or the rows under them: each editor closes first, asking
// to save what it holds, so that no later save writes an older layout back; a window filled
// with an older layout maps its columns by variable or refuses. Also the data window's close
// and second request, items typed in the projection, a model opened without its password, and
// a model file open in another window.

#include "ProjecaoFixture.h"

#include "model/data/DadosEditView.h"
#include "model/data/DadosFrame.h"
#include "model/data/FilterBarGrid.h"
#include "model/data/OperarVarDlg.h"
#include "model/data/PropModelSheet.h"
#include "model/data/PropNomeVariaveis.h"
#include "model/data/RegisterModelData.h"
#include "model/doc/InputSenha.h"
#include "model/doc/ModelDocStrings.h"

#include "framework/StringTable.h"
#include "support/Screenshot.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace viewstest;

namespace {

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class EditoresTest : public ModelViewsTest {
protected:
    void SetUp() override
    {
        ModelViewsTest::SetUp();
        RegisterModelData();
        registered.insert(registered.end(), {modeldoc::DadosViewTab, modeldoc::DadosFrame, modeldoc::FilterBarGridView,
                                             modeldoc::FilterBarGridFrame, modeldoc::AlterarNome,
                                             modeldoc::ExibirVariaveisTab, modeldoc::OperarVarDlg,
                                             modeldoc::PropModelSheet});
    }

    CFilterBarGridView* abrirFiltro(CVantroDoc* doc)
    {
        comando(doc, 34093);
        flush();
        return qobject_cast<CFilterBarGridView*>(doc->m_pViewOperarDados.data());
    }
    CDadosViewTab* abrirDados(CVantroDoc* doc)
    {
        comando(doc, 34092);
        flush();
        return qobject_cast<CDadosViewTab*>(doc->m_pViewDados.data());
    }

    // The model file as it is now.
    struct Relido {
        CModelo m;
        std::unique_ptr<CDadosModelo> d;
    };
    std::unique_ptr<Relido> reler(const QString& path)
    {
        auto r = std::make_unique<Relido>();
        r->d = std::make_unique<CDadosModelo>(g_pXlsEngine.get());
        r->d->Modelo = &r->m;
        EXPECT_TRUE(r->d->LerModelo(path.toStdString()));
        return r;
    }

    // Every row of the file holds, under each variable's name, the sale's own value.
    static void conferirValores(const Relido& r)
    {
        const CModelo& m = r.m;
        for (int v = 0; v < m.Resultados.Nv; ++v) {
            const std::wstring& nome = m.Variaveis.Nome[size_t(v)];
            SCOPED_TRACE(QString::fromStdWString(nome).toStdString());
            for (int l = 0; l < m.Resultados.Nd; ++l) {
                const CLinhaDados& linha = *r.d->Linhas[size_t(l)];
                if (m.Variaveis.Tipo[v] == 2) {
                    EXPECT_EQ(linha.Textos[size_t(m.VarToTextIndex(v))], L"Rua " + std::to_wstring(l + 1));
                    continue;
                }
                const double x = linha.Valores[m.VarToNumericIndex(v)];
                const int k = l % 12;
                if (nome == L"Área")
                    EXPECT_DOUBLE_EQ(x, kArea[k]) << "row " << l;
                else if (nome == L"Quartos")
                    EXPECT_DOUBLE_EQ(x, kQuartos[k]) << "row " << l;
                else if (nome == L"Preço")
                    EXPECT_DOUBLE_EQ(x, kPreco[k]) << "row " << l;
                else if (nome == L"Dobro")
                    EXPECT_DOUBLE_EQ(x, 2 * kArea[k]) << "row " << l;
                else
                    ADD_FAILURE() << "unexpected variable";
            }
        }
    }
};

// Each command that changes the variables or the rows closes the filter window first; opened
// again, the window's next save keeps every variable's values and every row's state.
TEST_F(EditoresTest, LayoutCommandsCloseTheFilterWindowAndItsNextSaveKeepsTheModel)
{
    struct Caso {
        const char* nome;
        Forma forma;
        int comando;
        std::function<void(QDialog*)> dialogo;  // drives the command's dialog
        int respostaSim;                         // the command's own Yes question (0: none)
        std::vector<std::wstring> nomes;         // the variables afterwards
        int consideradas;
    };
    Forma semTexto;
    semTexto.texto = false;
    semTexto.dependente = 0;  // Área: the search moves it last
    Forma excluidas;
    excluidas.excluidas = 2;
    const Caso casos[] = {
        {"regression search", semTexto, 34209, nullptr, 0, {L"Quartos", L"Preço", L"Área"}, 12},
        {"variable operation", Forma(), 34042,
         [](QDialog* d) {
             if (auto* o = qobject_cast<COperarVarDlg*>(d)) {
                 o->item<QLineEdit>(COperarVarDlg::IDC_EXPRESSAO)->setText(QStringLiteral("Dobro = x1 * 2"));
                 o->item<QPushButton>(fw::IDOK)->click();
             }
         },
         0, {L"Área", L"Quartos", L"Endereço", L"Preço", L"Dobro"}, 12},
        {"properties removing a variable", Forma(), 34115,
         [](QDialog* d) {
             if (auto* s = qobject_cast<CPropModelSheet*>(d)) {
                 s->SetActivePage(1);
                 s->GetPaginaNomes()->GetLista()->RemoveItem(1);  // Quartos
                 s->OnOK();
             }
         },
         0, {L"Área", L"Endereço", L"Preço"}, 12},
        {"reconsider all rows", excluidas, 34095, nullptr, fw::IDYES, {L"Área", L"Quartos", L"Endereço", L"Preço"}, 12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CVantroDoc* doc = abrirModelo(QStringLiteral("%1.vtq").arg(QString::fromUtf8(c.nome)), c.forma);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(abrirFiltro(doc), nullptr);
        boxes.clear();
        if (c.respostaSim)
            boxes.answer(c.respostaSim);
        {
            // Only the command's own dialog is driven (the search's progress runs as it is).
            fw::ModalDialogHook hook([&c](QDialog* d) {
                if (!c.dialogo)
                    return;
                c.dialogo(d);
                if (d->isVisible())
                    d->reject();
            });
            ASSERT_TRUE(comando(doc, c.comando));
            flush();
        }
        EXPECT_FALSE(doc->m_pFrameOperarDados);
        EXPECT_EQ(doc->m_Modelo.Variaveis.Nome, c.nomes);
        // The filter window again: one row considered anew (it was already) marks the grid edited.
        CFilterBarGridView* filtro = abrirFiltro(doc);
        ASSERT_NE(filtro, nullptr);
        filtro->GetGrid()->SetCurSel(5, 2);
        filtro->GetGrid()->clearSelection();
        boxes.answer(fw::IDYES);
        filtro->ReconsiderarDados();
        EXPECT_TRUE(filtro->m_bEditado);
        const bool salvo = doc->SalvarDocumento();
        EXPECT_TRUE(salvo);
        if (salvo) {
            const auto r = reler(doc->GetPathName());
            EXPECT_EQ(r->m.Variaveis.Nome, c.nomes);
            EXPECT_EQ(r->m.Resultados.Nd, 12);
            EXPECT_EQ(r->m.Resultados.NdConsid, c.consideradas);
            conferirValores(*r);
        }
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        flush();
    }
}

// A command that would change the layout stops when the open editor's save question is
// cancelled, the editor keeping its edits; answered Yes, the edits are in the file before the
// change.
TEST_F(EditoresTest, TheEditorsSaveQuestionDecidesBeforeTheChange)
{
    Forma f;
    f.texto = false;
    CVantroDoc* doc = abrirModelo(QStringLiteral("pergunta.vtq"), f);
    ASSERT_NE(doc, nullptr);
    CFilterBarGridView* filtro = abrirFiltro(doc);
    ASSERT_NE(filtro, nullptr);
    filtro->GetGrid()->SetCurSel(3, 2);
    filtro->GetGrid()->clearSelection();
    boxes.answer(fw::IDYES);
    filtro->DesabilitarDados();
    ASSERT_TRUE(doc->IsModified());

    boxes.clear();
    boxes.answer(fw::IDCANCEL);
    comando(doc, 34209);
    flush();
    EXPECT_EQ(boxes.calls().size(), 1u);
    ASSERT_TRUE(doc->m_pFrameOperarDados);
    EXPECT_FALSE(filtro->GetGrid()->GetItemCheck(3, 0));
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 0);

    boxes.clear();
    boxes.answer(fw::IDYES);
    comando(doc, 34209);
    flush();
    EXPECT_FALSE(doc->m_pFrameOperarDados);
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    const auto r = reler(doc->GetPathName());
    EXPECT_EQ(r->m.Resultados.NdConsid, 11);
    EXPECT_TRUE(r->d->Linhas[3]->Excluida);
    EXPECT_EQ(r->m.Resultados.Calculado, 1);
}

// What a window filled before a change of the layout does with its grid: the columns follow
// their variables by name when only the order changed; a variable gone or added is refused,
// and so are rows changed under a window that rewrites them.
TEST_F(EditoresTest, AWindowOfAnOlderLayoutMapsByVariableOrRefuses)
{
    Forma f;
    f.dependente = 0;
    CVantroDoc* doc = abrirModelo(QStringLiteral("vinculo.vtq"), f);
    ASSERT_NE(doc, nullptr);
    modeldata::VinculoModelo vinculo;
    vinculo.Tomar(*doc);
    std::vector<int> mapa;
    QString erro;
    // A rename keeps the layout: the places stay.
    doc->m_Modelo.Variaveis.Nome[1] = L"Dormitórios";
    ASSERT_TRUE(vinculo.Mapear(*doc, true, mapa, erro));
    EXPECT_EQ(mapa, (std::vector<int>{0, 1, 2, 3}));
    doc->m_Modelo.Variaveis.Nome[1] = L"Quartos";

    ASSERT_TRUE(doc->MoverVariavelDependente());  // Área goes last
    ASSERT_TRUE(vinculo.Mapear(*doc, true, mapa, erro)) << erro.toStdString();
    EXPECT_EQ(mapa, (std::vector<int>{3, 0, 1, 2}));

    modeldoc::CPropModelSheetDados folha;
    folha.Identificacao = doc->m_Modelo.Identificacao;
    folha.Variaveis = doc->m_Modelo.Variaveis;
    folha.Origens = {{2, 1}, {2, 2}, {2, 3}};  // Quartos goes
    for (TextList* t : {&folha.Variaveis.Nome, &folha.Variaveis.Descricao})
        t->erase(t->begin());
    for (Eigen::VectorXi* v : {&folha.Variaveis.Crescimento, &folha.Variaveis.Tipo, &folha.Variaveis.Classificacao,
                               &folha.Variaveis.Continua, &folha.Variaveis.Decimais, &folha.Variaveis.Reserva,
                               &folha.Variaveis.Habilitada, &folha.Variaveis.VarVinculada, &folha.Variaveis.Unitario,
                               &folha.Variaveis.LarguraColuna, &folha.Variaveis.TransformacaoRL})
        *v = v->tail(v->size() - 1).eval();
    folha.Variaveis.VarVinculada.setConstant(-1);
    ASSERT_TRUE(doc->AplicarPropriedades(folha));
    EXPECT_FALSE(vinculo.Mapear(*doc, true, mapa, erro));
    EXPECT_EQ(erro, fw::LoadString(modeldoc::IDS_EDITOR_LINHAS_ALTERADAS));
    EXPECT_FALSE(vinculo.Mapear(*doc, false, mapa, erro));
    EXPECT_TRUE(mapa.empty());
    EXPECT_EQ(erro, fw::FormatString(modeldoc::IDS_EDITOR_VARIAVEIS_ALTERADAS,
                                     {QStringLiteral("a variável \"Quartos\" não existe mais")}));
}

// The data window: a second "Editar dados" brings it to the front and asks nothing; closed with
// "Não", its edits go and the model is unmodified, unless a command of the model changed it.
TEST_F(EditoresTest, TheDataWindowComesToTheFrontAndNoDropsOnlyItsEdits)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CDadosViewTab* dados = abrirDados(doc);
    ASSERT_NE(dados, nullptr);
    QPointer<fw::ChildFrame> janela = doc->m_pFrameDados;
    CBasicGridCtrl* g = dados->GetAmostra()->GetGrid();
    ASSERT_TRUE(g->model()->setData(g->model()->index(0, 3), 4321.0, Qt::EditRole));
    ASSERT_TRUE(doc->IsModified());
    boxes.clear();
    ASSERT_TRUE(comando(doc, 34092));
    flush();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(doc->m_pFrameDados, janela);
    EXPECT_DOUBLE_EQ(g->GetItemDouble(0, 3), 4321.0);

    boxes.answer(fw::IDNO);
    ASSERT_TRUE(doc->m_pFrameDados->Close());
    flush();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(doc->m_pFrameDados);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[0]->Valores[0], kArea[0]);

    // A rename made meanwhile is no edit of the window's: it stays to be saved.
    dados = abrirDados(doc);
    ASSERT_NE(dados, nullptr);
    g = dados->GetAmostra()->GetGrid();
    ASSERT_TRUE(g->model()->setData(g->model()->index(0, 3), 4321.0, Qt::EditRole));
    registrar(modeldoc::AlterarNome, [](CVantroDoc* d) {
        d->m_Modelo.Variaveis.Nome[1] = L"Dormitórios";
        return int(fw::IDOK);
    });
    ASSERT_TRUE(comando(doc, 34043));
    boxes.answer(fw::IDNO);
    ASSERT_TRUE(doc->m_pFrameDados->Close());
    flush();
    EXPECT_TRUE(doc->IsModified());
}

// Items typed in the projection's form are edits: closing the window asks, and saved they are
// there when it opens again.
TEST_F(EditoresTest, ItemsTypedInTheProjectionSurviveItsWindow)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    digitar(QStringLiteral("Área"), QStringLiteral("1.500"));
    digitar(QStringLiteral("Endereço"), QStringLiteral("Rua Nova"));
    EXPECT_TRUE(doc->IsModified());
    boxes.clear();
    boxes.answer(fw::IDYES);
    frame->close();
    flush();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNOCANCEL);
    EXPECT_FALSE(doc->m_pFrameProjecao);
    EXPECT_FALSE(doc->IsModified());

    ASSERT_TRUE(abrirProjecao(doc));
    kit::PropertyGridItem* area = form()->GetGrid()->FindItem(QStringLiteral("Área"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetValue(), QStringLiteral("1.500,00"));
    EXPECT_EQ(form()->GetGrid()->FindItem(QStringLiteral("Endereço"))->GetValue(), QStringLiteral("Rua Nova"));
    const auto r = reler(doc->GetPathName());
    EXPECT_DOUBLE_EQ(r->d->LinhasProjecao[0]->Valores[0], 1500.0);
    EXPECT_EQ(r->d->LinhasProjecao[0]->Textos[0], L"Rua Nova");
}

// A model opened without its password ("Somente Leitura"): every command that changes its data
// or results refuses, its windows change nothing, and a save writes it as it stands, still locked.
TEST_F(EditoresTest, ALockedModelChangesNothingAndIsSavedLocked)
{
    Forma f;
    f.senha = L"segredo1";
    // Calculated with the password, then opened without it.
    CVantroDoc* doc = nullptr;
    {
        fw::ModalDialogHook hook([](QDialog* d) {
            if (auto* p = qobject_cast<CInputSenha*>(d)) {
                p->item<QLineEdit>(CInputSenha::IDC_SENHA)->setText(QStringLiteral("segredo1"));
                p->SendCommand(fw::IDOK);
            }
        });
        doc = calculado(1, f);
    }
    ASSERT_NE(doc, nullptr);
    const QString path = doc->GetPathName();
    doc->OnCloseDocument();
    flush();
    {
        fw::ModalDialogHook hook([](QDialog* d) { d->reject(); });
        doc = abrir(path);
    }
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Bloqueado());

    int dialogos = 0;
    fw::ModalDialogHook contar([&dialogos](QDialog* d) {
        ++dialogos;
        d->reject();
    });
    for (const int id : {34092, 34093, 34042, 34043, 34115, 34040, 34041, 34095, 34209, 34216}) {
        SCOPED_TRACE(id);
        boxes.clear();
        comando(doc, id);
        flush();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Modelo protegido por senha !"));
    }
    EXPECT_EQ(dialogos, 0);
    EXPECT_FALSE(doc->m_pFrameDados);
    EXPECT_FALSE(doc->m_pFrameOperarDados);

    // The projection shows the items; typing one is refused and leaves the grid.
    ASSERT_TRUE(abrirProjecao(doc));
    EXPECT_TRUE(form()->GetGrid()->FindItem(QStringLiteral("Área"))->GetReadOnly());
    quoraltest::screenshot(frame->window(), QStringLiteral("projecao_bloqueada"), QSize(1100, 600));
    boxes.clear();
    form()->GetGrid()->FindItem(QStringLiteral("Área"))->SetValue(QStringLiteral("1.500"));
    emit form()->GetGrid()->valueChanged(form()->GetGrid()->FindItem(QStringLiteral("Área")));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Modelo protegido por senha !"));
    EXPECT_DOUBLE_EQ(grade()->GetItemDouble(linha(0), 0), 1000.0);
    EXPECT_FALSE(doc->IsModified());

    // Saving writes the model as it stands: nothing in it changed, and it stays locked.
    doc->SetModifiedFlag(true);
    boxes.clear();
    EXPECT_TRUE(doc->SalvarDocumento());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(doc->Bloqueado());
    EXPECT_FALSE(doc->IsModified());
}

// A model is never written over the file of another open model: it would go on showing, and
// later save, the old one.
TEST_F(EditoresTest, AModelFileOpenInAnotherWindowIsNotWrittenOver)
{
    CVantroDoc* a = abrirModelo(QStringLiteral("a.vtq"));
    CVantroDoc* b = abrirModelo(QStringLiteral("b.vtq"));
    ASSERT_TRUE(a && b);
    const QByteArray antes = hashOf(a->GetPathName());
    boxes.clear();
    EXPECT_FALSE(b->OnSaveDocument(a->GetPathName()));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("O modelo \"a.vtq\" está aberto. Feche-o antes de gravar outro modelo com o mesmo nome."));
    EXPECT_EQ(hashOf(a->GetPathName()), antes);
    // Its own file it writes.
    EXPECT_TRUE(b->OnSaveDocument(b->GetPathName()));
}

}  // namespace
