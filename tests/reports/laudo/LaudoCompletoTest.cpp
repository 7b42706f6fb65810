// The full valuation report in rich text: the shipped template, the copy opened and filled in a
// rich-text window from the record list's selected row, and the command's failures.

#include "app/database/DatabaseFixture.h"

#include "reports/laudo/LaudoCompleto.h"
#include "reports/laudo/RegistrarLaudo.h"

#include "model/reports/RichTextReports.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"

#include "framework/FileDialog.h"
#include "framework/ProgramFolder.h"
#include "richtext/Editor.h"
#include "richtext/RtfReader.h"
#include "support/Screenshot.h"

#include <QTextBlock>
#include <QTextDocument>

using namespace dbtest;

namespace {

const QStringList kPlaceholders{
    "{QRL_CONTRATANTE}", "{QRL_CONTRATADA}",  "{QRL_OBJETOAVAL}",   "{QRL_TIPONEGOCIO}",     "{QRL_DATAVISTORIA}",
    "{QRL_REGISTROIMOVEIS}", "{QRL_BAIRRO}",  "{QRL_CIDADE}",       "{QRL_ENDERECO}",        "{QRL_FRACAOIDEAL}",
    "{QRL_IDADE}",       "{QRL_DADOSMERCADO}", "{QRL_VARIAVEISMODELO}", "{QRL_VALORADOTADO}", "{QRL_DATALAUDO}",
    "{QRL_EMPRESA}",     "{QRL_CNPJ}",        "{QRL_CREAEMPRESA}",  "{QRL_RT}",              "{QRL_CREART}",
    "{QRL_CPFRT}"};

QByteArray Ler(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Every placeholder stands in the shipped template, each as one run of text, so that the
// replacement never has to join differently formatted pieces.
TEST(LaudoCompletoModelo, HoldsEveryPlaceholderAsOneRun)
{
    const QByteArray bytes = Ler(ModeloLaudoCompleto());
    ASSERT_FALSE(bytes.isEmpty());
    QTextDocument doc;
    ASSERT_EQ(rtf::read(bytes, doc), rtf::ReadStatus::Ok);
    QStringList runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs << it.fragment().text();
    for (const QString& p : kPlaceholders) {
        const bool inteiro = std::any_of(runs.begin(), runs.end(), [&](const QString& r) { return r.contains(p); });
        EXPECT_TRUE(inteiro) << p;
    }
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("LAUDO DE AVALIAÇÃO")));
    EXPECT_EQ(doc.toPlainText().count(QStringLiteral("{QRL_CIDADE}")), 2);
}

// The pairs in their order; an empty row gives an address of the separators alone; separators
// never reach the proposed name.
TEST(LaudoCompletoModelo, PairsAddressAndProposedName)
{
    CamposLaudoCompleto c;
    QStringList pares = SubstituicoesLaudoCompleto(c, QString(), QString());
    ASSERT_EQ(pares.size(), 42);
    for (int i = 0; i < kPlaceholders.size(); ++i)
        EXPECT_EQ(pares[2 * i], kPlaceholders[i]);
    EXPECT_EQ(pares[pares.indexOf(QStringLiteral("{QRL_ENDERECO}")) + 1], QStringLiteral("  ,  - "));

    c = {QStringLiteral("Centro"), QStringLiteral("Brasília"), QStringLiteral("Rua"), QStringLiteral("Doutor"),
         QStringLiteral("das Flores"), QString()};
    pares = SubstituicoesLaudoCompleto(c, QStringLiteral("12.345.678/0001-99"), QStringLiteral("CREA-DF 77"));
    EXPECT_EQ(pares[pares.indexOf(QStringLiteral("{QRL_ENDERECO}")) + 1],
              QStringLiteral("Rua Doutor das Flores,  - Brasília"));
    EXPECT_EQ(pares[pares.indexOf(QStringLiteral("{QRL_CIDADE}")) + 1], QStringLiteral("Brasília"));
    EXPECT_EQ(pares[pares.indexOf(QStringLiteral("{QRL_CNPJ}")) + 1], QStringLiteral("12.345.678/0001-99"));
    EXPECT_EQ(pares[pares.indexOf(QStringLiteral("{QRL_CREAEMPRESA}")) + 1], QStringLiteral("CREA-DF 77"));

    EXPECT_EQ(NomeSugeridoLaudoCompleto(QStringLiteral("Avalia/Engenharia\\Ltda")),
              QStringLiteral("Laudo_Avalicao_Avalia_Engenharia_Ltda"));
}

class LaudoCompleto : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        RegisterRichTextReports();
        shell::windows().Unregister(shell::DocumentHandlers);
        RegistrarLaudoCompleto();
        registered.push_back(shell::DocumentHandlers);
        auto make = shell::windows().Find(shell::TemplateTexto);
        ASSERT_TRUE(make);
        g_pTerDocTemplate = rich = app->AddDocTemplate(make());
        registered.push_back(shell::TemplateTexto);
        // The program folder with its own copy of the template, which the tests may remove.
        programa = dir.filePath(QStringLiteral("programa"));
        QDir().mkpath(programa);
        ASSERT_TRUE(QFile::copy(ModeloLaudoCompleto(), QDir(programa).filePath(QStringLiteral("Laudo_Avaliacao_Completo.rtf"))));
        fw::setProgramFolder(programa);
        saida = dir.filePath(QStringLiteral("saida"));
        QDir().mkpath(saida);
    }
    void TearDown() override
    {
        fw::setProgramFolder(QString());
        g_pTerDocTemplate = nullptr;
        DatabaseTest::TearDown();
    }

    // The window on apartments with row `row` selected (none for -1).
    CQuoralDoc* abrirSelecionando(int row)
    {
        CQuoralDoc* doc = abrir();
        selecionar(doc, 1);
        if (row >= 0)
            lista(doc).GetRows()->GetAt(row)->SetSelected(true);
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
        return doc;
    }

    CTerDoc* relatorioAberto() const
    {
        for (fw::Document* d : rich->documents())
            if (auto* t = qobject_cast<CTerDoc*>(d))
                return t;
        return nullptr;
    }

    fw::DocTemplate* rich = nullptr;
    QString programa;
    QString saida;
    fw::FileDialogResponder files;
};

// The copy opens filled from the last selected row and the imported company; the file on disk
// stays the template's bytes until the user saves.
TEST_F(LaudoCompleto, OpensTheFilledCopy)
{
    Imovel outro;
    outro.numero = QStringLiteral("2500");
    outro.bairro = 1;
    outro.municipio = 26;
    inserir(1);
    inserir(1, outro);
    CQuoralDoc* doc = abrirSelecionando(0);
    lista(doc).GetRows()->GetAt(1)->SetSelected(true);
    doc->m_strRazaoSocial = QStringLiteral("Avalia Engenharia Ltda");
    doc->m_strImportCelula2 = QStringLiteral("11.222.333/0001-81");
    doc->m_strImportCelula3 = QString();
    EXPECT_TRUE(habilitado(414));

    const QString destino = QDir(saida).filePath(QStringLiteral("laudo.rtf"));
    files.answer(destino);
    main->SendCommand(414);
    settle();
    ASSERT_EQ(files.calls().size(), 1u);
    EXPECT_EQ(files.calls()[0].kind, fw::FileDialogCall::Save);
    EXPECT_EQ(files.calls()[0].path, QStringLiteral("Laudo_Avalicao_Avalia Engenharia Ltda"));
    EXPECT_EQ(files.calls()[0].defaultSuffix, QStringLiteral("rtf"));
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(Ler(destino), Ler(ModeloLaudoCompleto()));

    CTerDoc* texto = relatorioAberto();
    ASSERT_TRUE(texto);
    const QString t = texto->GetTerView()->editor()->document()->toPlainText();
    const int r = lista(doc).GetRows()->GetAt(1)->GetRecord()->GetIndex();
    auto campo = [&](const char* c) { return lista(doc).ValorCampo(r, QString::fromUtf8(c)).toString(); };
    const QString cidade = campo("Municipio");
    ASSERT_FALSE(cidade.isEmpty());
    // The lower of the two selected rows gives the values.
    EXPECT_TRUE(t.contains(QStringLiteral("Endereço: %1 %2 %3, %4 - %5")
                               .arg(campo("Tipo de Logradouro"), campo("Tratamento"), campo("Logradouro"),
                                    campo("Numero"), cidade)));
    EXPECT_TRUE(t.contains(QStringLiteral("Bairro: ") + campo("Bairro")));
    EXPECT_TRUE(t.contains(QStringLiteral("\n%1, .").arg(cidade)));
    EXPECT_TRUE(t.contains(QStringLiteral("CNPJ: 11.222.333/0001-81")));
    EXPECT_TRUE(t.contains(QStringLiteral("CREA da empresa: \n")));
    EXPECT_FALSE(t.contains(QStringLiteral("{QRL_")));
    quoraltest::screenshot(main, QStringLiteral("laudo_completo"), QSize(1366, 768));
}

// The failures: each says what went wrong, and no file is touched that should not be.
TEST_F(LaudoCompleto, Failures)
{
    inserir(1);
    const QString destino = QDir(saida).filePath(QStringLiteral("laudo.rtf"));
    const QString modelo = ModeloLaudoCompleto();
    const QString bloqueado = QDir(saida).filePath(QStringLiteral("pasta.rtf"));
    const QByteArray antigo("{\\rtf1 antigo}");
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antigo);
        ASSERT_TRUE(QDir().mkpath(QDir(bloqueado).filePath(QStringLiteral("dentro"))));
    }
    struct Caso {
        const char* nome;
        int row;
        std::function<void()> preparar;
        QStringList respostas;
        QStringList mensagens;
        int dialogos;
    };
    const std::vector<Caso> casos{
        {"no row selected", -1, [] {}, {}, {"Selecione o(s) registro(s) na tabela para serem exibidos!"}, 0},
        {"cancelled", 0, [] {}, {QString()}, {}, 1},
        {"the template's own path, then cancelled", 0, [] {}, {modelo, QString()}, {"Nome de arquivo inválido!"}, 2},
        {"a target that cannot be replaced", 0, [] {}, {bloqueado}, {"Não foi possível excluir o arquivo!"}, 1},
        {"no rich-text window", 0, [] { g_pTerDocTemplate = nullptr; }, {destino},
         {"Não foi possível criar o relatório !"}, 1},
        {"no template", 0, [&] { QFile::remove(modelo); }, {destino}, {"Não foi possível criar o relatório !"}, 1},
    };
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    const QByteArray bytesModelo = Ler(modelo);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        lista(doc).GetRows()->GetAt(0)->SetSelected(caso.row == 0);
        caso.preparar();
        const size_t antes = files.calls().size();
        for (const QString& r : caso.respostas)
            files.answer(r);
        boxes.clear();
        main->SendCommand(414);
        settle();
        QStringList textos;
        for (const auto& call : boxes.calls())
            textos << call.text;
        EXPECT_EQ(textos, caso.mensagens);
        EXPECT_EQ(int(files.calls().size() - antes), caso.dialogos);
        if (caso.dialogos == 2)
            EXPECT_EQ(files.calls().back().path, QString());
        EXPECT_EQ(files.pending(), 0u);
        EXPECT_EQ(relatorioAberto(), nullptr);
        // The template is never lost, and the files at the chosen paths keep their contents.
        if (QFile::exists(modelo))
            EXPECT_EQ(Ler(modelo), bytesModelo);
        EXPECT_EQ(Ler(destino), antigo);
        EXPECT_TRUE(QFileInfo::exists(QDir(bloqueado).filePath(QStringLiteral("dentro"))));
        g_pTerDocTemplate = rich;
    }
}
