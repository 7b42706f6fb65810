// The sibling products' files: the exports read back at their offsets by an independent python
// reader, python-made files converted into models, and the files that must be refused.

#include "ModeloTeste.h"

#include "model/reports/ArquivosIrmaos.h"
#include "model/reports/ConversaoModelo.h"
#include "model/reports/RegisterModelReports.h"

#include "ShellWindows.h"
#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/StringTable.h"
#include "model/SenhaModelo.h"
#include "model/doc/InputSenha.h"
#include "model/doc/ModelWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reportstest;

namespace {

using Exportador = bool(CModelo&, CDadosModelo&, const QString&, const std::vector<int>&);

class SiblingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        RegisterModelReports();
    }
    void TearDown() override { fw::setProgramFolder(QString()); }

    std::function<Exportador> exportador(bool melkon)
    {
        return modeldoc::windows().Find(melkon ? modeldoc::ExportarModeloMelkon : modeldoc::ExportarModeloTordivex);
    }

    QTemporaryDir dir;
    SpreadsheetEnginePtr engine = motor();
};

double num(const QJsonValue& v)
{
    return v.toDouble();
}

TEST_F(SiblingTest, ExportsReadBackAtTheirOffsetsAndLeaveTheModelAsItWas)
{
    for (const bool melkon : {true, false}) {
        SCOPED_TRACE(melkon ? "Melkon" : "Tordivex");
        CModelo m;
        CDadosModelo d(engine.get());
        montar(m, d);
        m.Resultados.Metodo = 1;
        m.Resultados.DW(1, 0) = 1.85;
        m.Variaveis.VarVinculada[4] = 1;
        const Eigen::MatrixXd xAntes = d.XTransf;
        const int ndAntes = m.Resultados.NdConsid;
        const QString path = dir.filePath(melkon ? QStringLiteral("m.mlk") : QStringLiteral("m.tdx"));
        const auto exportar = exportador(melkon);
        ASSERT_TRUE(exportar);
        ASSERT_TRUE(exportar(m, d, path, {0, -1, -1, -1, -1, -1}));

        const QJsonObject f = lerIrmao(path, melkon ? "mlk" : "tdx");
        EXPECT_EQ(f["tag"].toString(), melkon ? QStringLiteral("Melkon 1.92") + QChar(0) : QStringLiteral("Tordivex 155"));
        EXPECT_EQ(f["codigo"].toString(), QStringLiteral("09664") + QChar(0));
        if (melkon) {  // Windows-1252 whatever the locale: "ã" is 0xE3
            EXPECT_TRUE(f["titulo"].toString().contains(QStringLiteral("e3")));
        }
        EXPECT_EQ(f["nome"].toString(), QStringLiteral("Vendas"));
        EXPECT_EQ(f["data"].toString(), QStringLiteral("01/02/2020") + QChar(0));
        EXPECT_EQ(f["tipologia"].toInt(), 2);  // the model's 3, counted from 0
        EXPECT_EQ(f["nvNum"].toInt(), 4);
        EXPECT_EQ(f["nd"].toInt(), 12);
        EXPECT_EQ(f["ndConsid"].toInt(), 10);
        EXPECT_EQ(f["nProj"].toInt(), 1);
        EXPECT_EQ(f["dependente"].toInt(), 3);
        EXPECT_EQ(f["vinculada"].toInt(), 1);
        EXPECT_EQ(f["metodo"].toInt(), 1);
        EXPECT_DOUBLE_EQ(num(f["dwCelula"]), 1.85);
        EXPECT_EQ(f["calculado"].toInt(), 1);
        EXPECT_EQ(f["protegido"].toInt(), 0);

        // Slots: the text variable takes none; the disabled one keeps its slot without results.
        const QJsonArray vars = f["variaveis"].toArray();
        ASSERT_EQ(vars.size(), 4);
        const char* nomes[] = {"Área", "Quartos", "Idade", "Preço"};
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(vars[n].toObject()["nome"].toString(), QString::fromUtf8(nomes[n]));
        EXPECT_EQ(vars[1].toObject()["classif"].toInt(), 3);
        EXPECT_EQ(vars[2].toObject()["habil"].toInt(), 0);
        EXPECT_EQ(num(vars[2].toObject()["coef"].toArray()[0]), 0.0);
        EXPECT_EQ(vars[0].toObject()["codigos"].toArray()[0].toInt(), 0);
        EXPECT_EQ(vars[3].toObject()["codigos"].toArray()[0].toInt(), 3);
        EXPECT_DOUBLE_EQ(num(vars[0].toObject()["coef"].toArray()[0]), m.Resultados.b(0, 0));
        EXPECT_DOUBLE_EQ(num(vars[3].toObject()["coef"].toArray()[0]), m.Resultados.b(2, 0));  // the intercept
        EXPECT_DOUBLE_EQ(num(vars[0].toObject()["elast"].toArray()[0]), 40.0);
        EXPECT_DOUBLE_EQ(num(vars[3].toObject()["elast"].toArray()[0]), 0.0);

        // Rows: texts by the mapping, left-out rows with zero residuals, the others y - (Xb + b0).
        const QJsonArray linhas = f["linhas"].toArray();
        ASSERT_EQ(linhas.size(), 12);
        const QJsonObject l0 = linhas[0].toObject(), l2 = linhas[2].toObject();
        EXPECT_EQ(l0["textos"].toArray()[0].toString(), QStringLiteral("Rua 1"));
        EXPECT_EQ(l0["excluida"].toInt(), 1);
        EXPECT_EQ(num(l0["residuos"].toArray()[0]), 0.0);
        EXPECT_EQ(l2["excluida"].toInt(), 0);
        const double estimado = m.Resultados.b(2, 0) + m.Resultados.b(0, 0) * std::sqrt(kArea[2]) +
                                m.Resultados.b(1, 0) * kQuartos[2];
        EXPECT_NEAR(num(l2["residuos"].toArray()[0]), std::log(kPreco[2]) - estimado, 1e-9);
        EXPECT_EQ(num(l2["valores"].toArray()[3]), kPreco[2]);
        EXPECT_EQ(l2["cores"].toArray()[0].toInt(), irmaos::kCorA);
        const QJsonObject p0 = f["projecao"].toArray()[0].toObject();
        EXPECT_EQ(p0["valores"].toArray().size(), 7);
        EXPECT_EQ(num(p0["valores"].toArray()[0]), 1000.0);
        EXPECT_EQ(num(p0["valores"].toArray()[6]), 0.0);
        EXPECT_EQ(p0["textos"].toArray()[0].toString(), QStringLiteral("Rua Nova"));
        if (melkon) {
            EXPECT_EQ(f["continua"].toArray()[2].toInt(), 1);
        }

        // The model and the views' matrices are as before.
        EXPECT_EQ(m.Resultados.NdConsid, ndAntes);
        EXPECT_TRUE(d.XTransf.isApprox(xAntes));
        EXPECT_EQ(QFileInfo(path).size(), f["tamanho"].toInt());
    }
}

TEST_F(SiblingTest, AProtectedModelAsksForItsPasswordAndWritesIt)
{
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d, false);
    m.Protegido = true;
    m.TipoSenha = 2;
    struct Caso {
        std::wstring senha;
        QString digitada;
        bool escrito;
        bool cancelado;
        std::wstring motivo;  // what the failure records for the user
    };
    for (const Caso& c : {Caso{L"abc", QStringLiteral("abc"), true, false, L""},
                          Caso{L"abcdefghijklm", QStringLiteral("abcdefghijklm"), false, false,
                               L"A senha tem mais de 12 caracteres e não cabe no arquivo."},
                          Caso{L"abc", QString(), false, true, L""}}) {
        m.Senha = SenhaParaArquivo(c.senha);
        fw::ModalDialogHook hook([&](QDialog* dlg) {
            auto* prompt = qobject_cast<CInputSenha*>(dlg);
            ASSERT_NE(prompt, nullptr);
            if (c.digitada.isEmpty()) {
                prompt->SendCommand(fw::IDCANCEL);
                return;
            }
            prompt->item<QLineEdit>(CInputSenha::IDC_SENHA)->setText(c.digitada);
            prompt->SendCommand(fw::IDOK);
        });
        const QString path = dir.filePath(QStringLiteral("p.tdx"));
        QFile::remove(path);
        d.Erro = {0, L"antigo", true};
        EXPECT_EQ(exportador(false)(m, d, path, std::vector<int>(6, -1)), c.escrito);
        EXPECT_EQ(d.Erro.Cancelado, c.cancelado);
        EXPECT_EQ(d.Erro.Texto, c.motivo);
        EXPECT_EQ(hook.count(), 1);
        EXPECT_EQ(QFileInfo::exists(path), c.escrito);
        if (c.escrito) {
            const QJsonObject f = lerIrmao(path, "tdx");
            EXPECT_EQ(f["senha"].toString(), QStringLiteral("abc"));
            EXPECT_EQ(f["protegido"].toInt(), 1);
            EXPECT_EQ(f["tipoSenha"].toInt(), 2);
            EXPECT_EQ(f["calculado"].toInt(), 0);
        }
    }
}

// A write that fails leaves the reason for the user (not a stale one, not "cancelled").
TEST_F(SiblingTest, AFailedWriteRecordsWhy)
{
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d);
    const QString pasta = dir.filePath(QStringLiteral("nao/existe"));
    d.Erro = {0, L"antigo", true};
    EXPECT_FALSE(exportador(true)(m, d, pasta + QStringLiteral("/m.mlk"), std::vector<int>(6, -1)));
    EXPECT_FALSE(d.Erro.Cancelado);
    EXPECT_FALSE(d.Erro.Texto.empty());
    EXPECT_NE(d.Erro.Texto, L"antigo");

    d.Erro = {0, L"antigo", true};
    EXPECT_EQ(d.ExportarExcel((pasta + QStringLiteral("/r.xlsx")).toStdString()), 0);
    EXPECT_FALSE(d.Erro.Cancelado);
    EXPECT_FALSE(d.Erro.Texto.empty());
    EXPECT_NE(d.Erro.Texto, L"antigo");
}

class SiblingConversionTest : public SiblingTest {
protected:
    void SetUp() override
    {
        SiblingTest::SetUp();
        python({script("irmaos.py"), QStringLiteral("fixtures"), dir.path()});
    }

    // Converts a fixture through the database document's table; the saved model's path or empty.
    QString converter(const QString& nome, const QString& destino)
    {
        const auto conv = shell::windows().Find(shell::ConverterModeloExterno);
        EXPECT_TRUE(conv);
        CModelo m;
        CDadosModelo d(engine.get());
        QString saida;
        files.answer(destino);
        return conv && conv(&m, &d, dir.filePath(nome), &saida) ? saida : QString();
    }

    fw::MessageBoxResponder boxes;
    fw::FileDialogResponder files;
};

TEST_F(SiblingConversionTest, SiblingFilesBecomeModels)
{
    struct Caso {
        const char* arquivo;
        int pergunta;  // the confirmation asked
        bool calculado;
    };
    for (const Caso c : {Caso{"casa.mlk", 6307, true}, Caso{"bravel54.bvr", 6306, true}, Caso{"bravel56.bvr", 6306, true},
                         Caso{"nao_calculado.mlk", 6307, false},
                         // The file left its dependent out: the model takes it into every fit.
                         Caso{"dependente_fora.mlk", 6307, false}}) {
        SCOPED_TRACE(c.arquivo);
        boxes.clear();
        boxes.answer(fw::IDYES);
        const QString destino = dir.filePath(QString::fromLatin1(c.arquivo) + QStringLiteral(".vtq"));
        ASSERT_EQ(converter(QString::fromLatin1(c.arquivo), destino), destino);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(c.pergunta));
        // The save dialog proposed the source's name as a model.
        const QString proposto = files.calls().back().path;
        EXPECT_TRUE(proposto.endsWith(QStringLiteral(".vtq"))) << proposto.toStdString();

        CModelo m;
        CDadosModelo d(engine.get());
        d.Modelo = &m;
        ASSERT_TRUE(d.LerModelo(destino.toStdString())) << QString::fromStdWString(d.Erro.Texto).toStdString();
        const CModeloResultados& r = m.Resultados;
        EXPECT_EQ(m.Identificacao.Nome, L"Vendas convertidas");
        EXPECT_EQ(m.Identificacao.Tipologia, 3);
        EXPECT_EQ(r.Nv, 8);
        EXPECT_EQ(r.NvNum, 3);
        EXPECT_EQ(r.Nd, 4);
        EXPECT_EQ(r.NdConsid, 3);
        EXPECT_EQ(r.VarDep, 7);
        EXPECT_TRUE(m.IsEnabled(7));
        EXPECT_EQ(r.NvConsid, 3);
        EXPECT_EQ(m.Variaveis.Nome[5], L"Área");
        EXPECT_EQ(m.Variaveis.Nome[0], L"Endereço");
        EXPECT_EQ(m.Variaveis.Classificacao[5], 1);  // sibling code 5
        EXPECT_EQ(m.Variaveis.Classificacao[6], 2);  // sibling code 3
        EXPECT_EQ(m.Variaveis.Classificacao[7], 7);  // the last numeric variable
        EXPECT_EQ(m.Variaveis.VarVinculada[7], 5);
        EXPECT_EQ(m.OpcoesRL.Metodo, 2);
        EXPECT_EQ(d.Linhas[0]->Textos[2], L"Praça");
        EXPECT_TRUE(d.Linhas[1]->Excluida);
        EXPECT_EQ(d.Linhas[2]->Valores[0], 2100.0);
        EXPECT_EQ(r.Calculado != 0, c.calculado);
        if (c.calculado) {
            EXPECT_EQ(r.Ne, 2);
            EXPECT_EQ(r.NeSelec, 1);
            EXPECT_EQ(r.Transformacoes(0, 1), 3);
            EXPECT_EQ(r.b(0, 1), 11.0);  // Área, an independent
            EXPECT_EQ(r.b(2, 1), 31.0);  // the dependent's slot holds the intercept
            EXPECT_DOUBLE_EQ(r.crescEst(0, 1), 0.5);
        }
        const bool bravel = QByteArray(c.arquivo).startsWith("bravel54");
        ASSERT_EQ(d.LinhasProjecao.size(), 1u);
        EXPECT_EQ(d.LinhasProjecao[0]->Valores[0], bravel ? 0.0 : 1000.0);
    }
}

TEST_F(SiblingConversionTest, BadFilesAreRefusedAndNothingIsSaved)
{
    struct Caso {
        const char* arquivo;
        std::vector<int> respostas;
        std::vector<int> mensagens;
    };
    for (const Caso& c : {Caso{"danificado.bvr", {}, {6314}}, Caso{"outro.mlk", {}, {6308}},
                          Caso{"versao2.mlk", {}, {6308}}, Caso{"bravel4.bvr", {fw::IDYES}, {6306, 6308}},
                          Caso{"truncado.mlk", {fw::IDYES}, {6307, 6308}},
                          Caso{"capacidade.mlk", {fw::IDYES}, {6307, 6308}}, Caso{"casa.mlk", {fw::IDNO}, {6307}}}) {
        SCOPED_TRACE(c.arquivo);
        boxes.clear();
        for (const int a : c.respostas)
            boxes.answer(a);
        const QString destino = dir.filePath(QStringLiteral("recusado.vtq"));
        EXPECT_TRUE(converter(QString::fromLatin1(c.arquivo), destino).isEmpty());
        ASSERT_EQ(boxes.calls().size(), c.mensagens.size());
        for (size_t i = 0; i < c.mensagens.size(); ++i)
            EXPECT_EQ(boxes.calls()[i].text, fw::LoadString(c.mensagens[i]));
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    // A read-only file is refused before it is read (as root the test cannot make one).
    const QString ro = dir.filePath(QStringLiteral("casa.mlk"));
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    if (!QFileInfo(ro).isWritable()) {
        boxes.clear();
        EXPECT_TRUE(converter(QStringLiteral("casa.mlk"), dir.filePath(QStringLiteral("ro.vtq"))).isEmpty());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6304));
    }
}

TEST_F(SiblingConversionTest, AProtectedFileBecomesAModelWithItsPasswordHashed)
{
    boxes.answer(fw::IDYES);
    const QString destino = dir.filePath(QStringLiteral("protegido.vtq"));
    ASSERT_EQ(converter(QStringLiteral("protegido.mlk"), destino), destino);
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("segredo"));
    CModelo m;
    CDadosModelo d(engine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(destino.toStdString()));
    EXPECT_TRUE(m.Protegido);
    EXPECT_TRUE(SenhaEhHash(m.Senha));
    EXPECT_TRUE(ConferirSenha(m.Senha, L"segredo"));
}

TEST_F(SiblingConversionTest, AnExportedMelkonFileConvertsBackToTheSameModel)
{
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d);
    const QString mlk = dir.filePath(QStringLiteral("volta.mlk"));
    ASSERT_TRUE(exportador(true)(m, d, mlk, {0, -1, -1, -1, -1, -1}));
    boxes.answer(fw::IDYES);
    const QString destino = dir.filePath(QStringLiteral("volta.vtq"));
    ASSERT_EQ(converter(QStringLiteral("volta.mlk"), destino), destino);
    CModelo v;
    CDadosModelo dv(engine.get());
    dv.Modelo = &v;
    ASSERT_TRUE(dv.LerModelo(destino.toStdString()));
    EXPECT_EQ(v.Identificacao.Tipologia, m.Identificacao.Tipologia);
    EXPECT_EQ(v.Resultados.NdConsid, m.Resultados.NdConsid);
    EXPECT_EQ(v.Resultados.NvConsid, m.Resultados.NvConsid);
    // The independents' coefficients and the intercept keep their rows.
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(v.Resultados.b(k, 0), m.Resultados.b(k, 0)) << k;
    EXPECT_EQ(v.Resultados.Transformacoes(2, 0), 3);
    EXPECT_EQ(dv.Linhas[3]->Textos[0], L"Rua 4");
}

}  // namespace
