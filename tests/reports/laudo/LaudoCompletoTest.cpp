// The full valuation report in rich text: the shipped template, the report of the selected
// record filled from the database, written to the file named and opened, and the command's
// failures.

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
#include "grids/Mascaras.h"
#include "support/CancelarJanela.h"
#include "support/DiskFaults.h"
#include "support/Screenshot.h"
#include "support/ShareCalada.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace dbtest;

namespace {

const QStringList kPlaceholders{
    "{QRL_CONTRATANTE}", "{QRL_CONTRATADA}",  "{QRL_OBJETOAVAL}",   "{QRL_TIPONEGOCIO}",     "{QRL_DATAVISTORIA}",
    "{QRL_REGISTROIMOVEIS}", "{QRL_BAIRRO}",  "{QRL_CIDADE}",       "{QRL_ENDERECO}",        "{QRL_CEP}",
    "{QRL_FRACAOIDEAL}", "{QRL_IDADE}",       "{QRL_DADOSMERCADO}", "{QRL_VARIAVEISMODELO}", "{QRL_VALORADOTADO}",
    "{QRL_LOCALDATA}",   "{QRL_EMPRESA}",     "{QRL_CNPJ}",         "{QRL_CREAEMPRESA}",
    "{QRL_RT}",          "{QRL_CREART}",      "{QRL_CPFRT}"};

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
    // Every placeholder of the template is one the report fills.
    const QStringList pares = SubstituicoesLaudoCompleto(CamposLaudoCompleto());
    for (const QString& p : kPlaceholders)
        EXPECT_TRUE(pares.contains(p)) << p.toStdString();
}

// Codes print with their masks whether they were stored with them or as digits; a code that does
// not fill its mask prints as typed.
TEST(LaudoCompletoModelo, CodesPrintWithTheirMasks)
{
    using namespace mascaras;
    const struct {
        const Mascara& mascara;
        const char* guardado;
        const char* impresso;
    } casos[] = {
        {kCEP, "12245000", "12.245-000"},     {kCEP, "12.245-000", "12.245-000"}, {kCEP, "1224", "1224"},
        {kCPF, "12345678909", "123.456.789/09"}, {kCPF, "123.456.789/09", "123.456.789/09"},
        {kCPF, "123.456.___/__", "123.456"},  {kCNPJ, "11222333000181", "11.222.333/0001-81"},
        {kCNPJ, "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ComMascara(c.mascara, QString::fromUtf8(c.guardado)), QString::fromUtf8(c.impresso)) << c.guardado;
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

    // Selects the list's row of the record with that Id alone (none for 0).
    void selecionarRegistro(CQuoralDoc* doc, int id)
    {
        for (int r = 0; r < lista(doc).GetRows()->GetCount(); ++r) {
            kit::ReportRow* row = lista(doc).GetRows()->GetAt(r);
            row->SetSelected(id != 0 && lista(doc).GetRecords()->valueAt(row->GetRecord()->GetIndex(), 0).toInt() == id);
        }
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

// The report of a record is written filled to the file named, and the window shows that file
// unchanged: every field the database holds for the record, codes as words and with their masks,
// and for a record with nothing entered, empty fields (never "Não informado"), the company
// registered for the database and the address of the parts it has.
TEST_F(LaudoCompleto, WritesTheFilledReportToTheFileNamed)
{
    const int sjc = conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Municipios WHERE Municipio = 'São José dos Campos'")).toInt();
    ASSERT_GT(sjc, 0);
    conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Logradouro) VALUES ('São João')"));
    Imovel completo;
    completo.municipio = sjc;
    completo.logradouro = int(conn.lastInsertId());
    completo.tratamento = 0; // no treatment entered
    const Ids a = inserir(1, completo);
    const int rt = conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Profissionais WHERE Categoria = 2")).toInt();
    const int rl = conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Profissionais WHERE Categoria = 1")).toInt();
    conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Solicitante = 'Banco Alfa S.A.', Tipo = 1, "
                                "Matricula_RGI = '45.678', Oficio = '1º', Comarca = 'São José dos Campos', "
                                "Fracao_Ideal = 0.0125, Desempenho_Mercado = 2, Absorcao_Mercado = 1, "
                                "Numero_Ofertas = 0, Nivel_Demanda = 3, Observacoes_Mercado = 'Mercado estável.', "
                                "Equacao_Estimativa = 'ln(Preço) = 10,2 + 0,8 ln(Área)', Valor_Avaliacao = 350000, "
                                "Local_Avaliacao = 'Jacareí', Data_Avaliacao = '2024-03-12 00:00:00', Nome_RT = ?, "
                                "Nome_RL = ? WHERE Id = ?"),
                 {rt, rl, a.laudo});
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET CEP = '12245000' WHERE Id = ?"), {a.endereco});
    conn.execute(QStringLiteral("UPDATE TAB_Apartamentos SET Idade_Estimada_Prd = 12 WHERE Id = ?"), {a.id});

    Imovel vazio;
    vazio.municipio = 5639; // "Não informado"
    vazio.bairro = 1;       // "Não informado"
    vazio.tipoLogradouro = 0;
    vazio.logradouro = 1;
    vazio.numero.clear();
    vazio.tipoNegocio = 0;
    const Ids b = inserir(1, vazio);
    conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Solicitante = NULL, Valor_Avaliacao = NULL "
                                "WHERE Id = ?"),
                 {b.laudo});
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Imovel_Vistoriado = 0 WHERE Id = ?"), {b.vistoria});

    const struct Caso {
        const char* nome;
        int id;
        const char* digitado;
        const char* arquivo;
        QStringList linhas;
    } casos[] = {
        {"a record with every field", a.id, "completo", "completo.rtf",
         {"Contratante: Banco Alfa S.A.", "Contratada: Avalia Engenharia Ltda",
          "Objeto da avaliação: Apartamento padrão", "Finalidade (tipo de negócio): Venda",
          "Data da vistoria: 20/03/2021",
          "Registro de imóveis: Matrícula no RGI: 45.678; Ofício: 1º; Comarca: São José dos Campos",
          "Endereço: Rua São João, 100 - São José dos Campos", "Bairro: Centro", "Cidade: São José dos Campos",
          "CEP: 12.245-000", "Fração ideal: 0,01250000", "Idade aparente: 12 anos",
          "Desempenho de mercado: Normal; Absorção pelo mercado: Rápida; Nível de demanda: Baixa. Mercado estável.",
          "Variáveis do modelo: ln(Preço) = 10,2 + 0,8 ln(Área)",
          "Valor adotado: R$ 350.000,00 (trezentos e cinquenta mil reais)", "Jacareí, 12 de março de 2024.",
          "Empresa: Avalia Engenharia Ltda", "CNPJ: 11.222.333/0001-81", "CREA da empresa: CREA-1",
          "Responsável técnico: Profissional 2", "CREA: CREA-2", "CPF: 123.456.789/09"}},
        {"a record with nothing entered, named with another extension", b.id, "vazio.doc", "vazio.doc.rtf",
         {"Contratante: ", "Contratada: Avalia Engenharia Ltda", "Objeto da avaliação: Apartamentos",
          "Finalidade (tipo de negócio): ", "Data da vistoria: ", "Registro de imóveis: ", "Endereço: ",
          "Bairro: ", "Cidade: ", "CEP: ", "Fração ideal: ", "Idade aparente: ", "", "Variáveis do modelo: ",
          "Valor adotado: ", "Empresa: Avalia Engenharia Ltda", "CNPJ: 11.222.333/0001-81",
          "Responsável técnico: ", "CREA: ", "CPF: "}},
    };
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    doc->m_strRazaoSocial = QStringLiteral("Avalia Engenharia Ltda");
    EXPECT_TRUE(habilitado(414));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The database window again, as the user returns to it after a report.
        doc->GetChildFrame()->ActivateFrame();
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
        selecionarRegistro(doc, c.id);
        boxes.clear();
        files.answer(QDir(saida).filePath(QString::fromUtf8(c.digitado)));
        main->SendCommand(414);
        settle();
        for (const auto& b : boxes.calls())
            ADD_FAILURE() << b.text.toStdString();
        ASSERT_FALSE(files.calls().empty());
        EXPECT_EQ(files.calls().back().kind, fw::FileDialogCall::Save);
        EXPECT_EQ(files.calls().back().path, QStringLiteral("Laudo_Avalicao_Avalia Engenharia Ltda"));
        EXPECT_FALSE(QFile::exists(QDir(saida).filePath(QString::fromUtf8(c.digitado))));

        // The file holds the filled report, as a later reader sees it.
        const QString destino = QDir(saida).filePath(QString::fromUtf8(c.arquivo));
        const QByteArray bytes = Ler(destino);
        QTextDocument lido;
        ASSERT_EQ(rtf::read(bytes, lido), rtf::ReadStatus::Ok);
        const QString texto = lido.toPlainText();
        EXPECT_FALSE(texto.contains(QStringLiteral("{QRL_"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Não informado"), Qt::CaseInsensitive)) << texto.toStdString();
        const QStringList linhas = texto.split(u'\n');
        for (const QString& esperada : c.linhas)
            EXPECT_TRUE(linhas.contains(esperada)) << esperada.toStdString() << "\n" << texto.toStdString();
        // No line is left with the punctuation of a part that is not there.
        for (const QString& linha : linhas)
            EXPECT_FALSE(linha.startsWith(u',') || linha == u".") << linha.toStdString();

        // The window shows that file, with nothing left to save.
        CTerDoc* janela = nullptr;
        for (fw::Document* d : rich->documents())
            if (d->GetPathName() == destino)
                janela = qobject_cast<CTerDoc*>(d);
        ASSERT_TRUE(janela);
        EXPECT_FALSE(janela->IsModified());
        EXPECT_EQ(janela->GetTerView()->editor()->document()->toPlainText(), texto);
        EXPECT_EQ(janela->GetTerView()->editor()->saveRtf(), bytes);
        if (c.id == a.id) {
            quoraltest::screenshot(main, QStringLiteral("laudo_completo"), QSize(1366, 768));
            rtf::Editor* editor = janela->GetTerView()->editor();
            editor->moveCursor(QTextCursor::End);
            editor->ensureCursorVisible();
            quoraltest::screenshot(main, QStringLiteral("laudo_completo_fim"), QSize(1366, 768));
        }
    }
}

// The line of place and date that closes the report names what is informed: the valuation's
// place, else the address's city; a place typed as "Não informado", an empty one, the city's
// "Não informado" row, no city and a city code no row has are all no place, and a date that is
// not there is none. Neither leaves a comma or a point alone.
TEST_F(LaudoCompleto, ThePlaceAndDateLineLeavesOutWhatIsNotInformed)
{
    const int sjc = conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Municipios WHERE Municipio = 'São José dos Campos'")).toInt();
    ASSERT_GT(sjc, 0);
    const QVariant data = QStringLiteral("2025-04-03 00:00:00");
    const struct Caso {
        QVariant local;
        int municipio;
        QVariant data;
        const char* linha;
    } casos[] = {
        {QStringLiteral("Jacareí"), sjc, data, "Jacareí, 3 de abril de 2025."},
        {QVariant(), sjc, data, "São José dos Campos, 3 de abril de 2025."},
        {QVariant(), 5639, data, "3 de abril de 2025."},
        {QStringLiteral("  "), 0, data, "3 de abril de 2025."},
        {QString(), 987654, data, "3 de abril de 2025."},
        {QStringLiteral("NÃO INFORMADO"), 5639, data, "3 de abril de 2025."},
        {QStringLiteral(" nao informada. "), sjc, data, "São José dos Campos, 3 de abril de 2025."},
        {QStringLiteral("Jacareí"), 5639, QVariant(), "Jacareí."},
        {QVariant(), sjc, QVariant(), "São José dos Campos."},
        {QVariant(), 5639, QVariant(), ""},
    };
    const QByteArray modelo = Ler(ModeloLaudoCompleto());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        Imovel m;
        m.municipio = c.municipio;
        const Ids ids = inserir(1, m);
        conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Local_Avaliacao = ?, Data_Avaliacao = ? WHERE Id = ?"),
                     {c.local, c.data, ids.laudo});
        CamposLaudoCompleto campos;
        ASSERT_TRUE(LerCamposLaudoCompleto(connectionString(), 1, ids.id, campos));
        EXPECT_EQ(campos.localData, QString::fromUtf8(c.linha));
        // In the report, the line holds that and nothing else.
        QTextDocument doc;
        ASSERT_EQ(rtf::read(PreencherLaudoCompleto(modelo, SubstituicoesLaudoCompleto(campos)), doc), rtf::ReadStatus::Ok);
        const QStringList linhas = doc.toPlainText().split(u'\n');
        const qsizetype titulo = linhas.indexOf(QStringLiteral("8. RESPONSABILIDADE TÉCNICA"));
        ASSERT_GE(titulo, 0);
        ASSERT_LT(titulo + 1, linhas.size());
        EXPECT_EQ(linhas[titulo + 1], QString::fromUtf8(c.linha));
        // A template that writes the line as its two parts gets the same line.
        QByteArray antigo = modelo;
        antigo.replace("\\{QRL_LOCALDATA\\}", "\\{QRL_LOCALLAUDO\\}, \\{QRL_DATALAUDO\\}.");
        ASSERT_NE(antigo, modelo);
        ASSERT_EQ(rtf::read(PreencherLaudoCompleto(antigo, SubstituicoesLaudoCompleto(campos)), doc), rtf::ReadStatus::Ok);
        EXPECT_EQ(doc.toPlainText().split(u'\n').value(titulo + 1), QString::fromUtf8(c.linha));
    }
}

// Writing the report again to a file its window shows puts the new report in that window.
TEST_F(LaudoCompleto, ANewReportOverAnOpenOneShowsTheNewOne)
{
    const Ids a = inserir(1);
    CQuoralDoc* doc = abrirSelecionando(0);
    const QString destino = QDir(saida).filePath(QStringLiteral("laudo.rtf"));
    files.answer(destino);
    main->SendCommand(414);
    settle();
    conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Solicitante = 'Outro Banco' WHERE Id = ?"), {a.laudo});
    doc->GetChildFrame()->ActivateFrame();
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    files.answer(destino);
    main->SendCommand(414);
    settle();
    int janelas = 0;
    for (fw::Document* d : rich->documents())
        if (auto* t = qobject_cast<CTerDoc*>(d); t && t->GetPathName() == destino) {
            ++janelas;
            EXPECT_TRUE(t->GetTerView()->editor()->document()->toPlainText().contains(
                QStringLiteral("Contratante: Outro Banco")));
            EXPECT_FALSE(t->IsModified());
        }
    EXPECT_EQ(janelas, 1);
}

// Writing the report over a file whose window holds edits not saved asks first, as closing the
// window would: Cancel keeps the window and the file as they are; Yes saves the edits under
// another name (never the report's own), and the report then opens in a window of its own; No
// lets the edits go and the window shows the new report.
TEST_F(LaudoCompleto, AReportOverAWindowWithUnsavedEditsAsksFirst)
{
    const Ids a = inserir(1);
    CQuoralDoc* doc = abrirSelecionando(0);
    const QString destino = QDir(saida).filePath(QStringLiteral("laudo.rtf"));
    const QString outro = QDir(saida).filePath(QStringLiteral("minhas notas.rtf"));
    auto janelaDe = [this](const QString& path) -> CTerDoc* {
        for (fw::Document* d : rich->documents())
            if (d->GetPathName() == path)
                return qobject_cast<CTerDoc*>(d);
        return nullptr;
    };
    auto texto = [](CTerDoc* t) { return t->GetTerView()->editor()->document()->toPlainText(); };
    // The user types into the report's window.
    auto editar = [&](CTerDoc* t) {
        rtf::Editor* editor = t->GetTerView()->editor();
        if (const auto frames = t->frames(); !frames.empty())
            frames.front()->ActivateFrame();
        editor->setFocus();
        editor->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor, QStringLiteral("Nota do avaliador. "));
        settle();
        ASSERT_TRUE(t->IsModified());
        ASSERT_TRUE(texto(t).startsWith(QStringLiteral("Nota do avaliador. ")));
    };
    // The command again over the same file, the database window active.
    auto gerar = [&](const QString& solicitante, const QStringList& caminhos) {
        conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Solicitante = ? WHERE Id = ?"), {solicitante, a.laudo});
        doc->GetChildFrame()->ActivateFrame();
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
        for (const QString& c : caminhos)
            files.answer(c);
        boxes.clear();
        main->SendCommand(414);
        settle();
        EXPECT_EQ(files.pending(), 0u);
    };
    const QString pergunta = QStringLiteral("O laudo \"laudo.rtf\" está aberto com alterações que não foram salvas, e o "
                                            "arquivo será substituído pelo novo laudo.\n\nDeseja salvar as alterações em "
                                            "outro arquivo antes?");

    gerar(QStringLiteral("Banco Um"), {destino});
    CTerDoc* janela = janelaDe(destino);
    ASSERT_TRUE(janela);
    EXPECT_TRUE(boxes.calls().empty());

    {
        SCOPED_TRACE("Cancel");
        editar(janela);
        const QByteArray antes = Ler(destino);
        const QString editado = texto(janela);
        boxes.answer(fw::IDCANCEL);
        gerar(QStringLiteral("Banco Dois"), {destino});
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, pergunta);
        EXPECT_EQ(boxes.calls()[0].buttons(), unsigned(fw::MB_YESNOCANCEL));
        EXPECT_EQ(Ler(destino), antes);
        ASSERT_EQ(janelaDe(destino), janela);
        EXPECT_EQ(texto(janela), editado);
        EXPECT_TRUE(janela->IsModified());
    }
    {
        SCOPED_TRACE("Yes, the report's own file refused, then another name");
        const QString editado = texto(janela);
        boxes.answer(fw::IDYES);
        gerar(QStringLiteral("Banco Três"), {destino, destino, outro});
        QStringList textos;
        for (const auto& b : boxes.calls())
            textos << b.text;
        EXPECT_EQ(textos, (QStringList{pergunta, QStringLiteral("Nome de arquivo inválido!")}));
        // The edits are in the other file, which the edited window now shows.
        EXPECT_EQ(janela->GetPathName(), outro);
        EXPECT_FALSE(janela->IsModified());
        EXPECT_EQ(texto(janela), editado);
        QTextDocument salvo;
        ASSERT_EQ(rtf::read(Ler(outro), salvo), rtf::ReadStatus::Ok);
        EXPECT_TRUE(salvo.toPlainText().startsWith(QStringLiteral("Nota do avaliador. ")));
        // The new report is in its file and in a window of its own.
        CTerDoc* nova = janelaDe(destino);
        ASSERT_TRUE(nova);
        EXPECT_NE(nova, janela);
        EXPECT_TRUE(texto(nova).contains(QStringLiteral("Contratante: Banco Três"))) << texto(nova).toStdString();
        EXPECT_FALSE(texto(nova).contains(QStringLiteral("Nota do avaliador")));
        janela = nova;
    }
    {
        SCOPED_TRACE("No");
        editar(janela);
        boxes.answer(fw::IDNO);
        gerar(QStringLiteral("Banco Quatro"), {destino});
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, pergunta);
        ASSERT_EQ(janelaDe(destino), janela);
        EXPECT_FALSE(janela->IsModified());
        EXPECT_TRUE(texto(janela).contains(QStringLiteral("Contratante: Banco Quatro"))) << texto(janela).toStdString();
        EXPECT_FALSE(texto(janela).contains(QStringLiteral("Nota do avaliador")));
        QTextDocument lido;
        ASSERT_EQ(rtf::read(Ler(destino), lido), rtf::ReadStatus::Ok);
        EXPECT_EQ(lido.toPlainText(), texto(janela));
    }
}

// The failures: each says what went wrong, and no file is touched that should not be.
TEST_F(LaudoCompleto, Failures)
{
    const int id = inserir(1).id;
    Imovel semLaudo;
    semLaudo.laudo = false;
    const int semLinhas = inserir(1, semLaudo).id;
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
        int id;
        std::function<void()> preparar;
        QStringList respostas;
        QStringList mensagens;
        int dialogos;
    };
    const std::vector<Caso> casos{
        {"no row selected", 0, [] {}, {}, {"Selecione o(s) registro(s) na tabela para serem exibidos!"}, 0},
        {"a record whose rows cannot be read", semLinhas, [] {}, {},
         {QStringLiteral("Não foi possível ler os dados do imóvel selecionado (registro %1): o laudo não foi gerado.")
              .arg(semLinhas)},
         0},
        {"cancelled", id, [] {}, {QString()}, {}, 1},
        {"the template's own path, then cancelled", id, [] {}, {modelo, QString()}, {"Nome de arquivo inválido!"}, 2},
        {"a target that cannot be replaced", id, [] {}, {bloqueado}, {"Não foi possível excluir o arquivo!"}, 1},
        {"a target marked read-only", id, [&] { QFile::setPermissions(destino, QFileDevice::ReadOwner); }, {destino},
         {QStringLiteral("Não foi possível gravar o laudo em \"%1\": o arquivo só pode ser lido, não alterado.")
              .arg(QDir::toNativeSeparators(destino))},
         1},
        {"no rich-text window", id, [] { g_pTerDocTemplate = nullptr; }, {destino},
         {"Não foi possível criar o relatório !"}, 1},
        {"no template", id, [&] { QFile::remove(modelo); }, {destino}, {"Não foi possível criar o relatório !"}, 1},
    };
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    const QByteArray bytesModelo = Ler(modelo);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        selecionarRegistro(doc, caso.id);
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

// The report written on a full or failing disk, at each of its writes in turn: the file named
// keeps what it held, the user hears which file and why, and nothing private stays beside it.
TEST_F(LaudoCompleto, AReportTheDiskRefusesLeavesTheOldFile)
{
    inserir(1);
    CQuoralDoc* doc = abrirSelecionando(0);
    const QString destino = QDir(saida).filePath(QStringLiteral("laudo.rtf"));
    QByteArray inteiro; // the report as the run without a fault wrote it
    forEachDiskFault(
        saida.toStdString(),
        [&] {
            QFile f(destino);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("antigo") == 6);
            boxes.clear();
            doc->GetChildFrame()->ActivateFrame();
            doc->GetChildFrame()->SetActiveView(doc->GetReportView());
        },
        [&](const DiskFaultRun&) {
            files.answer(destino);
            main->SendCommand(414);
            settle();
        },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(QDir(saida).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laudo.rtf")});
            if (run.at == 0)
                inteiro = Ler(destino);
            if (boxes.calls().empty()) {
                EXPECT_TRUE(inteiro.startsWith("{\\rtf"));
                EXPECT_EQ(Ler(destino), inteiro);
                return;
            }
            EXPECT_EQ(Ler(destino), "antigo");
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString texto = boxes.calls()[0].text;
            EXPECT_TRUE(texto.contains(QDir::toNativeSeparators(destino))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("o disco está cheio")) ||
                        texto.contains(QStringLiteral("erro de leitura ou gravação")))
                << texto.toStdString();
        });
}

// A database the user may only read (the file, or the folder it lies in) gives its report as any
// other, without a word.
TEST_F(LaudoCompleto, ADatabaseTheUserMayOnlyReadGivesItsReport)
{
    inserir(1);
    conn.Close();
    for (const bool pasta : {false, true}) {
        SCOPED_TRACE(pasta ? "read-only folder" : "read-only file");
        const QString destino = QDir(saida).filePath(pasta ? QStringLiteral("pasta.rtf") : QStringLiteral("arquivo.rtf"));
        ReadOnlyPath somenteLeitura((pasta ? QFileInfo(dbPath).path() : dbPath).toStdString());
        CQuoralDoc* doc = abrirSelecionando(0);
        boxes.clear();
        files.answer(destino);
        main->SendCommand(414);
        settle();
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
        EXPECT_TRUE(Ler(destino).startsWith("{\\rtf"));
        doc->OnCloseDocument();
        settle();
    }
}

// A record selected, and the report to be written to a share (ShareCalada) that the test silences.
class LaudoNaPastaCalada : public LaudoCompleto {
protected:
    void SetUp() override
    {
        LaudoCompleto::SetUp();
        if (HasFatalFailure())
            return;
        fundo = dir.filePath(QStringLiteral("fundo"));
        pasta = std::make_unique<ShareCalada>(dir.filePath(QStringLiteral("share")), fundo);
        if (!pasta->montado())
            GTEST_SKIP() << "no FUSE mount here";
        inserir(1);
        doc = abrirSelecionando(0);
        destino = dir.filePath(QStringLiteral("share/laudo.rtf"));
    }
    void TearDown() override
    {
        pasta.reset();
        LaudoCompleto::TearDown();
    }
    QString fundo, destino;
    std::unique_ptr<ShareCalada> pasta;
    CQuoralDoc* doc = nullptr;
};

// The report named on a share that stops answering, at the look at the file named or at the flush
// of the new file: the window "Laudo Completo" shows while the share is silent, and its
// "Cancelar" ends the command without a word and without a window; once the share answers again
// and the writing given up has ended, the old file is whole and nothing is left beside it.
TEST_F(LaudoNaPastaCalada, CancelarOfAReportTheShareHoldsLeavesTheOldFile)
{
    const struct {
        const char* step;
        ShareCalada::Regra regra;
    } cases[] = {
        {"the look at the file", [](const ShareCalada::Pedido&) { return true; }},
        {"the flush", [](const ShareCalada::Pedido& p) { return p.opcode == FUSE_FSYNC; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        {
            QFile f(QDir(fundo).filePath(QStringLiteral("laudo.rtf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("antigo") == 6);
        }
        boxes.clear();
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
        files.answer(destino);
        pasta->calar(c.regra);
        const quoraltest::Cancelado r = quoraltest::cancelarJanela(
            QStringLiteral("Laudo Completo"), [&] { main->SendCommand(414); }, [&] { pasta->voltar(); });
        settle();
        EXPECT_TRUE(r.cancelado) << "no \"Laudo Completo\" window answered while the share was silent";
        EXPECT_FALSE(r.peloPrazo) << "the command waited for the share after Cancelar";
        EXPECT_EQ(relatorioAberto(), nullptr);
        for (const auto& call : boxes.calls())
            ADD_FAILURE() << call.text;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QDir(fundo).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("laudo.rtf")}; },
            quoraltest::limiteMs(5000)))
            << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ');
        EXPECT_EQ(Ler(QDir(fundo).filePath(QStringLiteral("laudo.rtf"))), "antigo");
    }
}

// The share stops answering as the report just written is read back for its window: the reading
// waits aside in a window whose "Cancelar" ends the command at once; the report stays written, no
// window shows it, and the user hears why.
TEST_F(LaudoNaPastaCalada, CancelarOfTheReadingBackLeavesTheReportWritten)
{
    files.answer(destino);
    pasta->calar([](const ShareCalada::Pedido& p) {
        return p.opcode == FUSE_OPEN && p.caminho.size() >= 9 && p.caminho.substr(p.caminho.size() - 9) == "laudo.rtf";
    });
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    const quoraltest::Cancelado r = quoraltest::cancelarJanela(
        QStringLiteral("Abrir"), [&] { main->SendCommand(414); }, [&] { pasta->voltar(); });
    settle();
    EXPECT_TRUE(r.cancelado) << "no window answered while the share held the reading";
    EXPECT_FALSE(r.peloPrazo) << "the command waited for the share after Cancelar";
    EXPECT_EQ(relatorioAberto(), nullptr);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("não foi aberto"))) << boxes.calls()[0].text;
    EXPECT_TRUE(Ler(QDir(fundo).filePath(QStringLiteral("laudo.rtf"))).startsWith("{\\rtf"));
}
