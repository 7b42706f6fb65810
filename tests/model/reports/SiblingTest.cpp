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
#include "platform/spreadsheet/Package.h"
#include "support/TmpDirAs.h"
#include "support/CancelarJanela.h"
#include "support/ShareCalada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <regex>

using namespace reportstest;

namespace {

using Exportador = bool(CModelo&, CDadosModelo&, const QString&, const std::vector<int>&);

// Takes models out to the sibling formats and back. Exports run through handlers found in the
// window table, and a python reader, or a byte comparison with golden files, judges what they
// wrote. Conversions run the other way: fixtures made by python go through the converter, with
// dialogs answered by responders, and the saved model is loaded into a fresh pair of objects for
// checking. The fixture owns the temporary folder all files live in and the spreadsheet engine
// that the models of a test share. Handlers must be registered and dialog answers queued before a
// command runs.
class SiblingTest : public ::testing::Test {
protected:
    // The exports are looked up in a table, so RegisterModelReports() has to run before
    // exportador() is first called.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        RegisterModelReports();
    }
    // The program folder is set through a free function and outlives the fixture, so it is cleared
    // here for the tests that follow.
    void TearDown() override { fw::setProgramFolder(QString()); }

    // The handler comes out of the window table instead of being called by name, so each export
    // test covers its registration too.
    std::function<Exportador> exportador(bool melkon)
    {
        return modeldoc::windows().Find(melkon ? modeldoc::ExportarModeloMelkon : modeldoc::ExportarModeloTordivex);
    }

    QTemporaryDir dir;
    // CDadosModelo gets the bare pointer from engine.get(). As a member of the fixture the engine
    // outlives the models, which are locals of the test bodies.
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
        // These cells are set after montar(), which leaves them alone, so that the file has a
        // method, a DW value and a link to show. The link joins the dependent Preço, variable 4,
        // to Quartos, variable 1.
        m.Resultados.Metodo = 1;
        m.Resultados.DW(1, 0) = 1.85;
        m.Variaveis.VarVinculada[4] = 1;
        // Copies taken before the export: the matrix and the row count are compared with them at
        // the end to show that exporting left the model's working state alone.
        const Eigen::MatrixXd xAntes = d.XTransf;
        const int ndAntes = m.Resultados.NdConsid;
        const QString path = dir.filePath(melkon ? QStringLiteral("m.mlk") : QStringLiteral("m.tdx"));
        const auto exportar = exportador(melkon);
        ASSERT_TRUE(exportar);
        // The list has one entry for each text field of a record, holding the index of the text
        // variable that fills it, or -1 for none. Here only the first field is filled, from
        // Endereço.
        ASSERT_TRUE(exportar(m, d, path, {0, -1, -1, -1, -1, -1}));

        const QJsonObject f = lerIrmao(path, melkon ? "mlk" : "tdx");
        // Both tags come to twelve characters: "Melkon 1.92" has eleven and a closing zero,
        // "Tordivex 155" fills all twelve and has none.
        EXPECT_EQ(f["tag"].toString(), melkon ? QStringLiteral("Melkon 1.92") + QChar(0) : QStringLiteral("Tordivex 155"));
        EXPECT_EQ(f["codigo"].toString(), QStringLiteral("09664") + QChar(0));
        if (melkon) {  // Windows-1252 whatever the locale: "ã" is 0xE3
            EXPECT_TRUE(f["titulo"].toString().contains(QStringLiteral("e3")));
        }
        EXPECT_EQ(f["nome"].toString(), QStringLiteral("Vendas"));
        EXPECT_EQ(f["data"].toString(), QStringLiteral("01/02/2020") + QChar(0));
        // Melkon counts from 0 (its files convert back with 1 added); Tordivex takes the model's 3.
        EXPECT_EQ(f["tipologia"].toInt(), melkon ? 2 : 3);
        // Five variables less the one text make 4, and twelve rows less the two that montar()
        // leaves out make 10.
        EXPECT_EQ(f["nvNum"].toInt(), 4);
        EXPECT_EQ(f["nd"].toInt(), 12);
        EXPECT_EQ(f["ndConsid"].toInt(), 10);
        EXPECT_EQ(f["nProj"].toInt(), 1);
        // The file counts numeric variables only. Preço is variable 4 of the model but slot 3
        // here, since the text at index 2 is passed over; Quartos comes before that text and stays
        // at 1.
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
        // Class codes differ between the two sides: Quartos is class 2 in the model and 3 in the
        // file. The conversion test below expects the same pair the other way round.
        EXPECT_EQ(vars[1].toObject()["classif"].toInt(), 3);
        EXPECT_EQ(vars[2].toObject()["habil"].toInt(), 0);
        EXPECT_EQ(num(vars[2].toObject()["coef"].toArray()[0]), 0.0);
        EXPECT_EQ(vars[0].toObject()["codigos"].toArray()[0].toInt(), 0);
        EXPECT_EQ(vars[3].toObject()["codigos"].toArray()[0].toInt(), 3);
        // The model stores results without gaps, Área in row 0, Quartos in row 1 and the intercept
        // in row 2. The file keeps a slot for the disabled Idade, so row 2 turns up in slot 3, the
        // dependent's.
        EXPECT_DOUBLE_EQ(num(vars[0].toObject()["coef"].toArray()[0]), m.Resultados.b(0, 0));
        EXPECT_DOUBLE_EQ(num(vars[3].toObject()["coef"].toArray()[0]), m.Resultados.b(2, 0));  // the intercept
        // crescEst is a fraction in the model and a percentage in the file: 0.4 is written as 40.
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
        // Row 2 is the first one kept: area 2100, 4 rooms, price 545. The estimate applies the
        // transformations of montar(), so the area enters as its square root, about 45.83, the
        // rooms as they are, and the residual is taken from ln 545, about 6.30. The tolerance
        // allows for sums added in another order.
        const double estimado = m.Resultados.b(2, 0) + m.Resultados.b(0, 0) * std::sqrt(kArea[2]) +
                                m.Resultados.b(1, 0) * kQuartos[2];
        EXPECT_NEAR(num(l2["residuos"].toArray()[0]), std::log(kPreco[2]) - estimado, 1e-9);
        EXPECT_EQ(num(l2["valores"].toArray()[3]), kPreco[2]);
        EXPECT_EQ(l2["cores"].toArray()[0].toInt(), irmaos::kCorA);
        const QJsonObject p0 = f["projecao"].toArray()[0].toObject();
        // A projection record has seven value fields, more than the model's four numeric
        // variables: the item's area is in the first and the last one stays at zero.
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
    // The second password has thirteen letters, one over the limit. It is typed just as it was
    // stored, so the refusal comes from its length and not from a mismatch. The third case, with
    // nothing to type, stands for Cancel.
    for (const Caso& c : {Caso{L"abc", QStringLiteral("abc"), true, false, L""},
                          Caso{L"abcdefghijklm", QStringLiteral("abcdefghijklm"), false, false,
                               L"A senha tem mais de 12 caracteres e não cabe no arquivo."},
                          Caso{L"abc", QString(), false, true, L""}}) {
        m.Senha = SenhaParaArquivo(c.senha);
        // The export blocks inside its modal prompt, so the answer has to be in place before the
        // call. The hook lives for one case, which lets its count show that the password was asked
        // for exactly once.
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
        // All cases write to the same path; without this removal the file of the first case would
        // make the refused ones look written.
        QFile::remove(path);
        // The error record starts with an old text and the cancelled mark. A successful export
        // must clear both, a refusal must replace them, and a cancel must drop the text but keep
        // the mark.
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
    // Neither folder level is ever created, so both writes below fail at the path itself, whatever
    // the model holds.
    const QString pasta = dir.filePath(QStringLiteral("nao/existe"));
    d.Erro = {0, L"antigo", true};
    EXPECT_FALSE(exportador(true)(m, d, pasta + QStringLiteral("/m.mlk"), std::vector<int>(6, -1)));
    EXPECT_FALSE(d.Erro.Cancelado);
    EXPECT_FALSE(d.Erro.Texto.empty());
    EXPECT_NE(d.Erro.Texto, L"antigo");

    d.Erro = {0, L"antigo", true};
    // The spreadsheet export reports failure by returning 0 instead of false, but is held to the
    // same rule for the error record.
    EXPECT_EQ(d.ExportarExcel((pasta + QStringLiteral("/r.xlsx")).toStdString()), 0);
    EXPECT_FALSE(d.Erro.Cancelado);
    EXPECT_FALSE(d.Erro.Texto.empty());
    EXPECT_NE(d.Erro.Texto, L"antigo");
}

// Adds what a conversion needs: python-made files in the temporary folder, and responders that
// answer the message boxes and the save dialog from queues filled before the command starts.
class SiblingConversionTest : public SiblingTest {
protected:
    // The base set-up goes first because the helper writes its files into the folder checked
    // there. python() fails the test if the script ends with an error.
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
        // The save dialog opens inside the conversion, so its answer is queued before the call.
        files.answer(destino);
        // An empty result covers a refusal, a cancelled command and a handler that was not found;
        // the tests tell them apart by the boxes shown.
        return conv && conv(&m, &d, dir.filePath(nome), &saida) ? saida : QString();
    }

    fw::MessageBoxResponder boxes;
    fw::FileDialogResponder files;
};

// Each fixture goes the whole way: confirmation, save dialog, model file, then a load into new
// objects. The checks thus see what was saved, not what the converter held in memory.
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
        // The responder keeps its calls from case to case; clearing it makes the count of one
        // below speak of this file alone.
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
        // LerModelo() is given no model: it fills the one that Modelo points to, so the pointer
        // must be set first.
        d.Modelo = &m;
        ASSERT_TRUE(d.LerModelo(destino.toStdString())) << QString::fromStdWString(d.Erro.Texto).toStdString();
        const CModeloResultados& r = m.Resultados;
        EXPECT_EQ(m.Identificacao.Nome, L"Vendas convertidas");
        EXPECT_EQ(m.Identificacao.Tipologia, 3);
        // A converted model opens with the five record texts, then come the numeric variables: 5 +
        // 3 makes 8, Área is at 5, and the dependent, the last of them, at 7.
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
            // Two models were listed and the second is the selected one, so the results are read
            // from column 1.
            EXPECT_EQ(r.Ne, 2);
            EXPECT_EQ(r.NeSelec, 1);
            EXPECT_EQ(r.Transformacoes(0, 1), 3);
            EXPECT_EQ(r.b(0, 1), 11.0);  // Área, an independent
            EXPECT_EQ(r.b(2, 1), 31.0);  // the dependent's slot holds the intercept
            EXPECT_DOUBLE_EQ(r.crescEst(0, 1), 0.5);
        }
        // The flag holds for bravel54 only, whose item comes back with 0 as its first value. The
        // bravel56 item brings its 1000, as the Melkon ones do.
        const bool bravel = QByteArray(c.arquivo).startsWith("bravel54");
        ASSERT_EQ(d.LinhasProjecao.size(), 1u);
        EXPECT_EQ(d.LinhasProjecao[0]->Valores[0], bravel ? 0.0 : 1000.0);
    }
}

// A sibling export and a conversion into a model, written to a share that stops answering at the
// flush: the window of the writing shows while the share is silent, and its "Cancelar" ends the
// command without a word; once the share answers again and the writing given up has ended, the
// old file is whole, and a new one is not there.
TEST_F(SiblingConversionTest, CancelarOfAWriteTheShareHoldsKeepsTheOldFile)
{
    // The commands write through the share while the checks look straight into this folder behind
    // it, so they need no answer from the share.
    const QString fundo = dir.filePath(QStringLiteral("fundo"));
    ShareCalada share(dir.filePath(QStringLiteral("share")), fundo);
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d);
    const struct {
        const char* what;
        QString janela;
        QString arquivo;
        bool existe; // an old file to be kept
        std::function<bool(const QString&)> comando;
    } cases[] = {
        {"the Melkon export", QStringLiteral("Exportar modelo"), QStringLiteral("m.mlk"), true,
         [&](const QString& path) {
             // A command that did not write must have been marked as cancelled; a failure of any
             // other kind is reported with its text.
             const bool ok = exportador(true)(m, d, path, std::vector<int>(6, -1));
             EXPECT_TRUE(ok || d.Erro.Cancelado) << QString::fromStdWString(d.Erro.Texto).toStdString();
             return ok;
         }},
        {"a Melkon file converted", QStringLiteral("Salvar modelo"), QStringLiteral("casa.vtq"), false,
         [&](const QString& path) {
             boxes.answer(fw::IDYES);
             return !converter(QStringLiteral("casa.mlk"), path).isEmpty();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // Hidden files are cleared here and listed again at the end, so a temporary file left
        // behind by the abandoned writing would be seen.
        for (const QString& f : QDir(fundo).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(fundo).filePath(f));
        if (c.existe) {
            QFile f(QDir(fundo).filePath(c.arquivo));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("antigo") == 6);
        }
        // Only the flush is held back. The bytes may already have been written by then, which
        // makes this the late point at which giving up must still spare the old file.
        share.calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_FSYNC; });
        // Starts as true, so the check that nothing was written also fails if the command never
        // came to its end.
        bool escrito = true;
        const quoraltest::Cancelado r = quoraltest::cancelarJanela(
            c.janela, [&] { escrito = c.comando(dir.filePath(QStringLiteral("share/")) + c.arquivo); }, [&] { share.voltar(); });
        EXPECT_TRUE(r.cancelado) << "no window answered while the share was silent";
        EXPECT_FALSE(r.peloPrazo) << "the command waited for the share after Cancelar";
        EXPECT_FALSE(escrito);
        // The conversion asks first whether to convert; nothing after it.
        for (size_t i = c.existe ? 0 : 1; i < boxes.calls().size(); ++i)
            ADD_FAILURE() << boxes.calls()[i].text.toStdString();
        const QStringList esperado = c.existe ? QStringList{c.arquivo} : QStringList();
        // The abandoned writing finishes by itself after the share answers again, so the folder is
        // polled up to a time limit instead of being looked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(fundo).entryList(QDir::Files | QDir::Hidden) == esperado; },
                                    quoraltest::limiteMs(5000)))
            << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        if (c.existe) {
            QFile f(QDir(fundo).filePath(c.arquivo));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("antigo"));
        }
    }
}

TEST_F(SiblingConversionTest, BadFilesAreRefusedAndNothingIsSaved)
{
    struct Caso {
        const char* arquivo;
        std::vector<int> respostas;
        std::vector<int> mensagens;
    };
    // A file too short for either header, as a drop may bring one.
    {
        QFile curto(dir.filePath(QStringLiteral("curto.mlk")));
        ASSERT_TRUE(curto.open(QIODevice::WriteOnly));
        curto.write("MELKON");
    }
    // A sound file whose model cannot be saved (the temporary folder is a file) is not called
    // invalid: the box names the model not saved and why.
    {
        const QString arquivo = dir.filePath(QStringLiteral("tmpfile"));
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString destino = dir.filePath(QStringLiteral("casa.vtq"));
        boxes.clear();
        boxes.answer(fw::IDYES);
        {
            // The block keeps the replaced temporary folder to this one conversion; the checks and
            // the cases after it run with the usual one.
            const TmpDirAs tmp(arquivo);
            EXPECT_TRUE(converter(QStringLiteral("casa.mlk"), destino).isEmpty());
        }
        ASSERT_EQ(boxes.calls().size(), 2u);
        EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6307));
        EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("O modelo \"%1\" não foi gravado: não foi possível criar um "
                                                        "arquivo temporário em \"%2\": o nome é de um arquivo, não de "
                                                        "uma pasta.")
                                             .arg(destino, arquivo))
            << boxes.calls()[1].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    // The cases differ in where they stop. Those with no answer queued are refused before the
    // confirmation; bravel4, truncado and capacidade get a Yes and are refused only when read
    // further; casa.mlk is sound and stops because the answer is No.
    for (const Caso& c : {Caso{"danificado.bvr", {}, {6314}}, Caso{"outro.mlk", {}, {6308}}, Caso{"curto.mlk", {}, {6308}},
                          Caso{"versao2.mlk", {}, {6308}}, Caso{"bravel4.bvr", {fw::IDYES}, {6306, 6308}},
                          Caso{"truncado.mlk", {fw::IDYES}, {6307, 6308}},
                          Caso{"capacidade.mlk", {fw::IDYES}, {6307, 6308}}, Caso{"casa.mlk", {fw::IDNO}, {6307}}}) {
        SCOPED_TRACE(c.arquivo);
        boxes.clear();
        for (const int a : c.respostas)
            boxes.answer(a);
        const QString destino = dir.filePath(QStringLiteral("recusado.vtq"));
        EXPECT_TRUE(converter(QString::fromLatin1(c.arquivo), destino).isEmpty());
        // An assertion and not an expectation, because the loop below indexes the calls by the
        // number of expected messages.
        ASSERT_EQ(boxes.calls().size(), c.mensagens.size());
        // The questions ask about the file just chosen; a refusal names it.
        for (size_t i = 0; i < c.mensagens.size(); ++i)
            EXPECT_EQ(boxes.calls()[i].text,
                      c.mensagens[i] == 6306 || c.mensagens[i] == 6307
                          ? fw::LoadString(c.mensagens[i])
                          : fw::LoadString(c.mensagens[i]) + QStringLiteral("\n\n") + dir.filePath(QString::fromLatin1(c.arquivo)));
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    // A file marked read-only is refused before it is read (by its mode: the superuser too).
    const QString ro = dir.filePath(QStringLiteral("casa.mlk"));
    // Comes last because the cases above convert the same casa.mlk while it can still be written.
    // No answer is queued: the single box is the refusal, so the confirmation was never reached.
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    boxes.clear();
    EXPECT_TRUE(converter(QStringLiteral("casa.mlk"), dir.filePath(QStringLiteral("ro.vtq"))).isEmpty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6304) + QStringLiteral("\n\n") + ro);
}

// The password arrives readable in the Melkon file and must leave as a hash. The saved model is
// loaded again to check both that its Senha is a hash and that the original word still matches it.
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

// Exports and converts in one run, so differences between the two conventions must cancel out: the
// typology goes 3, 2, 3, and the coefficients return to rows 0 to 2 although the file spreads them
// over four slots.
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


// The golden sibling files (tests/model/golden) and the fixture models they were written from.

// Three text variables among four numeric ones (one disabled), a left-out row, a validation row, an
// address longer than its field. The complete model is calculated with two listed models (the
// second selected), a linked unit dependent, options away from their defaults and two items to
// value; the other one is not calculated and is protected by kSenhaIrmao.
const std::wstring kSenhaIrmao = L"Chave-12";

void modeloIrmao(CModelo& m, CDadosModelo& d, bool completo)
{
    // The sizes differ between the two models, and the result tables of the complete one get two
    // columns, which the fills at the end of this function count on.
    const int nd = 6, np = completo ? 2 : 1, ne = completo ? 2 : 1;
    m.Inicializar(7, 4, nd, np, ne);
    CModeloVariaveis& v = m.Variaveis;
    v.Nome = {L"Endereço", L"Área", L"Bairro", L"Quartos", L"Idade", L"Informante", L"Preço"};
    v.Descricao = {L"", L"Área privativa em m²", L"", L"Dormitórios", L"Idade aparente", L"", L"Preço à vista"};
    v.Tipo << 2, 1, 2, 1, 1, 2, 1;
    v.Classificacao << 8, 1, 8, 2, 4, 8, 7;
    v.Habilitada << 1, 1, 1, 1, 0, 1, 1;
    v.Crescimento << 0, 1, 0, 1, -1, 0, 0;
    v.Decimais << 0, 2, 0, 0, 1, 0, 2;
    v.Continua << 0, 1, 0, 0, 1, 0, 1;
    CModeloResultados& r = m.Resultados;
    // VarDep is an index among all seven variables. NvConsid counts the enabled numeric ones, the
    // dependent included: Área, Quartos and Preço, without the disabled Idade.
    r.VarDep = 6;
    r.NvConsid = 3;
    m.Identificacao.Nome = L"Apartamentos no centro";
    m.Identificacao.Autor = L"Avaliadora Conceição";
    m.Identificacao.Descricao = L"Seis ofertas e vendas; a primeira fora";
    m.Identificacao.DataCriacao = L"15/03/2021";
    m.Identificacao.Tipologia = 4;
    d.Modelo = &m;
    // Has to come after the sizes and variables of m and before the rows are touched: the loop
    // below writes into row objects that it takes as already made.
    d.Inicializar(&m, true, true);
    const double valores[nd][4] = {{72, 2, 10, 380000}, {95.5, 3, 4, 512000}, {60, 2, 25, 295000},
                                   {120, 4, 8, 690000}, {48, 1, 30, 210000}, {88, 3, 12, 455000}};
    const wchar_t* bairros[] = {L"Centro", L"Praça Velha", L"Norte", L"Centro", L"São José", L"Sul"};
    for (int i = 0; i < nd; ++i) {
        CLinhaDados& l = *d.Linhas[size_t(i)];
        // Values go in numeric order, Área, Quartos, Idade, Preço. Idade has its value in each row
        // although it is disabled.
        l.Valores << valores[i][0], valores[i][1], valores[i][2], valores[i][3];
        l.Textos = {i == 0 ? L"Avenida Governador Irineu Bornhausen, 3.140, bloco B, ap. 1201"
                           : L"Rua " + std::to_wstring(i + 10),
                    bairros[i], i % 2 ? L"Imobiliária Sul" : L"Proprietário"};
        // Row 4 is the validation row, and NdValid is set to 1 for it in the complete model below.
        l.Tipo = i == 4 ? 1 : 0;
    }
    d.ExcluirLinha(0);
    for (int p = 0; p < np; ++p) {
        d.LinhasProjecao[size_t(p)]->Valores.head(4) << 80 + p, 3, 5, 0;
        d.LinhasProjecao[size_t(p)]->Textos = {L"Rua Nova, " + std::to_wstring(p + 1), L"Centro", L"Cliente"};
    }
    // The protected model ends here, without results. What follows fills two columns and would not
    // fit its tables, made for a single model.
    if (!completo) {
        m.Protegido = true;
        m.TipoSenha = 1;
        m.Senha = SenhaParaArquivo(kSenhaIrmao);
        return;
    }
    v.VarVinculada[6] = 1;
    v.Unitario[6] = 1;
    COpcoesCalculoRL& o = m.OpcoesRL;
    // The method chosen in the options, 2, differs from the one recorded in the results, 1, so an
    // export that took one for the other would show.
    o.Metodo = 2, o.Reserva2 = 5, o.Reserva1 = true, o.SeleMod = false, o.MQ_MV = false;
    const bool transf[10] = {true, false, true, true, false, false, true, false, false, true};
    std::copy(std::begin(transf), std::end(transf), o.Transformacoes);
    r.Calculado = 1;
    r.NeSelec = 1;
    r.NdValid = 1;
    r.Metodo = 1;
    // Codes and exponents by enabled position (Área, Quartos, Preço); the rest by independent
    // position, the intercept last.
    r.Transformacoes << 0, 1, 1, 1, 3, 3, 0, 0;
    r.grau.setOnes();
    r.grau(0, 0) = 0.5;
    // The comma fill runs along the rows, so each pair is one variable in the two models: 0.031
    // and 0.0042 for Área, 0.052 and 0.061 for Quartos, 11.2 and 12.4 for the intercept. The
    // fourth row is unused, but Eigen expects a value for every cell.
    r.b << 0.031, 0.0042, 0.052, 0.061, 11.2, 12.4, 0, 0;
    r.t << 4.5, 5.1, 2.25, 3.5, 40.0, 41.5, 0, 0;
    r.stdt << 99.0, 99.5, 96.0, 98.5, 100.0, 100.0, 0, 0;
    r.crescEst << 0.35, 0.4, 0.12, 0.15, 0.0, 0.0, 0, 0;
    // The value sits in column 1, the selected model, and on row 1, the same number as the method
    // recorded above.
    r.DW(1, 1) = 1.85;
    r.Normalidade << 68, 70, 92, 95, 100, 99;
    r.Outliers << 0, 1;
    r.CorrelacaoReg << 0.91, 0.93;
    r.CorrelacaoEst << 0.9, 0.92;
    r.DesvioPadraoReg << 0.08, 0.07;
    r.DesvioPadraoEst << 41000, 38000;
    r.FCalculado << 25.5, 31.25;
    r.SignificanciaModelo << 0.99, 0.995;
}

// The mapping of record texts each golden file was exported with.
const std::vector<int>& mapeamentoIrmao(bool completo)
{
    // In the complete mapping the fields take Endereço, Informante, Bairro, then Informante and
    // Bairro again, and the sixth stays empty. The lists are static because the function returns a
    // reference to one of them.
    static const std::vector<int> todos{0, 2, 1, 2, 1, -1}, endereco{0, -1, -1, -1, -1, -1};
    return completo ? todos : endereco;
}

// Returns the unpacked bytes, or nothing if the file cannot be opened. The loop stops at the end
// and at a read error alike, so the caller must judge the content; the golden test rejects an
// empty result.
QByteArray lerGz(const QString& path)
{
    QByteArray out;
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return out;
    char buf[65536];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    gzclose(f);
    return out;
}

// Returns void because a fatal assertion needs that. gzwrite() reports the uncompressed bytes it
// took, 0 on an error, hence the comparison with the full size.
void gravarGz(const QString& path, const QByteArray& bytes)
{
    gzFile f = gzopen(QFile::encodeName(path).constData(), "wb9");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gzwrite(f, bytes.constData(), unsigned(bytes.size())), int(bytes.size()));
    gzclose(f);
}

// A file that cannot be opened reads as empty, so callers that must tell the two apart check for
// emptiness first.
QByteArray lerArquivo(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ends in a slash, as callers append the file name directly.
QString pastaGolden()
{
    return QStringLiteral(QUORAL_REPORTS_TEST_DIR "/../golden/");
}

// With QUORAL_UPDATE_GOLDEN set, the file written becomes the golden file.
void atualizarGolden(const QString& path, const QString& golden)
{
    // Callers run this before they compare, so with the variable set the comparison that follows
    // reads the golden file just written.
    if (!qEnvironmentVariableIsSet("QUORAL_UPDATE_GOLDEN"))
        return;
    if (golden.endsWith(QStringLiteral(".gz"))) {
        gravarGz(golden, lerArquivo(path));
        return;
    }
    // QFile::copy() does not overwrite, so an older golden file has to go first.
    QFile::remove(golden);
    ASSERT_TRUE(QFile::copy(path, golden));
}

// A sibling file against its golden bytes part by part: the header, then each data record and
// each projection record (their sizes and counts from the golden file's format), each part's first
// differing byte named.
void compararIrmao(irmaos::Formato formato, const QByteArray& esperado, const QByteArray& atual)
{
    // The counts come from the golden bytes alone. A wrong count in the file under test therefore
    // cannot shift the division into parts; it shows as a difference in the header.
    const irmaos::Layout& L = irmaos::LayoutDe(formato);
    const int nd = irmaos::LerI32(esperado, L.nd), np = irmaos::LerI32(esperado, L.nProj);
    struct Parte {
        std::string nome;
        qsizetype inicio, tamanho;
    };
    std::vector<Parte> partes{{"cabeçalho", 0, L.cabecalho}};
    for (int i = 0; i < nd; ++i)
        partes.push_back({"registro " + std::to_string(i), L.cabecalho + qsizetype(i) * L.registro, L.registro});
    const qsizetype projecao = L.cabecalho + qsizetype(nd) * L.registro;
    for (int i = 0; i < np; ++i)
        partes.push_back({"projeção " + std::to_string(i), projecao + qsizetype(i) * L.registroProj, L.registroProj});
    // The parts must add up to the golden file exactly: for the complete model, the header, six
    // records and two projection records. Otherwise the layout does not describe the file and the
    // part names would mislead.
    ASSERT_EQ(esperado.size(), projecao + qsizetype(np) * L.registroProj);
    // Only an expectation, so the parts are still compared when the sizes differ. mid() gives
    // fewer bytes, or none, past the end of a short file, and such a part counts as different.
    EXPECT_EQ(atual.size(), esperado.size());
    for (const Parte& p : partes) {
        const QByteArray e = esperado.mid(p.inicio, p.tamanho), a = atual.mid(p.inicio, p.tamanho);
        if (e == a)
            continue;
        // The search stops at the shorter of the two, so if one part is merely cut off the
        // position named is its length.
        qsizetype k = 0;
        while (k < std::min(e.size(), a.size()) && e[k] == a[k])
            ++k;
        ADD_FAILURE() << p.nome << ": first difference at byte " << k << " of the part";
    }
}

// A saved model against its golden .vtq: every part of the package, the save's own timestamps
// in the document properties left out.
void compararVtq(const QString& golden, const QString& path)
{
    // Unpacks every part into a map by name, so neither the order of the parts nor their
    // compression counts. The package only views the bytes, which the caller's argument keeps
    // alive until the contents are copied out.
    auto partes = [](const QByteArray& bytes) {
        // The first group is the opening tag, which "$1" puts back; the text up to the next "<" is
        // dropped. The element must still be there, only its time may differ.
        static const std::regex data("(<dcterms:(created|modified)[^>]*>)[^<]*");
        std::map<std::string, std::string> out;
        xls::ZipPackage pkg(std::string_view(bytes.constData(), size_t(bytes.size())));
        for (const xls::ZipPackage::Part& p : pkg.parts()) {
            const std::string conteudo = pkg.unpack(p);
            out[p.name] = p.name == "docProps/core.xml" ? std::regex_replace(conteudo, data, "$1") : conteudo;
        }
        return out;
    };
    const QByteArray g = lerArquivo(golden);
    ASSERT_FALSE(g.isEmpty()) << golden.toStdString();
    const auto esperado = partes(g), atual = partes(lerArquivo(path));
    // This direction finds parts that are missing or changed; the size check after the loop finds
    // extra ones.
    for (const auto& [parte, bytes] : esperado) {
        const auto it = atual.find(parte);
        ASSERT_NE(it, atual.end()) << parte;
        EXPECT_TRUE(it->second == bytes) << parte;
    }
    EXPECT_EQ(atual.size(), esperado.size());
}

// A converted model against the model its sibling file was exported from, for what the format
// carries: the numeric variables follow the five record texts, each text a leading part of the
// mapped one (the fields are shorter than some texts).
void esperarConvertido(const CModelo& m, const CDadosModelo& d, const std::vector<int>& mapa, const CModelo& c,
                       const CDadosModelo& dc)
{
    const CModeloResultados &r = m.Resultados, &rc = c.Resultados;
    EXPECT_EQ(c.Identificacao.Nome, m.Identificacao.Nome);
    EXPECT_EQ(c.Identificacao.Autor, m.Identificacao.Autor);
    EXPECT_EQ(c.Identificacao.Descricao, m.Identificacao.Descricao);
    EXPECT_EQ(c.Identificacao.DataCriacao, m.Identificacao.DataCriacao);
    EXPECT_EQ(c.Identificacao.Tipologia, m.Identificacao.Tipologia);
    EXPECT_EQ(c.Protegido, m.Protegido);
    if (m.Protegido) {
        // The two hashes cannot be compared with each other, as each save draws a new salt, so the
        // converted one is tried with the password itself.
        EXPECT_TRUE(ConferirSenha(c.Senha, kSenhaIrmao));
        EXPECT_EQ(c.TipoSenha, m.TipoSenha);
    }
    EXPECT_EQ(rc.NvNum, r.NvNum);
    EXPECT_EQ(rc.Nd, r.Nd);
    EXPECT_EQ(rc.NdConsid, r.NdConsid);
    EXPECT_EQ(rc.NdValid, r.NdValid);
    EXPECT_EQ(rc.Calculado, r.Calculado);
    EXPECT_EQ(rc.Ne, r.Ne);
    EXPECT_EQ(rc.NeSelec, r.NeSelec);
    // The converted model has its five texts in front, so a variable moves to 5 plus its position
    // among the numeric ones: Preço is variable 6 and numeric 3 in the source, and 8 here.
    EXPECT_EQ(rc.VarDep, 5 + m.VarToNumericIndex(r.VarDep));
    EXPECT_EQ(rc.NvConsid, r.NvConsid);
    // (A dependent linked to nothing leaves the link's cell at 0: it reads back linked to the
    // first numeric variable.)
    if (const int vinculada = m.Variaveis.VarVinculada[r.VarDep]; vinculada >= 0) {
        EXPECT_EQ(c.Variaveis.VarVinculada[rc.VarDep], 5 + m.VarToNumericIndex(vinculada));
    }
    EXPECT_EQ(c.Variaveis.Unitario[rc.VarDep], m.Variaveis.Unitario[r.VarDep]);
    EXPECT_EQ(c.OpcoesRL.Metodo, m.OpcoesRL.Metodo);
    EXPECT_EQ(c.OpcoesRL.Reserva1, m.OpcoesRL.Reserva1);
    EXPECT_EQ(c.OpcoesRL.Reserva2, m.OpcoesRL.Reserva2);
    EXPECT_EQ(c.OpcoesRL.SeleMod, m.OpcoesRL.SeleMod);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(c.OpcoesRL.Transformacoes[k], m.OpcoesRL.Transformacoes[k]) << k;

    const CModeloVariaveis &v = m.Variaveis, &vc = c.Variaveis;
    for (int i = 0; i < r.Nv; ++i) {
        // Text variables have no numeric position and no variable of their own on the other side;
        // their contents are compared row by row at the end.
        if (v.Tipo[i] == 2)
            continue;
        const int j = 5 + m.VarToNumericIndex(i);
        SCOPED_TRACE(j);
        EXPECT_EQ(vc.Nome[size_t(j)], v.Nome[size_t(i)]);
        EXPECT_EQ(vc.Descricao[size_t(j)], v.Descricao[size_t(i)]);
        EXPECT_EQ(vc.Crescimento[j], v.Crescimento[i]);
        EXPECT_EQ(vc.Decimais[j], v.Decimais[i]);
        EXPECT_EQ(vc.Continua[j], v.Continua[i]);
        EXPECT_EQ(vc.Habilitada[j], v.Habilitada[i]);
        // A disabled variable has no place in the result tables, so its comparison ends with its
        // description.
        if (!r.Calculado || !v.Habilitada[i])
            continue;
        // Two kinds of row are needed. Transformacoes goes by enabled position, the other tables
        // by independent position, where the dependent stands for the intercept in the last row.
        // Quartos has 1 and 1; Preço has 2 as an enabled variable and, with NvConsid 3, row 2 for
        // the intercept.
        const int e = m.VarToEnabledIndex(i), ec = c.VarToEnabledIndex(j);
        const int p = i == r.VarDep ? r.NvConsid - 1 : m.VarToIndependentIndex(i);
        const int pc = j == rc.VarDep ? rc.NvConsid - 1 : c.VarToIndependentIndex(j);
        for (int k = 0; k < r.Ne; ++k) {
            EXPECT_EQ(rc.Transformacoes(ec, k), r.Transformacoes(e, k));
            EXPECT_EQ(rc.b(pc, k), r.b(p, k));
            EXPECT_EQ(rc.t(pc, k), r.t(p, k));
            EXPECT_EQ(rc.stdt(pc, k), r.stdt(p, k));
            EXPECT_DOUBLE_EQ(rc.crescEst(pc, k), i == r.VarDep ? 0.0 : r.crescEst(p, k));
        }
    }
    if (r.Calculado) {
        EXPECT_EQ(rc.Normalidade, r.Normalidade);
        EXPECT_EQ(rc.Outliers, r.Outliers);
        for (int k = 0; k < r.Ne; ++k) {
            EXPECT_EQ(rc.CorrelacaoReg(k, 0), r.CorrelacaoReg(k, 0));
            EXPECT_EQ(rc.CorrelacaoEst(k, 0), r.CorrelacaoEst(k, 0));
            EXPECT_EQ(rc.DesvioPadraoReg(k, 0), r.DesvioPadraoReg(k, 0));
            EXPECT_EQ(rc.DesvioPadraoEst(k, 0), r.DesvioPadraoEst(k, 0));
            EXPECT_EQ(rc.FCalculado(k, 0), r.FCalculado(k, 0));
            EXPECT_EQ(rc.SignificanciaModelo(k, 0), r.SignificanciaModelo(k, 0));
        }
    }

    // Checks one text field against the source the mapping names. An entry of -1 or past the list
    // means the field must be empty. Otherwise the text read must be a leading part of the source:
    // "Avenida Governador" would pass for the long address, but an empty text would not, nor one
    // longer than its source.
    auto esperarTexto = [&](const TextList& textos, size_t k, const std::wstring& lido) {
        const int entrada = k < mapa.size() ? mapa[k] : -1;
        const std::wstring origem = entrada >= 0 ? textos[size_t(entrada)] : std::wstring();
        EXPECT_EQ(lido.empty(), origem.empty()) << k;
        EXPECT_EQ(origem.substr(0, lido.size()), lido) << k;
    };
    // The loop indexes both lists with one counter, so unequal sizes must stop here.
    ASSERT_EQ(dc.Linhas.size(), d.Linhas.size());
    for (size_t i = 0; i < d.Linhas.size(); ++i) {
        SCOPED_TRACE(i);
        const CLinhaDados &l = *d.Linhas[i], &lc = *dc.Linhas[i];
        EXPECT_EQ(lc.Excluida, l.Excluida);
        EXPECT_EQ(lc.Valores.head(r.NvNum), l.Valores.head(r.NvNum));
        for (size_t k = 0; k < 5; ++k)
            esperarTexto(l.Textos, k, lc.Textos[k]);
    }
    // The converted model may hold more items than the source, so only those that the source has
    // are compared.
    ASSERT_GE(dc.LinhasProjecao.size(), d.LinhasProjecao.size());
    for (size_t i = 0; i < d.LinhasProjecao.size(); ++i) {
        SCOPED_TRACE(i);
        const CLinhaProjecao &l = *d.LinhasProjecao[i], &lc = *dc.LinhasProjecao[i];
        EXPECT_EQ(lc.Valores.head(r.NvNum), l.Valores.head(r.NvNum));
        // Items are compared on their first three text fields only, against five for the data
        // rows.
        for (size_t k = 0; k < 3; ++k)
            esperarTexto(l.Textos, k, lc.Textos[k]);
    }
}

// Each export of the fixture models against its golden file (no part of these files changes from
// one save to the next, so nothing is left out), and each golden Melkon file converted back: the
// model it was exported from, for what the format carries, and a model file that stays as its
// golden file; the Bravel sample of irmaos.py likewise. QUORAL_UPDATE_GOLDEN=1 writes the files
// anew.
TEST_F(SiblingConversionTest, ExportsStayAsTheGoldenFilesAndReadBackAsTheirModels)
{
    const QString golden = pastaGolden();
    // Each model is built once and exported twice, Melkon first, so the Tordivex file also depends
    // on the export before it having left the model intact.
    for (const bool completo : {true, false}) {
        const QString fixture = completo ? QStringLiteral("irmao_completo") : QStringLiteral("irmao_protegido");
        CModelo m;
        CDadosModelo d(engine.get());
        modeloIrmao(m, d, completo);
        for (const bool melkon : {true, false}) {
            const QString nome = fixture + (melkon ? QStringLiteral(".mlk") : QStringLiteral(".tdx"));
            SCOPED_TRACE(nome.toStdString());
            fw::ModalDialogHook hook([](QDialog* dlg) {
                auto* prompt = qobject_cast<CInputSenha*>(dlg);
                ASSERT_NE(prompt, nullptr);
                prompt->item<QLineEdit>(CInputSenha::IDC_SENHA)->setText(QString::fromStdWString(kSenhaIrmao));
                prompt->SendCommand(fw::IDOK);
            });
            const QString path = dir.filePath(nome);
            ASSERT_TRUE(exportador(melkon)(m, d, path, mapeamentoIrmao(completo)));
            // The hook would answer any prompt, so the count is what shows that only the protected
            // model asks, once for each export.
            EXPECT_EQ(hook.count(), completo ? 0 : 1);
            atualizarGolden(path, golden + nome + QStringLiteral(".gz"));
            const QByteArray esperado = lerGz(golden + nome + QStringLiteral(".gz"));
            ASSERT_FALSE(esperado.isEmpty());
            compararIrmao(melkon ? irmaos::Formato::Melkon : irmaos::Formato::Tordivex, esperado, lerArquivo(path));
            if (!melkon)
                continue;

            // The golden file converted.
            const QString copia = dir.filePath(QStringLiteral("golden_") + nome);
            {
                // The copy holds the golden bytes, not the export made above, so the converter is
                // held to a fixed input even when the exporter changes. The block closes the file,
                // and so flushes it, before the conversion reads it.
                QFile f(copia);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(esperado);
            }
            const QString vtq = dir.filePath(nome + QStringLiteral(".vtq"));
            files.answer(vtq);
            CModelo c;
            CDadosModelo dc(engine.get());
            QString convertido;
            int cancelado = 0;
            // Calls the converter directly and not through the window table, so only the save
            // dialog was given an answer; the confirmation belongs to the other way in.
            ASSERT_EQ(ConverterModeloMelkon(c, dc, copia, convertido, cancelado), 1);
            EXPECT_EQ(convertido, vtq);
            esperarConvertido(m, d, mapeamentoIrmao(completo), c, dc);
            // The password is hashed with a new salt at each save: only the unprotected model's
            // file is compared.
            if (completo) {
                atualizarGolden(vtq, golden + nome + QStringLiteral(".vtq"));
                compararVtq(golden + nome + QStringLiteral(".vtq"), vtq);
            }
        }
    }
    // The Bravel file is a fixture the python helper wrote in SetUp, with no source model to
    // compare with, so only the saved model file is checked. It goes through the window table,
    // hence the Yes for the confirmation.
    boxes.clear();
    boxes.answer(fw::IDYES);
    const QString vtq = dir.filePath(QStringLiteral("bravel54.bvr.vtq"));
    ASSERT_EQ(converter(QStringLiteral("bravel54.bvr"), vtq), vtq);
    atualizarGolden(vtq, golden + QStringLiteral("bravel54.bvr.vtq"));
    compararVtq(golden + QStringLiteral("bravel54.bvr.vtq"), vtq);
}

}  // namespace
