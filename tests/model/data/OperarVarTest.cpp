// "Operar Variáveis" on real model files with muParser: the aliases, the texts it refuses
// (each leaving the model alone), a new variable written into every row and into the file, rows
// without a number, and the run from the model's command.

#include "DataFixture.h"

#include "model/data/OperarVarDlg.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace modeltest;

namespace {

// Drives COperarVarDlg mostly without showing it: aplicar fills in the text and confirms, and the
// tests read the answer, the messages in boxes and the model afterwards. The last test goes
// through the command and a real modal run instead.
class ModelDataOperarVar : public ModelDataTest {
protected:
    void SetUp() override
    {
        ModelDataTest::SetUp();
        registered.push_back(modeldoc::OperarVarDlg);
    }

    CVantroDoc* novoDoc(const Forma& f = Forma())
    {
        // The counter gives each document its own file, operar1.vtq, operar2.vtq and so on, so a
        // test can open several.
        return abrirModelo(QStringLiteral("operar%1.vtq").arg(++contador), f);
    }

    // Applies the text in a dialog on the document; the dialog's answer (0 while open).
    int aplicar(CVantroDoc* doc, const QString& texto)
    {
        COperarVarDlg dlg(doc);
        // The dialog is not run, so its set-up is called by hand; it must come before setText, as
        // it writes the default text into the box. OnOK on a refused text leaves the result at 0.
        dlg.OnInitDialog();
        dlg.item<QLineEdit>(COperarVarDlg::IDC_EXPRESSAO)->setText(texto);
        dlg.OnOK();
        return dlg.result();
    }

    QStringList textos() const
    {
        QStringList t;
        for (const fw::MessageBoxCall& c : boxes.calls())
            t << c.text;
        return t;
    }

    int contador = 0;
};

// Of the model's four variables the three numeric ones are listed. Independent variables are x1,
// x2 in order and the dependent one is y1.
TEST_F(ModelDataOperarVar, ListsNumericVariablesWithTheirAliases)
{
    CVantroDoc* doc = novoDoc();
    ASSERT_NE(doc, nullptr);
    COperarVarDlg dlg(doc);
    dlg.OnInitDialog();
    const auto& v = dlg.GetVariaveis();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].alias, QStringLiteral("x1"));
    EXPECT_EQ(v[1].alias, QStringLiteral("x2"));
    EXPECT_EQ(v[1].nome, QStringLiteral("Quartos"));
    EXPECT_EQ(v[2].alias, QStringLiteral("y1"));
    // The position among the numeric variables, from 0, which is also the price's index in a row's
    // Valores.
    EXPECT_EQ(v[2].numerica, 2);
    kit::PropertyGridItem* categoria = dlg.GetGrade()->GetCategory(0);
    ASSERT_NE(categoria, nullptr);
    EXPECT_EQ(categoria->GetCaption(), QStringLiteral("Variáveis Numéricas"));
    ASSERT_EQ(categoria->GetChildCount(), 3);
    EXPECT_EQ(categoria->GetChild(2)->GetCaption(), QStringLiteral("Preço"));
    EXPECT_EQ(categoria->GetChild(2)->GetValue(), QStringLiteral("y1"));
    auto* edit = dlg.item<QLineEdit>(COperarVarDlg::IDC_EXPRESSAO);
    EXPECT_EQ(edit->text(), QStringLiteral("Nova variável = "));
    // Just the name is selected, so typing replaces it and keeps the " = " after it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Nova variável"));
    EXPECT_EQ(edit->maxLength(), 512);
}

TEST_F(ModelDataOperarVar, RefusedTextsLeaveTheDialogOpenAndTheModelAlone)
{
    const QString semVariavel = QStringLiteral("É necessário definir pelo menos uma variável para esta operação!");
    struct Caso {
        QString texto;
        QStringList mensagens;  // empty entry: the parser's own text
    };
    // Expressions take aliases, not names, so "Quartos" is unknown, and of two unknown variables
    // the first is reported. Positions count from 1 over the whole text, name included: in "v = x1
    // # 2" the "#" is the eighth character.
    const Caso casos[] = {
        {"Sem igual", {"Expressão matemática incorreta!"}},
        {"Total = 2 * 3", {semVariavel}},
        {"v = x9 + x8", {"Variável x9 não existe!"}},
        {"v = Quartos * 2", {"Variável Quartos não existe!"}},
        // The parser's complaints in the program's words, counted from the start of the text.
        {"v = x1 +", {"Erro na expressão: a expressão termina antes de estar completa."}},
        {"v = x1 # 2", {"Erro na expressão: \"#\" não é variável, número nem função conhecida na posição 8."}},
        {"v = (x1 * 2", {"Erro na expressão: falta fechar um parêntese."}},
        {"v = sin(x1; 2)", {"Erro na expressão: argumentos demais para a função \"sin\" na posição 5."}},
        {"v = x1 x2", {"Erro na expressão: \"x2\" inesperado na posição 8; falta um operador antes dele?"}},
        {" = x1 * 2", {"Digite o nome da variável."}},
        {"area = x1 * 2", {"Já existe uma variável com o nome \"area\"."}},
    };
    // One document serves all the cases: if a refused text changed it, the checks at the end of
    // the loop would fail.
    CVantroDoc* doc = novoDoc();
    ASSERT_NE(doc, nullptr);
    for (const Caso& c : casos) {
        boxes.clear();
        EXPECT_EQ(aplicar(doc, c.texto), 0) << c.texto.toStdString();
        const QStringList vistos = textos();
        // The counts must agree before the messages are compared by index.
        ASSERT_EQ(vistos.size(), c.mensagens.size()) << c.texto.toStdString() << vistos.join('|').toStdString();
        for (int i = 0; i < vistos.size(); ++i)
            if (!c.mensagens[i].isEmpty())
                EXPECT_EQ(vistos[i], c.mensagens[i]) << vistos[i].toStdString();
            else
                EXPECT_FALSE(vistos[i].isEmpty());
        EXPECT_EQ(doc->m_Modelo.Resultados.Nv, 4);
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(ModelDataOperarVar, AppendsTheVariableToEveryRowAndSavesIt)
{
    Forma f;
    // The first sale starts excluded. It still gets its value in the new column, but it is not
    // among the 11 considered.
    f.excluidas = 1;
    CVantroDoc* doc = novoDoc(f);
    ASSERT_NE(doc, nullptr);
    CModelo& m = doc->m_Modelo;
    m.Resultados.Calculado = 1;
    // Settings the operation has no business with, given values of their own so that losing them
    // would show.
    m.Pagina.m_Esq = 33;
    m.OpcoesRL.Metodo = 2;
    const int dep = m.Resultados.VarDep;
    // The fitted results go with the new variable: asked first, and No leaves everything.
    boxes.answer(fw::IDNO);
    // Answering No returns to the open dialog, hence 0, with the variables and the calculated
    // state as they were.
    EXPECT_EQ(aplicar(doc, QStringLiteral("Nova variável = x1 * 2")), 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("descarta os resultados calculados")));
    EXPECT_EQ(m.Resultados.Nv, 4);
    EXPECT_EQ(m.Resultados.Calculado, 1);
    boxes.clear();
    boxes.answer(fw::IDYES);
    ASSERT_EQ(aplicar(doc, QStringLiteral("Nova variável = x1 * 2")), fw::IDOK);
    EXPECT_EQ(boxes.calls().size(), 1u);
    // Accepting the dialog leaves nothing pending to save.
    EXPECT_FALSE(doc->IsModified());

    auto r = salvarERelir(doc);
    // The same checks run on the model in memory and on the one read back from the file, so a
    // field that is not saved shows up in the second pass.
    for (const CModelo* modelo : {&m, &r->m}) {
        const CModeloVariaveis& v = modelo->Variaveis;
        ASSERT_EQ(modelo->Resultados.Nv, 5);
        EXPECT_EQ(modelo->Resultados.NvNum, 4);
        EXPECT_EQ(v.Nome[4], L"Nova variável");
        // The description is everything after the equals sign, with its leading space.
        EXPECT_EQ(v.Descricao[4], L" x1 * 2");
        EXPECT_EQ(v.Tipo[4], 1);
        EXPECT_EQ(v.Classificacao[4], 1);
        EXPECT_EQ(v.Habilitada[4], 0);
        EXPECT_EQ(v.Decimais[4], 2);
        EXPECT_EQ(v.VarVinculada[4], -1);
        EXPECT_EQ(v.LarguraColuna[4], -1);
        // The new variable goes at the end, so the index of the dependent one still points to the
        // same variable.
        EXPECT_EQ(modelo->Resultados.VarDep, dep);
        EXPECT_EQ(modelo->Resultados.Calculado, 0);
        EXPECT_EQ(modelo->Resultados.NdConsid, 11);
        EXPECT_EQ(modelo->Pagina.m_Esq, 33);
        EXPECT_EQ(modelo->OpcoesRL.Metodo, 2);
        EXPECT_EQ(modelo->Identificacao.Nome, L"Vendas");
    }
    for (const CDadosModelo* d : {&doc->m_Dados, r->d.get()}) {
        ASSERT_EQ(d->Linhas.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            const CLinhaDados& l = *d->Linhas[size_t(i)];
            // Valores holds numeric variables alone: the new one is index 3 here but index 4 in
            // the lists above, which also count the text variable.
            EXPECT_DOUBLE_EQ(l.Valores[3], 2 * kArea[i]) << i;
            EXPECT_DOUBLE_EQ(l.Valores[2], kPreco[i]);
            EXPECT_EQ(l.Textos[0], L"Rua " + std::to_wstring(i + 1));
            EXPECT_EQ(l.Excluida, i == 0);
        }
        const CLinhaProjecao& p = *d->LinhasProjecao[0];
        EXPECT_DOUBLE_EQ(p.Valores[0], 1000);
        EXPECT_DOUBLE_EQ(p.Valores[1], 3);
        // The projection row gets a zero in the new column; the formula is not applied to it, or
        // this would be 2000.
        EXPECT_DOUBLE_EQ(p.Valores[3], 0);
    }
}

// The formula follows the display notation: the comma is the decimal mark, the dot groups
// thousands and the semicolon separates arguments. So "1.000 + x1" adds a thousand, and max(x2;
// 2,5) gives 2.5 for two rooms and 3 for three.
TEST_F(ModelDataOperarVar, DependentAliasDecimalCommaAndArgumentSeparator)
{
    struct Caso {
        QString texto;
        QString nome;
        std::function<double(int)> valor;
    };
    const Caso casos[] = {
        {"Unitário = y1 / x1", "Unitário", [](int i) { return kPreco[i] / kArea[i]; }},
        {"Piso=max(x2; 2,5)", "Piso", [](int i) { return std::max(kQuartos[i], 2.5); }},
        {"Grande = 1.000 + x1", "Grande", [](int i) { return 1000 + kArea[i]; }},
    };
    for (const Caso& c : casos) {
        // A new document per case, since an accepted formula adds a variable and the next one
        // would land at another index.
        CVantroDoc* doc = novoDoc();
        ASSERT_NE(doc, nullptr);
        boxes.clear();
        ASSERT_EQ(aplicar(doc, c.texto), fw::IDOK) << c.texto.toStdString() << textos().join('|').toStdString();
        EXPECT_EQ(QString::fromStdWString(doc->m_Modelo.Variaveis.Nome[4]), c.nome);
        for (int i = 0; i < 12; ++i)
            EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[size_t(i)]->Valores[3], c.valor(i)) << c.texto.toStdString() << i;
    }
}

TEST_F(ModelDataOperarVar, RowsWithoutANumberAreCountedAndAskedAbout)
{
    CVantroDoc* doc = novoDoc();
    ASSERT_NE(doc, nullptr);
    // Four sales have three rooms.
    boxes.answer(fw::IDNO);
    // Where x2 is 3 the divisor is zero and the result is not a finite number. One question covers
    // all four such rows, and No adds nothing.
    EXPECT_EQ(aplicar(doc, QStringLiteral("Razão = 1 / (x2 - 3)")), 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral(" 4 dado")));
    EXPECT_EQ(doc->m_Modelo.Resultados.Nv, 4);

    boxes.clear();
    boxes.answer(fw::IDYES);
    EXPECT_EQ(aplicar(doc, QStringLiteral("Razão = 1 / (x2 - 3)")), fw::IDOK);
    ASSERT_EQ(doc->m_Modelo.Resultados.Nv, 5);
    // After Yes the infinite result is stored as it is. The first sale has three rooms; the second
    // has two, giving 1 / (2 - 3) = -1.
    EXPECT_TRUE(std::isinf(doc->m_Dados.Linhas[0]->Valores[3]));
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[1]->Valores[3], -1.0);
}

TEST_F(ModelDataOperarVar, RunsFromTheModelsCommand)
{
    CVantroDoc* doc = novoDoc();
    ASSERT_NE(doc, nullptr);
    int vistos = 0;
    // The command does not return until the dialog closes, so the hook has to fill in the text and
    // press OK from inside.
    fw::ModalDialogHook hook([&vistos](QDialog* d) {
        ++vistos;
        auto* dlg = qobject_cast<COperarVarDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->resize(460, 380);
        quoraltest::screenshot(dlg, QStringLiteral("operar_variaveis"));
        auto* edit = dlg->item<QLineEdit>(COperarVarDlg::IDC_EXPRESSAO);
        // Typing replaces the selected default name.
        edit->insert(QStringLiteral("Dobro"));
        // Moves the cursor to the end without selecting, so the formula is added after "Dobro = "
        // and the box reads "Dobro = x2 * 2".
        edit->end(false);
        edit->insert(QStringLiteral("x2 * 2"));
        dlg->item<QPushButton>(fw::IDOK)->click();
    });
    ASSERT_TRUE(comando(doc, 34042));
    // Shows that the hook ran, and once; without this its checks could be skipped unnoticed.
    EXPECT_EQ(vistos, 1);
    ASSERT_EQ(doc->m_Modelo.Resultados.Nv, 5);
    EXPECT_EQ(doc->m_Modelo.Variaveis.Nome[4], L"Dobro");
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[7]->Valores[3], 2 * kQuartos[7]);
}

}  // namespace
