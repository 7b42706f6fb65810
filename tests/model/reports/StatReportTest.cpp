// The statistical report, its charts and the projection summary, on a small model fitted in
// set-up by the real libcorvalt.so (loaded by path) and saved as a .vtq file, opened as the
// program opens it. The report and summary windows open through the model document's entries.

#include "ModeloTeste.h"
#include "model/reports/LeituraResultados.h"
#include "model/fit/ModeloLinear.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/RegisterModelDocument.h"
#include "model/doc/VantroDoc.h"
#include "model/reports/RegisterModelReports.h"
#include "model/reports/RelatorioEstatistico.h"
#include "model/reports/RichTextReports.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"

#include "QuoralApp.h"
#include "ShellWindows.h"
#include "charts/Plotvia.h"
#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/Numbers.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "model/MotorPlanilha.h"
#include "richtext/Editor.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <limits>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Itens = relatorio::Itens;

// Fits the model with the regression library the program ships, codes fixed per variable.
bool ajustar(CModelo& m, CDadosModelo& d)
{
    using Progresso = int (*)(void*, double, double, double, double, int*);
    using Calcula = bool (*)(CModelo*, CDadosModelo*, void*, Progresso);
    void* h = dlopen((std::string(QUORAL_BIN_DIR) + "/libcorvalt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    const auto calcula = reinterpret_cast<Calcula>(dlsym(h, "Calcula"));
    const bool ok = calcula && calcula(&m, &d, nullptr, nullptr);
    dlclose(h);
    return ok;
}

// Every text of the document, tables cell by cell ("|" between cells), one line per paragraph.
QStringList linhas(const QTextDocument& doc)
{
    QStringList r;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        if (QTextTable* t = c.currentTable()) {
            const QTextTableCell cell = t->cellAt(c);
            if (cell.column() == 0 && b.position() == cell.firstPosition()) {
                QStringList cells;
                for (int k = 0; k < t->columns(); ++k) {
                    const QTextTableCell x = t->cellAt(cell.row(), k);
                    QTextCursor s(x.firstCursorPosition());
                    s.setPosition(x.lastPosition(), QTextCursor::KeepAnchor);
                    cells << s.selectedText();
                }
                r << cells.join(QLatin1Char('|'));
            }
            continue;
        }
        QString prefix;
        if (QTextList* l = b.textList())
            prefix = l->format().style() == QTextListFormat::ListDecimal ? l->itemText(b) : QStringLiteral("• ");
        r << prefix + b.text();
    }
    return r;
}

int indice(const QStringList& l, const QString& text)
{
    return int(l.indexOf(text));
}

class StatReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
        g_pXlsEngine = reportstest::motor();
        ASSERT_TRUE(g_pXlsEngine);
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
        main = new fw::MainFrame;
        main->resize(1366, 768);
        main->show();
        app->setMainFrame(main);
        RegisterModelDocument();
        RegisterRichTextReports();
        RegisterModelReports();
        const auto modelo = shell::windows().Find(shell::TemplateModelo);
        const auto texto = shell::windows().Find(shell::TemplateTexto);
        ASSERT_TRUE(modelo && texto);
        app->AddDocTemplate(modelo());
        g_pTerDocTemplate = app->AddDocTemplate(texto());
    }

    void TearDown() override
    {
        for (fw::Document* d : app->documents()) {
            d->SetModifiedFlag(false);
            d->OnCloseDocument();
        }
        flush();
        g_pTerDocTemplate = nullptr;
        delete main.data();
        app.reset();
        flush();
        fw::Profile::setFileName(QString());
    }

    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Área (ln), Quartos (x), Endereço (text), Idade (disabled), Preço (the dependent, ln or x);
    // the third sale left out. Fitted, saved and opened as a model document.
    CVantroDoc* abrirModelo(bool logaritmo, const QString& nome = QStringLiteral("vendas.vtq"),
                            const std::function<void(CModelo&, CDadosModelo&)>& ajuste = {})
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        reportstest::montar(m, d, false, 0);
        d.ExcluirLinha(2);
        m.Variaveis.TransformacaoRL << 3, 1, 0, 0, (logaritmo ? 3 : 1);
        m.Pagina.m_Esq = 25;
        m.Pagina.m_Dir = 15;
        m.Pagina.m_Sup = m.Pagina.m_Inf = 20;
        if (ajuste)
            ajuste(m, d);
        EXPECT_TRUE(ajustar(m, d));
        EXPECT_EQ(m.Resultados.Calculado, 1);
        const QString path = dir.filePath(nome);
        EXPECT_TRUE(d.SalvarModelo(path.toStdString(), true));
        auto* doc = qobject_cast<CVantroDoc*>(app->OpenDocumentFile(path));
        flush();
        return doc;
    }

    QTemporaryDir dir;
    std::unique_ptr<fw::Application> app;
    QPointer<fw::MainFrame> main;
    fw::MessageBoxResponder boxes;
};

// The report composed as the view composes it, on a fixed page.
std::unique_ptr<QTextDocument> compor(CVantroDoc* doc)
{
    auto texto = std::make_unique<QTextDocument>();
    rtf::PageSetup page;
    page.header = QStringLiteral("Vantro Home - Modelagem de Dados");
    rtf::setPageSetup(*texto, page);
    relatorio::ComporRelatorio(*texto, doc->m_Modelo, doc->m_Dados);
    relatorio::ComporGraficos(*texto, doc->m_Modelo, doc->m_Dados);
    return texto;
}

// The RTF with the pictures' bytes left out: the charts are checked by their series.
QByteArray semFiguras(QByteArray rtfTexto)
{
    static const QRegularExpression hex(QStringLiteral("\\\\pngblip[^}]*\\}"));
    return QString::fromLatin1(rtfTexto).replace(hex, QStringLiteral("\\pngblip ...}")).toLatin1();
}

void compararComArquivo(const QByteArray& atual, const QString& nome)
{
    const QString path = QStringLiteral(QUORAL_REPORTS_TEST_DIR "/golden/") + nome;
    if (qEnvironmentVariableIsSet("QUORAL_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(atual);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(atual.toStdString(), f.readAll().toStdString()) << nome.toStdString();
}

} // namespace

TEST_F(StatReport, ReportOfTheFittedModelWithAndWithoutLnDependent)
{
    const struct {
        bool logaritmo;
        const char* golden;
    } casos[] = {{true, "estatistico_ln.rtf"}, {false, "estatistico.rtf"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.golden);
        CVantroDoc* doc = abrirModelo(caso.logaritmo, QString::fromLatin1(caso.golden) + QStringLiteral(".vtq"));
        ASSERT_NE(doc, nullptr);
        const CModelo& m = doc->m_Modelo;
        const CModeloResultados& r = m.Resultados;
        std::unique_ptr<QTextDocument> texto = compor(doc);
        const QStringList l = linhas(*texto);

        // Ten numbered headings; the estimate functions are unnumbered and each on a page of its own.
        QStringList numeradas;
        for (const QString& s : l)
            if (s.contains(QStringLiteral(" ) ")))
                numeradas << s;
        const QString oitava = caso.logaritmo ? QStringLiteral("Equação de regressão:")
                                              : QStringLiteral("Equação de regressão / Função estimativa (moda, mediana e média):");
        EXPECT_EQ(numeradas, QStringList({QStringLiteral("1 ) Modelo:"), QStringLiteral("2 ) Data de referência:"),
                                          QStringLiteral("3 ) Informações Complementares:"), QStringLiteral("4 ) Estatísticas:"),
                                          QStringLiteral("5 ) Normalidade dos resíduos:"),
                                          QStringLiteral("6 ) Outliers do modelo de regressão:"),
                                          QStringLiteral("7 ) Análise da variância:"), QStringLiteral("8 ) ") + oitava,
                                          QStringLiteral("9 ) Testes de Hipóteses:"), QStringLiteral("10 ) Correlações Parciais:")}));
        EXPECT_EQ(l[indice(l, QStringLiteral("1 ) Modelo:")) + 2], QStringLiteral("Vendas"));
        EXPECT_EQ(l[indice(l, QStringLiteral("2 ) Data de referência:")) + 2], QStringLiteral("sábado, 1 de fevereiro de 2020"));
        QStringList quebras;
        for (QTextBlock b = texto->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                quebras << b.next().text();
        const QStringList funcoes = {QStringLiteral("Função estimativa (moda):"), QStringLiteral("Função estimativa (mediana):"),
                                     QStringLiteral("Função estimativa (média):")};
        EXPECT_EQ(quebras, (caso.logaritmo ? funcoes : QStringList())
                               + QStringList({QStringLiteral("Testes de Hipóteses:"), QString()}));

        // Figures as the model holds them, by the positions each kind of figure uses.
        const double rReg = r.CorrelacaoReg(0, 0);
        EXPECT_TRUE(l.contains(QStringLiteral("Coeficiente de determinação:|") + relatorio::Numero("%8.7f", rReg * rReg)));
        EXPECT_TRUE(l.contains(QStringLiteral("Significância do modelo (%):|")
                               + relatorio::Numero("%3.2f", 100 * (1 - r.SignificanciaModelo(0, 0)))));
        EXPECT_TRUE(l.contains(QStringLiteral("Dados utilizados no modelo:|  11")));
        EXPECT_TRUE(l.contains(QStringLiteral("Total|") + relatorio::Numero("%4.3f", r.SQTotal(0, 0)) + QStringLiteral("|  10||")));
        // The dependent's row shows the intercept's t; Área's row its own.
        EXPECT_TRUE(l.contains(QStringLiteral("Preço|") + (caso.logaritmo ? QStringLiteral("ln(y)") : QStringLiteral("y")) + "|"
                               + relatorio::Numero("%8.2f", r.t(2, 0)) + "|" + relatorio::Numero("%5.2f", 100 - r.stdt(2, 0))));
        EXPECT_TRUE(l.contains(QStringLiteral("Área|ln(x)|") + relatorio::Numero("%8.2f", r.t(0, 0)) + "|"
                               + relatorio::Numero("%5.2f", 100 - r.stdt(0, 0))));
        const QString equacao = (caso.logaritmo ? QStringLiteral("ln (Preço) = ") : QStringLiteral("Preço = "))
                                + relatorio::Numero("%-+1.10G", r.b(2, 0)) + relatorio::Numero(" %-+ 1.10G", r.b(0, 0))
                                + QStringLiteral(" * ln (Área)") + relatorio::Numero(" %-+ 1.10G", r.b(1, 0))
                                + QStringLiteral(" * Quartos");
        EXPECT_TRUE(l.contains(equacao)) << equacao.toStdString();
        // The text and the disabled variable take no part; two correlation tables.
        EXPECT_FALSE(texto->toPlainText().contains(QStringLiteral("Idade")));
        EXPECT_TRUE(l.contains(QStringLiteral("Correlações parciais para Área|Isoladas|Influência")));
        EXPECT_TRUE(l.contains(QStringLiteral("Correlações parciais para Quartos|Isoladas|Influência")));
        EXPECT_FALSE(l.contains(QStringLiteral("Correlações parciais para Preço|Isoladas|Influência")));
        if (caso.logaritmo) {
            const std::vector<QString> f = relatorio::FuncoesEstimativa(m);
            ASSERT_EQ(f.size(), 3u);
            EXPECT_TRUE(f[0].startsWith(QStringLiteral("Preço = ")));
            EXPECT_TRUE(f[0].endsWith(QStringLiteral(" * Quartos)")));
            EXPECT_TRUE(f[0].contains(QStringLiteral(" * ln (Área))")));
            // mode < median < mean for any s > 0
            const double s = r.DesvioPadraoReg(0, 0);
            ASSERT_GT(s, 0);
            EXPECT_TRUE(f[1].contains(relatorio::Numero("%-+1.10G", std::exp(r.b(2, 0)))));
            EXPECT_TRUE(f[0].contains(relatorio::Numero("%-+1.10G", std::exp(r.b(2, 0) - s * s))));
            EXPECT_TRUE(f[2].contains(relatorio::Numero("%-+1.10G", std::exp(r.b(2, 0) + s * s / 2))));
        }

        const QByteArray bytes = rtf::write(*texto);
        EXPECT_EQ(bytes.count("\\pngblip"), 2);
        EXPECT_TRUE(bytes.contains("Vantro Home - Modelagem de Dados"));
        compararComArquivo(semFiguras(bytes), QString::fromLatin1(caso.golden));
        doc->OnCloseDocument();
        flush();
    }
}

// Section 8 writes the regression's equation with the dependent's transformation on its left side,
// as the model's equation window does, for every transformation: "1/Preço² = " reads the square
// ("%1²" given to arg() was the placeholder 12, and the report read "1/Preço = ").
TEST_F(StatReport, TheEquationOfEveryTransformationOfTheDependent)
{
    CVantroDoc* doc = abrirModelo(false);
    ASSERT_NE(doc, nullptr);
    CModelo& m = doc->m_Modelo;
    CModeloResultados& r = m.Resultados;
    const int dep = r.NvConsid - 1;
    const QString esquerdas[] = {QStringLiteral("Preço^2,00 = "), QStringLiteral("Preço = "), QStringLiteral("1/Preço = "),
                                 QStringLiteral("ln (Preço) = "), QStringLiteral("Preço² = "), QStringLiteral("Preço½ = "),
                                 QStringLiteral("1/Preço² = "), QStringLiteral("1/Preço½ = ")};
    for (int codigo = 0; codigo < 8; ++codigo) {
        SCOPED_TRACE(codigo);
        r.Transformacoes(dep, r.NeSelec) = codigo;
        r.grau(dep, r.NeSelec) = codigo == 0 ? 2.0 : 1.0;
        QTextDocument texto;
        relatorio::ComporRelatorio(texto, m, doc->m_Dados);
        const QStringList l = linhas(texto);
        qsizetype i = l.indexOf(QRegularExpression(QStringLiteral("^8 \\) Equação de regressão.*")));
        ASSERT_GE(i, 0) << l.join('\n').toStdString();
        while (++i < l.size() && l[i].isEmpty()) {
        }
        ASSERT_LT(i, l.size());
        EXPECT_TRUE(l[i].startsWith(esquerdas[codigo] + relatorio::Numero("%-+1.10G", r.b(dep, r.NeSelec))))
            << l[i].toStdString();
    }
}

// A 1/y² model of prices in the hundreds of thousands: its sums of squares are some 1e-22. The
// analysis of variance shows their significant digits, each column in one notation, where three
// decimals showed 0,000. The fit of the largest sale is below 0 in 1/y²: the estimate's correlation
// is blank, with the reason after its table.
TEST_F(StatReport, TheFiguresOfAnInverseSquareModelShowTheirDigitsOrWhyTheyHaveNone)
{
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    reportstest::montar(m, d, false, 0);
    m.Variaveis.TransformacaoRL << 1, 1, 0, 0, 6;
    for (const auto& l : d.Linhas)
        l->Valores[3] *= 1000.0;
    ASSERT_TRUE(ajustar(m, d));
    const CModeloResultados& r = m.Resultados;
    ASSERT_EQ(r.Transformacoes(2, r.NeSelec), 6);
    const double sqr = r.SQResiduos(r.NeSelec, 0), sqt = r.SQTotal(r.NeSelec, 0);
    ASSERT_LT(sqt, 1e-15);
    QTextDocument texto;
    relatorio::ComporRelatorio(texto, m, d);
    const QStringList l = linhas(texto);
    const auto celulas = [&l](const QString& fonte) {
        for (const QString& s : l)
            if (s.startsWith(fonte + QLatin1Char('|')))
                return s.split(QLatin1Char('|'));
        return QStringList();
    };
    const QStringList explicada = celulas(QStringLiteral("Explicada")), naoExplicada = celulas(QStringLiteral("Não Explicada")),
                      total = celulas(QStringLiteral("Total"));
    ASSERT_EQ(explicada.size(), 5) << l.join('\n').toStdString();
    const struct {
        QString texto;
        double valor;
    } somas[] = {{explicada[1], sqt - sqr}, {naoExplicada[1], sqr}, {total[1], sqt},
                 {explicada[3], (sqt - sqr) / 2}, {naoExplicada[3], sqr / (r.NdConsid - 3)}};
    const QString correlacao = QStringLiteral("Coeficiente de correlação:|") + relatorio::Numero("%8.7f", r.CorrelacaoReg(r.NeSelec, 0))
                               + QStringLiteral(" / ");
    ASSERT_TRUE(std::isnan(r.CorrelacaoEst(r.NeSelec, 0)));
    EXPECT_TRUE(l.contains(correlacao)) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("Em branco: ") + QString::fromUtf8(TextoIndefinicao(Indefinicao::ForaDoDominio))));
    for (const auto& c : somas) {
        EXPECT_TRUE(c.texto.contains(QStringLiteral("E-"))) << c.texto.toStdString();
        // Three significant digits.
        EXPECT_NEAR(fw::parseNumber(c.texto).value_or(0), c.valor, 5e-3 * c.valor) << c.texto.toStdString();
    }
}

TEST_F(StatReport, PowersAndFiguresThatCannotBeComputed)
{
    // Three considered rows for three variables in the model; Área raised to 0.5 (code 0).
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    reportstest::montar(m, d, true, 9);
    ASSERT_EQ(m.Resultados.NdConsid, 3);
    auto relatorio = [&] {
        QTextDocument doc;
        relatorio::ComporRelatorio(doc, m, d);
        return linhas(doc);
    };
    QStringList l = relatorio();
    const auto linha = [&l](const QString& inicio) {
        for (const QString& s : l)
            if (s.startsWith(inicio))
                return s;
        return QString();
    };
    // the unexplained mean square divides by zero degrees of freedom
    EXPECT_TRUE(linha(QStringLiteral("Não Explicada|")).endsWith(QStringLiteral("|   0||"))) << linha(QStringLiteral("Não Explicada|")).toStdString();
    EXPECT_TRUE(linha(QStringLiteral("Área|")).startsWith(QStringLiteral("Área|x^0,50|")));
    EXPECT_TRUE(relatorio::Equacao(m).contains(QStringLiteral(" * Área^0,50 ")));
    // No residual variance without degrees of freedom: the figures over it are blank and the
    // report says why, after each of their tables and after the estimate functions of the mode
    // and the mean, whose constants take it (the median's does not).
    EXPECT_EQ(linha(QStringLiteral("% de outliers:|")), QStringLiteral("% de outliers:|"));
    EXPECT_EQ(linha(QStringLiteral("Fisher - Snedecor:|")), QStringLiteral("Fisher - Snedecor:|"));
    EXPECT_EQ(l.count(QStringLiteral("Em branco: Dados insuficientes: o número de dados deve ser maior que o de variáveis.")), 7)
        << l.join('\n').toStdString();
    for (const QString& funcao : relatorio::FuncoesEstimativa(m))
        EXPECT_FALSE(funcao.startsWith(QStringLiteral("Preço = +0 "))) << funcao.toStdString();
    m.Resultados.NdConsid = 0;
    l = relatorio();
    EXPECT_EQ(linha(QStringLiteral("% de outliers:|")), QStringLiteral("% de outliers:|"));

    // A creation date not in dd/mm/yyyy shows as stored.
    for (const char* data : {"2020-02-01", "31/02/2020", "1/2/2020"})
        EXPECT_EQ(relatorio::DataPorExtenso(QLatin1String(data)), QLatin1String(data));
    EXPECT_EQ(relatorio::DataPorExtenso(QStringLiteral("25/12/2019")), QStringLiteral("quarta-feira, 25 de dezembro de 2019"));
}

// A figure that is not a number is blank, never "Erro", and its table's note says why, in the words
// of the model windows: the normality table and the isolated correlations of a sample holding an
// infinite value.
TEST_F(StatReport, AFigureThatIsNotANumberIsBlankWithItsReason)
{
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    reportstest::montar(m, d, true);
    const QString porque = QStringLiteral("Em branco: ") + QString::fromUtf8(TextoIndefinicao(Indefinicao::NaoFinito));
    QTextDocument antes;
    relatorio::ComporRelatorio(antes, m, d);
    EXPECT_FALSE(linhas(antes).contains(porque));
    m.Resultados.Normalidade(1, m.Resultados.NeSelec) = std::numeric_limits<double>::quiet_NaN();
    QTextDocument doc;
    relatorio::ComporRelatorio(doc, m, d);
    const QStringList l = linhas(doc);
    const qsizetype linha = l.indexOf(QRegularExpression(QStringLiteral("^Resíduos situados entre -1,64.*")));
    ASSERT_GE(linha, 0) << l.join('\n').toStdString();
    EXPECT_TRUE(l[linha].endsWith(QStringLiteral("|90%|"))) << l[linha].toStdString();
    const qsizetype nota = l.indexOf(porque, linha);
    EXPECT_GT(nota, linha);
    EXPECT_LT(nota, l.indexOf(QRegularExpression(QStringLiteral(".*Outliers do modelo de regressão:")), linha))
        << l.join('\n').toStdString();
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("Erro")));
    EXPECT_EQ(relatorio::Numero("%4.2f", std::numeric_limits<double>::infinity()), QString());

    // A coefficient that is not a number is blank in the equation and in each estimate function,
    // and the same note follows each of them.
    m.Resultados.Normalidade(1, m.Resultados.NeSelec) = 90;
    m.Resultados.b(1, m.Resultados.NeSelec) = std::numeric_limits<double>::infinity();
    QTextDocument coeficiente;
    relatorio::ComporRelatorio(coeficiente, m, d);
    const QStringList c = linhas(coeficiente);
    int equacoes = 0;
    for (qsizetype i = 0; i + 1 < c.size(); ++i) {
        if (!c[i].startsWith(QStringLiteral("ln (Preço) = ")) && !c[i].startsWith(QStringLiteral("Preço = ")))
            continue;
        ++equacoes;
        EXPECT_FALSE(c[i].contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << c[i].toStdString();
        EXPECT_EQ(c[i + 1], porque) << c[i].toStdString();
    }
    EXPECT_EQ(equacoes, 4);
    EXPECT_EQ(c.count(porque), 4) << c.join('\n').toStdString();
}

// A read outside the results is the builder's mistake: recorded, and its figure is blank.
TEST_F(StatReport, AReadOutsideTheResultsIsRecordedAndShowsBlank)
{
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    reportstest::montar(m, d, true);
    auto linhaDe = [&](const QString& inicio) {
        QTextDocument doc;
        relatorio::ComporRelatorio(doc, m, d);
        for (const QString& s : linhas(doc))
            if (s.startsWith(inicio))
                return s;
        return QString();
    };
    relatorio::TomarLeiturasForaDaMatriz();
    const QString sadia = linhaDe(QStringLiteral("Quartos|"));
    EXPECT_EQ(relatorio::TomarLeiturasForaDaMatriz(), QStringList());
    EXPECT_FALSE(sadia.contains(QStringLiteral("Erro"))) << sadia.toStdString();

    m.Resultados.t.resize(0, m.Resultados.t.cols());
    m.Resultados.grau.resize(0, m.Resultados.grau.cols());
    const QString linha = linhaDe(QStringLiteral("Quartos|"));
    EXPECT_TRUE(linha.startsWith(QStringLiteral("Quartos|x||"))) << linha.toStdString();
    EXPECT_TRUE(linhaDe(QStringLiteral("Área|")).startsWith(QStringLiteral("Área|||")))
        << linhaDe(QStringLiteral("Área|")).toStdString();
    const QStringList fora = relatorio::TomarLeiturasForaDaMatriz();
    EXPECT_TRUE(fora.contains(QStringLiteral("resultado por posição(1, 0) fora de 0 x 1"))) << fora.join('\n').toStdString();
    EXPECT_TRUE(fora.contains(QStringLiteral("grau(0, 0) fora de 0 x 1"))) << fora.join('\n').toStdString();
}

TEST_F(StatReport, GradesOfTheTable)
{
    // n considered rows, k1 variables in the model, the smallest stored value per position (100
    // minus the significance), the F probability; grades of items 2, 5 and 6.
    const struct {
        int n, k1;
        double minimo, v;
        const char *item2, *item5, *item6;
    } casos[] = {
        {19, 3, 90.0, 0.995, "III", "III", "III"},
        {12, 3, 89.99, 0.985, "II", "II", "II"},
        {9, 3, 75.0, 0.97, "I", "I", "I"},
        {8, 3, 69.0, 0.90, " ", " ", " "},
    };
    for (const auto& c : casos) {
        CModelo m;
        m.Inicializar(3, 3, c.n, 0, 1);
        m.Resultados.Calculado = 1;
        m.Resultados.NdConsid = c.n;
        m.Resultados.NvConsid = c.k1;
        m.Resultados.stdt.col(0) << 99.0, c.minimo, 99.5;
        m.Resultados.SignificanciaModelo(0, 0) = c.v;
        const auto g = relatorio::Graus(m);
        EXPECT_EQ(g[1], QLatin1String(c.item2)) << c.n;
        EXPECT_EQ(g[4], QLatin1String(c.item5)) << c.minimo;
        EXPECT_EQ(g[5], QLatin1String(c.item6)) << c.v;
        EXPECT_EQ(g[0] + g[2] + g[3], QStringLiteral("   "));
        m.Resultados.Calculado = 0;
        EXPECT_EQ(relatorio::Graus(m)[5], QStringLiteral(" "));
    }
}

TEST_F(StatReport, ChartsFollowTheConsideredRows)
{
    CVantroDoc* doc = abrirModelo(true);
    ASSERT_NE(doc, nullptr);
    const relatorio::DadosGraficos d = relatorio::CalcularDadosGraficos(doc->m_Modelo, doc->m_Dados);
    ASSERT_EQ(d.linhas.size(), 11u);
    EXPECT_EQ(std::vector<int>(d.linhas.begin(), d.linhas.begin() + 3), (std::vector<int> {1, 2, 4}));
    // A least-squares fit with an intercept leaves residuals that sum to zero; the estimates
    // come back from logarithms.
    EXPECT_NEAR(d.residuoT.sum(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(d.observado(2), reportstest::kPreco[3]);
    EXPECT_NEAR(d.estimado(2), std::exp(d.estimadoT(2)), 1e-9);
    EXPECT_NEAR(std::log(d.observado(2)) - d.estimadoT(2), d.residuoT(2), 1e-12);

    CPlotvia grafico;
    relatorio::DesenharAderencia(grafico, d);
    ASSERT_EQ(grafico.SeriesCount(), 3);
    const charts::Series* pontos = grafico.series(1);
    EXPECT_EQ(pontos->label(2), QStringLiteral("4"));
    EXPECT_EQ(pontos->points[2], QPointF(d.observado(2), d.estimado(2)));
    const charts::Series* diagonal = grafico.series(2);
    ASSERT_EQ(diagonal->count(), 2);
    EXPECT_DOUBLE_EQ(diagonal->points[0].x(), std::min(d.observado.minCoeff(), d.estimado.minCoeff()));
    EXPECT_DOUBLE_EQ(diagonal->points[1].y(), std::max(d.observado.maxCoeff(), d.estimado.maxCoeff()));
    // The diagonal is drawn black, as its points are.
    EXPECT_EQ(diagonal->colors, (QList<fw::ColorRef>{0, 0}));
    EXPECT_EQ(diagonal->color.name(), QStringLiteral("#000000"));
    EXPECT_EQ(grafico.series(0)->source, 1);

    // Standardised residuals: the left axis at least +-2.5, red from 2 deviations on; the bottom
    // axis 2% beyond the smallest and the largest estimate, outward whatever their sign, so that
    // negative estimates keep their end points on the chart.
    const struct {
        std::vector<double> estimados, residuos;
        double esquerdo, inicio, fim;
        std::vector<fw::ColorRef> cores;
    } casos[] = {
        {{10, 20, 30}, {0.5, -1, 0.2}, 2.5, 9.8, 30.6, {0x00FFFF, 0x00FFFF, 0x00FFFF}},
        {{10, 20, 30}, {2, -1, -3}, 3.5, 9.8, 30.6, {0x0000FF, 0x00FFFF, 0x0000FF}},
        {{-10, -5, -2}, {0.1, 0.1, -0.2}, 2.5, -10.2, -1.96, {0x00FFFF, 0x00FFFF, 0x00FFFF}},
        {{-3, 1, 4}, {0.1, 0.1, -0.2}, 2.5, -3.06, 4.08, {0x00FFFF, 0x00FFFF, 0x00FFFF}},
    };
    for (const auto& c : casos) {
        relatorio::DadosGraficos r;
        r.linhas = {1, 2, 5};
        r.estimadoT = Eigen::Map<const Eigen::VectorXd>(c.estimados.data(), 3);
        r.residuoT = Eigen::Map<const Eigen::VectorXd>(c.residuos.data(), 3);
        r.desvio = 1.0;
        relatorio::DesenharResiduos(grafico, r);
        ASSERT_EQ(grafico.SeriesCount(), 4);
        EXPECT_DOUBLE_EQ(grafico.leftRange().max, c.esquerdo);
        EXPECT_DOUBLE_EQ(grafico.leftRange().min, -c.esquerdo);
        EXPECT_DOUBLE_EQ(grafico.bottomRange().min, c.inicio);
        EXPECT_DOUBLE_EQ(grafico.bottomRange().max, c.fim);
        EXPECT_EQ(grafico.series(3)->colors, QList<fw::ColorRef>(c.cores.begin(), c.cores.end()));
        EXPECT_EQ(grafico.series(3)->label(2), QStringLiteral("5"));
        EXPECT_EQ(grafico.series(2)->points, (QList<QPointF> {{c.inicio, 2}, {c.fim, 2}}));
    }
}

TEST_F(StatReport, CommandOpensTheReportWindow)
{
    CVantroDoc* doc = abrirModelo(true);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->SendCommand(34215));
    flush();
    CTerDoc* ter = nullptr;
    for (fw::Document* d : app->documents())
        if (auto* t = qobject_cast<CTerDoc*>(d))
            ter = t;
    ASSERT_NE(ter, nullptr);
    CTerView* view = ter->GetTerView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(view->m_pModelDoc, doc);
    rtf::Editor* editor = view->editor();
    EXPECT_TRUE(editor->toPlainText().contains(QStringLiteral("Relatório Estatístico - Regressão Linear")));
    EXPECT_FALSE(ter->IsModified());
    // The model's margins in whole centimetres; the header on every page.
    const rtf::PageSetup page = editor->pageSetup();
    EXPECT_EQ(page.marginLeft, 2 * 567);
    EXPECT_EQ(page.marginRight, 567);
    EXPECT_EQ(page.marginTop, 2 * 567);
    EXPECT_EQ(page.header, QStringLiteral("Vantro Home - Modelagem de Dados"));
    EXPECT_GE(editor->pageCount(), 6);

    const QString pasta = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (!pasta.isEmpty()) {
        QDir().mkpath(pasta);
        for (int p = 0; p < editor->pageCount(); ++p) {
            QImage folha(QSize(794, 1123), QImage::Format_RGB32);
            folha.fill(Qt::white);
            QPainter painter(&folha);
            editor->drawPage(painter, p, QRectF(0, 0, 794, 1123));
            painter.end();
            folha.save(pasta + QStringLiteral("/statreport_page%1.png").arg(p + 1));
        }
        quoraltest::screenshot(main, QStringLiteral("statreport_window"), QSize(1366, 768));
    }

    // Without a report window to open, the command says so.
    ter->OnCloseDocument();
    flush();
    g_pTerDocTemplate = nullptr;
    ASSERT_TRUE(doc->SendCommand(34215));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Não foi possível criar o relatório !"));
}

// The words of table cells that the layout breaks across lines (a line that ends inside a word),
// and the smallest type of any table's text.
struct Quebras {
    QStringList palavras;
    double menorFonte = 1e9;
};
Quebras quebrasNasTabelas(QTextDocument& doc)
{
    Quebras q;
    doc.documentLayout()->documentSize();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!QTextCursor(b).currentTable() || !b.layout())
            continue;
        for (QTextBlock::iterator f = b.begin(); !f.atEnd(); ++f)
            q.menorFonte = std::min(q.menorFonte, f.fragment().charFormat().fontPointSize());
        const QString t = b.text();
        const QTextLayout* l = b.layout();
        for (int i = 0; i + 1 < l->lineCount(); ++i) {
            const int fim = l->lineAt(i).textStart() + l->lineAt(i).textLength();
            if (fim > 0 && fim < t.size() && !t[fim - 1].isSpace() && !t[fim].isSpace())
                q.palavras << t;
        }
    }
    return q;
}

// Prices in the millions: sums of squares of seventeen digits. In the report window, which lays
// the text out as it prints, no table breaks a number or a word ("Item" of the grading table
// included); on a page too narrow for them at their type, the tables take a smaller one.
TEST_F(StatReport, NoTableBreaksANumberOrAWord)
{
    for (const int margem : {20, 30}) {
        SCOPED_TRACE(margem);
        CVantroDoc* doc = abrirModelo(false, QStringLiteral("milhoes%1.vtq").arg(margem), [margem](CModelo& m, CDadosModelo& d) {
            for (const auto& l : d.Linhas)
                l->Valores[3] *= 10000;
            m.Pagina.m_Esq = m.Pagina.m_Dir = margem;
        });
        ASSERT_NE(doc, nullptr);
        ASSERT_GT(doc->m_Modelo.Resultados.SQTotal(0, 0), 1e13);
        ASSERT_TRUE(doc->SendCommand(34215));
        flush();
        CTerView* view = nullptr;
        for (fw::Document* d : app->documents())
            if (auto* t = qobject_cast<CTerDoc*>(d))
                view = t->GetTerView();
        ASSERT_NE(view, nullptr);
        rtf::Editor* editor = view->editor();
        const QString soma = relatorio::Numero("%4.3f", doc->m_Modelo.Resultados.SQTotal(0, 0));
        EXPECT_TRUE(editor->toPlainText().contains(soma));
        const Quebras q = quebrasNasTabelas(*editor->document());
        EXPECT_TRUE(q.palavras.isEmpty()) << q.palavras.join(QStringLiteral(" / ")).toStdString();
        if (margem == 20)
            EXPECT_EQ(q.menorFonte, 10.0);
        else
            EXPECT_LT(q.menorFonte, 10.0);
        const QString pasta = qEnvironmentVariable("QUORAL_SCREENSHOTS");
        for (int p = 0; !pasta.isEmpty() && p < std::min(editor->pageCount(), 4); ++p) {
            QImage folha(QSize(794, 1123), QImage::Format_RGB32);
            folha.fill(Qt::white);
            QPainter painter(&folha);
            editor->drawPage(painter, p, QRectF(0, 0, 794, 1123));
            painter.end();
            QDir().mkpath(pasta);
            folha.save(pasta + QStringLiteral("/statreport_margem%1_page%2.png").arg(margem).arg(p + 1));
        }
        view->GetDocument()->OnCloseDocument();
        doc->OnCloseDocument();
        flush();
    }
}

TEST_F(StatReport, ProjectionSummaryFromTheProjectionItems)
{
    CVantroDoc* doc = abrirModelo(true);
    ASSERT_NE(doc, nullptr);
    const auto resumo = modeldoc::windows().Find(modeldoc::ResumoProjecao);
    ASSERT_TRUE(resumo);
    const Itens independentes = {{QStringLiteral("Área"), QStringLiteral("1.000,00")}, {QStringLiteral("Quartos"), QStringLiteral("3")}};
    const Itens textos = {{QStringLiteral("Endereço"), QStringLiteral("Rua Nova")}};
    Itens resultados;
    const char* const legendas[] = {"Valor Unitário", "Mínimo", "Médio", "Máximo", "Valor Total", "Mínimo", "Médio",
                                    "Máximo", "Intervalo Predição", "Mínimo", "Máximo", "Mínimo", "Máximo",
                                    "Campo de Arbítrio", "RL Mínimo", "RL Máximo", "Parâmetros", "Nível de Confiança",
                                    "Estimativa pela"};
    for (int k = 0; k < 19; ++k)
        resultados.push_back({QString::fromUtf8(legendas[k]), QStringLiteral("v%1").arg(k)});
    resultados[17].second = QStringLiteral("95%");
    resultados[18].second = QStringLiteral("Mediana");

    // The projection's own caller: a new report window holding the summary.
    modeldoc::CResumoProjecao itens;
    itens.Numericos = independentes;
    itens.Textos = textos;
    itens.Desabilitados = {{QStringLiteral("Garagem"), QStringLiteral("1")}};
    itens.Regressao = resultados;
    fw::Document* aberto = resumo(doc, itens);
    auto* ter = qobject_cast<CTerDoc*>(aberto);
    ASSERT_NE(ter, nullptr);
    rtf::Editor* editor = ter->GetTerView()->editor();
    const QStringList l = linhas(*editor->document());
    const int inicio = indice(l, QStringLiteral("Dados para a projeção de valores:"));
    ASSERT_GE(inicio, 0);
    EXPECT_EQ(l.mid(inicio, 20),
              QStringList({QStringLiteral("Dados para a projeção de valores:"), QString(),
                           QStringLiteral("•  Área = 1.000,00"), QStringLiteral("•  Quartos = 3"), QString(),
                           QStringLiteral("•  Endereço = Rua Nova"), QString(),
                           QStringLiteral("Valores da Mediana para Nível de Confiança de 95%"), QString(),
                           QStringLiteral("• Valor Unitário"), QStringLiteral("• \tMínimo = v1"), QStringLiteral("• \tMédio = v2"),
                           QStringLiteral("• \tMáximo = v3"), QString(), QStringLiteral("• Valor Total"),
                           QStringLiteral("• \tMínimo = v5"), QStringLiteral("• \tMédio = v6"), QStringLiteral("• \tMáximo = v7"),
                           QString(), QStringLiteral("• Intervalo Predição")}));
    EXPECT_EQ(l.mid(inicio + 20, 9),
              QStringList({QStringLiteral("• \tMínimo = v9"), QStringLiteral("• \tMáximo = v10"), QStringLiteral("• \tMínimo = v11"),
                           QStringLiteral("• \tMáximo = v12"), QString(), QStringLiteral("• \tCampo de Arbítrio"),
                           QStringLiteral("• \tRL Mínimo = v14"), QStringLiteral("• \tRL Máximo = v15"), QString()}));
    EXPECT_EQ(l[indice(l, QStringLiteral("Modelo:")) + 2], QStringLiteral("Vendas"));
    EXPECT_TRUE(l.contains(QStringLiteral("Informações Complementares:Doze vendas de apartamentos")));
    EXPECT_FALSE(editor->toPlainText().contains(QStringLiteral("Parâmetros")));
    EXPECT_FALSE(editor->toPlainText().contains(QStringLiteral("Garagem"))); // disabled: not an input
    // Headings bold and underlined, values plain, in Arial 10.
    const QTextBlock titulo = editor->document()->findBlock(editor->document()->find(QStringLiteral("Modelo:")).position());
    const QTextCharFormat ft = titulo.begin().fragment().charFormat();
    EXPECT_TRUE(ft.fontWeight() == QFont::Bold && ft.fontUnderline());
    EXPECT_EQ(ft.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(ft.fontPointSize(), 10);
    const QTextCharFormat fv = titulo.next().next().begin().fragment().charFormat();
    EXPECT_FALSE(fv.fontWeight() == QFont::Bold || fv.fontUnderline());
    quoraltest::screenshot(main, QStringLiteral("projection_summary_window"), QSize(1366, 768));

    // Items that do not match the model's independents: the new window stays empty.
    itens.Numericos = {independentes[0]};
    auto* vazio = qobject_cast<CTerDoc*>(resumo(doc, itens));
    ASSERT_NE(vazio, nullptr);
    EXPECT_TRUE(vazio->GetTerView()->editor()->document()->isEmpty());
}
