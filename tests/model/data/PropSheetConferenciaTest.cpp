// The model property sheet on names and attributes it was given and the user did not edit: names
// unfit for a model are refused whoever gave them, and the types page writes back only what the
// user changed.

#include "DataFixture.h"
#include "FolhaTeste.h"

#include "model/data/PropModelSheet.h"
#include "model/data/PropNomeVariaveis.h"
#include "model/data/PropTipoVariaveis.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/PropertySheet.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace modeltest;

namespace {

class PropSheetConferencia : public ModelDataTest {
protected:
    void SetUp() override
    {
        ModelDataTest::SetUp();
        modeldata::RegistrarTextosDados();
    }

    // A working copy as a caller fills it: the names given, every variable numeric and enabled.
    static modeldoc::CPropModelSheetDados copia(const QStringList& nomes)
    {
        modeldoc::CPropModelSheetDados d;
        d.Aparencia = 4;
        const int n = int(nomes.size());
        CModeloVariaveis& v = d.Variaveis;
        for (const QString& nome : nomes) {
            v.Nome.push_back(nome.toStdWString());
            v.Descricao.emplace_back();
        }
        for (Eigen::VectorXi* x : {&v.Crescimento, &v.Tipo, &v.Classificacao, &v.Continua, &v.Decimais, &v.Reserva,
                                   &v.Habilitada, &v.VarVinculada, &v.Unitario, &v.LarguraColuna, &v.TransformacaoRL})
            x->setZero(n);
        v.Tipo.setOnes();
        v.Classificacao.setOnes();
        v.Habilitada.setOnes();
        v.Decimais.setConstant(2);
        return d;
    }
};

TEST_F(PropSheetConferencia, NamesItWasGivenAreCheckedBeforeItCloses)
{
    struct Caso {
        QStringList nomes;
        int errada;        // the entry the refusal shows
        QString mensagem;  // the refusal
        QString correcao;  // the name the user gives it then
    };
    const Caso casos[] = {
        {{"Área", "Área", "Preço"}, 0, QStringLiteral("Já existe uma variável com o nome \"Área\"."), "Área útil"},
        {{"Área", " ", "Preço"}, 1, QStringLiteral("Digite o nome da variável."), "Quartos"},
        {{"Preço", "AREA", "área"}, 1, QStringLiteral("Já existe uma variável com o nome \"AREA\"."), "Vagas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nomes.join(u'|').toStdString());
        modeldoc::CPropModelSheetDados dados = copia(c.nomes);
        CPropModelSheet s(dados);
        s.Create();
        QCoreApplication::processEvents();
        // Only the first page was seen: OK is refused on the names, and the names page shows the
        // entry that is wrong.
        boxes.clear();
        s.OnOK();
        EXPECT_TRUE(s.isVisible());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.mensagem);
        EXPECT_EQ(s.GetActivePage(), s.GetPaginaNomes());
        EXPECT_EQ(s.GetPaginaNomes()->GetLista()->GetSelItem(), c.errada);
        if (&c == &casos[0])
            quoraltest::screenshot(&s, QStringLiteral("propriedades_nomes_recusados"));

        folhateste::renomear(s.GetPaginaNomes(), c.errada, c.correcao);
        boxes.clear();
        boxes.answer(fw::IDOK);  // "Deseja salvar as alterações ?"
        s.OnOK();
        EXPECT_EQ(s.result(), fw::IDOK);
        ASSERT_EQ(dados.Variaveis.Nome.size(), size_t(c.nomes.size()));
        EXPECT_EQ(QString::fromStdWString(dados.Variaveis.Nome[size_t(c.errada)]), c.correcao);
        // Each entry came from the variable in its place.
        ASSERT_EQ(dados.Origens.size(), size_t(c.nomes.size()));
        for (int i = 0; i < int(c.nomes.size()); ++i)
            EXPECT_EQ(dados.Origens[size_t(i)], std::make_pair(2, i));
    }
}

TEST_F(PropSheetConferencia, TheWizardChecksTheNamesAtFinishToo)
{
    modeldoc::CPropModelSheetDados dados = copia({"Área", "Área"});
    dados.Aparencia = 6;
    CPropModelSheet s(dados);
    s.Create();
    QCoreApplication::processEvents();
    // The working copy changed behind the names page (as a caller could): Finish still refuses.
    ASSERT_TRUE(s.GetSheet()->SetActivePage(3));
    boxes.clear();
    s.button(kit::ID_WIZFINISH)->click();
    EXPECT_TRUE(s.isVisible());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Já existe uma variável com o nome \"Área\"."));
}

TEST_F(PropSheetConferencia, TheTypesPageWritesBackOnlyWhatTheUserChanged)
{
    // A classification the list cannot show (0) and one it can (3), decimals beyond the spin's.
    modeldoc::CPropModelSheetDados dados = copia({"Área", "Quartos", "Preço"});
    CModeloVariaveis& v = dados.Variaveis;
    v.Classificacao << 0, 3, 0;
    v.Decimais << 12, 0, 2;
    v.Continua << 5, 0, 1;
    const CModeloVariaveis antes = v;
    {
        // Only looked at.
        modeldoc::CPropModelSheetDados d = dados;
        CPropModelSheet s(d);
        s.Create();
        QCoreApplication::processEvents();
        ASSERT_TRUE(s.GetSheet()->SetActivePage(2));
        s.GetPaginaTipos()->Propriedade(2)->Select();
        s.GetPaginaTipos()->Propriedade(0)->Select();
        s.OnOK();
        EXPECT_EQ(s.result(), fw::IDOK);
        EXPECT_EQ(d.Variaveis.Classificacao, antes.Classificacao);
        EXPECT_EQ(d.Variaveis.Decimais, antes.Decimais);
        EXPECT_EQ(d.Variaveis.Continua, antes.Continua);
    }

    // The user makes the price the dependent from its drop-down and gives rooms a description:
    // those are written, the rest stays.
    CPropModelSheet s(dados);
    s.Create();
    QCoreApplication::processEvents();
    ASSERT_TRUE(s.GetSheet()->SetActivePage(2));
    CPropTipoVariaveis* p3 = s.GetPaginaTipos();
    folhateste::escolher(p3->GetLista(), p3->Propriedade(2), QStringLiteral("Dependente"));
    p3->Propriedade(1)->Select();
    p3->GetDescricao()->setPlainText(QStringLiteral("Dormitórios"));
    quoraltest::screenshot(&s, QStringLiteral("propriedades_tipos_dependente"));
    s.OnOK();
    EXPECT_EQ(s.result(), fw::IDOK);
    EXPECT_EQ(v.Classificacao, Eigen::Vector3i(0, 3, 7));
    EXPECT_EQ(v.Descricao[1], L"Dormitórios");
    EXPECT_EQ(v.Decimais, antes.Decimais);
    EXPECT_EQ(v.Continua, antes.Continua);
}

}  // namespace
