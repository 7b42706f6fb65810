// The property values of the modelling dialogs, the tick cell that tells its owner, the sample
// grid's item (its text, its reading of what the user typed, its archive form) and the property
// grid with the "Regressão / Estimativa" button.
#include "model/doc/BCGPGridItemEx.h"
#include "model/doc/ModelDocStrings.h"
#include "model/doc/ExtGridCellCheckBoxEx.h"
#include "model/doc/Property.h"
#include "model/doc/XTPPropertyGridNew.h"

#include "framework/Archive.h"
#include "framework/CommandTarget.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "model/Modelo.h"
#include "model/SenhaModelo.h"
#include "support/AppFixture.h"
#include "widgets/CellGrid.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that takes the commands and notices of the values and cells.
class Janela : public QWidget, public fw::CommandTarget, public CJanelaNotificacao {
public:
    // Both ids only bump a counter, so a test can tell "never arrived" from "arrived twice". 6290
    // is what an accepted password sends to its window, and 34080 is the order behind the property
    // grid's extra button.
    Janela()
    {
        onCommand(6290, [this] { ++senhasAceitas; });
        onCommand(34080, [this] { ++regressao; });
    }
    void OnNotificacao(int mensagem, qint64 primeiro, qint64 segundo) override
    {
        // estadoLido runs while the notice is being handled, so the record keeps what an owner
        // would read at that moment, not at the end of the test. Without a reader the state is -1,
        // which cannot be mistaken for the 0 or 1 of a tick box.
        notificacoes.push_back({mensagem, primeiro, segundo, estadoLido ? estadoLido() : -1});
    }
    struct Notificacao {
        int mensagem;
        qint64 primeiro;
        qint64 segundo;
        int estado;  // what the owner read when the notice arrived
    };
    std::vector<Notificacao> notificacoes;
    std::function<int()> estadoLido;
    int senhasAceitas = 0;
    int regressao = 0;
};

class PropertyValues : public quoraltest::AppTest {
protected:
    void SetUp() override
    {
        quoraltest::AppTest::SetUp();
        modeldoc::RegistrarTextosModelo();
    }
    // The values and cells queue their notices, so a test has to call this before it counts what
    // arrived. The second pass picks up events that handlers of the first pass have queued in
    // turn.
    static void processar()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    fw::MessageBoxResponder boxes;
};

}  // namespace

TEST_F(PropertyValues, PasswordAcceptsOnlyTheExactTextAndNeverShowsIt)
{
    Janela janela;
    struct Caso {
        std::wstring armazenada;
        QString digitada;
        bool aceita;
    };
    const std::wstring hash = SenhaParaArquivo(L"Segredo9");
    // Letter case counts for both stored forms, hashed and clear, and an empty entry is refused
    // when a password is stored.
    const Caso casos[] = {
        {hash, QStringLiteral("Segredo9"), true},
        {hash, QStringLiteral("segredo9"), false},
        {hash, QString(), false},
        {L"legado12", QStringLiteral("legado12"), true},  // a password kept in the clear by an older file
        {L"legado12", QStringLiteral("LEGADO12"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitada.toStdString());
        // The responder and the window outlive each case. Without this reset, the counts checked
        // below would include the answers to earlier cases.
        boxes.clear();
        janela.senhasAceitas = 0;
        CProperty_Password senha(QStringLiteral("Senha"), c.armazenada, &janela);
        EXPECT_EQ(senha.GetDescription(), QStringLiteral("Senha para acesso.\nDigite a senha para acesso ao modelo."));
        // Nothing of the stored value is on screen or in the editor.
        EXPECT_TRUE(senha.GetValue().isEmpty());
        EXPECT_TRUE(senha.GetViewValue().isEmpty());
        QLineEdit editor;
        senha.setEditorData(&editor);
        EXPECT_TRUE(editor.text().isEmpty());

        senha.SetValue(c.digitada);
        // Any string contains the empty string, so for the empty entry the check looks for a
        // control character instead. Searching for the entry itself would fail even with nothing
        // on screen.
        EXPECT_FALSE(senha.GetViewValue().contains(c.digitada.isEmpty() ? QStringLiteral("\x01") : c.digitada));
        // Apply judges the entry and the answer takes one of two ways: the command 6290 to the
        // window, or one message box. Each case checks both, so an entry that is accepted and also
        // complained about fails.
        senha.Apply();
        processar();
        EXPECT_EQ(janela.senhasAceitas, c.aceita ? 1 : 0);
        if (c.aceita) {
            EXPECT_TRUE(boxes.calls().empty());
        } else {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("A senha não é valida! Tente novamente."));
        }
    }
    // A window gone before the notice arrives gets nothing.
    auto outra = std::make_unique<Janela>();
    CProperty_Password senha(QStringLiteral("Senha"), hash, outra.get());
    senha.SetValue(QStringLiteral("Segredo9"));
    senha.Apply();
    // The entry is right, so a command is on its way when the window dies. It must be dropped at
    // delivery; there is no EXPECT here because reaching the end without a crash is the result.
    outra.reset();
    processar();
}

TEST_F(PropertyValues, ChoicesNumbersAndTextsTakeWhatIsCommitted)
{
    auto janela = std::make_unique<Janela>();
    CProperty_ComboBox combo(QStringLiteral("Método"), QStringLiteral("O método"), 77, janela.get());
    EXPECT_TRUE(combo.GetFlags() & kit::PropertyGridItem::HasComboButton);
    combo.AddConstraint(QStringLiteral("Todas"));
    combo.AddConstraint(QStringLiteral("Simplificada"));
    // -1 means that nothing has been chosen yet; adding constraints does not select the first one.
    EXPECT_EQ(combo.GetSelecao(), -1);
    combo.SetCurrentIndex(1);
    combo.Apply();
    EXPECT_EQ(combo.GetSelecao(), 1);
    EXPECT_TRUE(janela->notificacoes.empty());  // queued, not sent
    processar();
    ASSERT_EQ(janela->notificacoes.size(), 1u);
    // The two 1s differ in meaning: the first is the message number, the last is the index of
    // "Simplificada". 77 is the id given to the constructor, by which an owner can tell several
    // combos apart.
    EXPECT_EQ(janela->notificacoes[0].mensagem, 1);
    EXPECT_EQ(janela->notificacoes[0].primeiro, 77);
    EXPECT_EQ(janela->notificacoes[0].segundo, 1);
    // Gone before the notice: nothing arrives, nothing breaks.
    combo.Apply();
    janela.reset();
    processar();
    // A combo may have no window at all, and Apply has to cope with the null pointer.
    CProperty_ComboBox semJanela(QStringLiteral("x"), QString(), 1, nullptr);
    semJanela.Apply();

    // With zero decimals the number is cut, not rounded: 20.7 becomes 20. The sample grid's item
    // further down behaves differently and rounds its text.
    CProperty_Number inteiro(QStringLiteral("Iterações"), QString(), 20.7, 0);
    EXPECT_EQ(inteiro.GetNumber(), 20);
    EXPECT_EQ(inteiro.GetValue(), QStringLiteral("20"));
    CProperty_Number real(QStringLiteral("Tolerância"), QString(), 1234.5, 2);
    EXPECT_EQ(real.GetValue(), QStringLiteral("1.234,50"));
    // The typed text uses the comma as decimal mark, and after Apply the text and the number must
    // agree: "0,25" and 0.25.
    real.SetValue(QStringLiteral("0,25"));
    real.Apply();
    EXPECT_EQ(real.GetTexto(), QStringLiteral("0,25"));
    EXPECT_DOUBLE_EQ(real.GetDouble(), 0.25);

    CProperty_String texto(QStringLiteral("Nome"), QStringLiteral("O nome"), QStringLiteral("Vendas"));
    EXPECT_EQ(texto.GetTexto(), QStringLiteral("Vendas"));
    texto.SetValue(QStringLiteral("Aluguéis"));
    texto.Apply();
    EXPECT_EQ(texto.GetTexto(), QStringLiteral("Aluguéis"));
}

TEST_F(PropertyValues, CheckListsOfTransformationsAndOfNumericVariables)
{
    COpcoesCalculoRL opcoes;
    // Every flag is cleared first so that the test does not depend on the options' default choice
    // of transformations.
    for (bool& t : opcoes.Transformacoes)
        t = false;
    CProperty_ComboFitLR nenhuma(opcoes, QStringLiteral("Transformações"), QString());
    ASSERT_EQ(nenhuma.GetConstraintCount(), 6);
    const char* nomes[] = {"1/x", "Ln(x)", "x²", "x½", "1/x²", "1/x½"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(nenhuma.GetConstraint(i).text, QString::fromUtf8(nomes[i]));
        // The data is the row plus one, so code that reads it must not use it as a row index.
        EXPECT_EQ(nenhuma.GetConstraint(i).data, i + 1);
        EXPECT_FALSE(nenhuma.GetCheck(i));
    }
    // Three numberings meet here: flag 3 is row 1 of the list and carries data 2, while flag 7 is
    // row 5 and carries data 6. The flag index therefore cannot be worked out from the row by a
    // fixed offset.
    opcoes.Transformacoes[3] = true;  // ln
    opcoes.Transformacoes[7] = true;  // 1/x½
    CProperty_ComboFitLR algumas(opcoes, QStringLiteral("Transformações"), QString());
    EXPECT_EQ(algumas.GetCheckedData(), (std::vector<qint64>{2, 6}));
    // Ticks that come from the options are the starting state and do not count as an edit.
    EXPECT_FALSE(algumas.IsModified());

    CModeloVariaveis v;
    v.Nome = {L"Endereço", L"Área", L"Bairro", L"Preço"};
    v.Tipo.resize(4);
    // The comma form fills a vector that already has its size, hence the resize before it. Only
    // the variables of type 1 reach the list, here those at indexes 1 and 3.
    v.Tipo << 2, 1, 2, 1;
    CProperty_ComboVarVinc vinculadas(v, QStringLiteral("Variável vinculada"), QString());
    ASSERT_EQ(vinculadas.GetConstraintCount(), 2);
    EXPECT_EQ(vinculadas.GetConstraint(0).text, QStringLiteral("Área"));
    EXPECT_EQ(vinculadas.GetConstraint(0).data, 0);
    EXPECT_EQ(vinculadas.GetConstraint(1).text, QStringLiteral("Preço"));
    // The data counts the listed variables, not those of the model: "Preço" is at index 3 in Nome
    // but carries 1.
    EXPECT_EQ(vinculadas.GetConstraint(1).data, 1);
}

TEST_F(PropertyValues, TickCellTellsItsOwnerAfterTheToggle)
{
    kit::CellGrid grid;
    grid.InsertColumn(-1, QStringLiteral("Usar"), 60, kit::GridCellKind::Check);
    grid.SetRowCount(3);
    grid.show();
    auto janela = std::make_unique<Janela>();
    // Reads the box from inside the notice. The state of 1 expected below proves that the notice
    // comes after the toggle; one sent before it would record 0.
    janela->estadoLido = [&grid] { return grid.GetItemCheck(1, 0) ? 1 : 0; };
    auto* celula = new CExtGridCellCheckBoxEx(&grid, 1, 0);
    celula->SetOwnerWnd(janela.get());
    // The ids come out in the opposite order: the notice carries 6391 first and 101 second. An
    // owner that reads them in the order of this call gets them swapped.
    celula->SetNotifyIds(101, 6391);
    // A clone does not take over the owner, so a copied cell stays silent until it is given one of
    // its own.
    auto* semDono = celula->Clone(2, 0);
    EXPECT_EQ(semDono->GetOwnerWnd(), nullptr);

    grid.setFocus();
    grid.SetCurSel(1, 0);
    QTest::keyClick(&grid, Qt::Key_Space);
    processar();
    EXPECT_TRUE(grid.GetItemCheck(1, 0));
    ASSERT_EQ(janela->notificacoes.size(), 1u);
    EXPECT_EQ(janela->notificacoes[0].mensagem, 1124);
    EXPECT_EQ(janela->notificacoes[0].primeiro, 6391);
    EXPECT_EQ(janela->notificacoes[0].segundo, 101);
    EXPECT_EQ(janela->notificacoes[0].estado, 1);

    // Without an owner, or once it is gone, the box still toggles and nobody is told.
    grid.SetCurSel(2, 0);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_TRUE(grid.GetItemCheck(2, 0));
    grid.SetCurSel(1, 0);
    // The box was on, so this press turns it off and queues a notice. The owner is destroyed
    // before the queue runs, so the notice has to be dropped while the toggle stands.
    QTest::keyClick(&grid, Qt::Key_Space);
    janela.reset();
    processar();
    EXPECT_FALSE(grid.GetItemCheck(1, 0));
    QTest::keyClick(&grid, Qt::Key_Space);
    processar();
    EXPECT_TRUE(grid.GetItemCheck(1, 0));
}

TEST_F(PropertyValues, GridItemShowsAndReadsNumbersTheUsersWay)
{
    CBCGPGridItemEx real(1234.5);
    EXPECT_EQ(real.GetDecimais(), 2);
    EXPECT_EQ(real.FormatItem(), QStringLiteral("1.234,50"));
    // Decimals change only the text, and a half goes up: 1234.5 shows as "1.235".
    real.SetDecimais(0);
    EXPECT_EQ(real.FormatItem(), QStringLiteral("1.235"));
    EXPECT_EQ(CBCGPGridItemEx(QStringLiteral("Centro")).FormatItem(), QStringLiteral("Centro"));
    EXPECT_EQ(CBCGPGridItemEx(QVariant(7)).FormatItem(), QStringLiteral("7"));
    EXPECT_EQ(CBCGPGridItemEx(QVariant(2.5f)).FormatItem(), QStringLiteral("2,50"));

    struct Caso {
        QVariant inicial;
        QString digitado;
        bool aceito;
        QVariant esperado;
    };
    // The type of the value held decides how the text is read. For a double the grouping dot is
    // optional and "R$" is skipped; an integer refuses "1,5" instead of cutting it to 1; a text
    // keeps its comma untouched.
    const Caso casos[] = {
        {QVariant(1.0), QStringLiteral("1.234,75"), true, QVariant(1234.75)},
        {QVariant(1.0), QStringLiteral("1234,75"), true, QVariant(1234.75)},
        {QVariant(1.0), QStringLiteral("R$ 10,5"), true, QVariant(10.5)},
        {QVariant(1.0), QStringLiteral("dez"), false, QVariant(1.0)},
        {QVariant(1.0f), QStringLiteral("0,5"), true, QVariant(0.5f)},
        {QVariant(3), QStringLiteral("12"), true, QVariant(12)},
        {QVariant(3), QStringLiteral("1,5"), false, QVariant(3)},
        {QVariant(true), QStringLiteral("não"), true, QVariant(false)},
        {QVariant(QStringLiteral("a")), QStringLiteral("Rua 1, 2"), true, QVariant(QStringLiteral("Rua 1, 2"))},
    };
    for (const Caso& c : casos) {
        CBCGPGridItemEx item(c.inicial);
        EXPECT_EQ(item.TextToVar(c.digitado), c.aceito) << c.digitado.toStdString();
        // In the refused cases the expected value is the initial one, so this also checks that a
        // bad entry leaves the item alone.
        EXPECT_EQ(item.GetValue(), c.esperado) << c.digitado.toStdString();
        // QVariant compares numbers of different types by value, so an integer 12 equals a double
        // 12.0. The type is checked apart to catch an item that changes type when edited.
        EXPECT_EQ(item.GetValue().typeId(), c.esperado.typeId()) << c.digitado.toStdString();
    }
}

TEST_F(PropertyValues, GridItemOfAMergedBlockShowsItsFirstItemAndMarksTruncatedText)
{
    // A small two by two grid: row 0 is one merged block led by column 0, and row 1 has no merged
    // cells, which an empty range tells.
    struct Grade : CBCGPGridItemEx::Grade {
        CBCGPGridItemEx itens[2][2] = {{CBCGPGridItemEx(99.125), CBCGPGridItemEx(1.0)},
                                       {CBCGPGridItemEx(2.0), CBCGPGridItemEx(3.0)}};
        kit::CellRange MergedRange(int row, int column) const override
        {
            return row == 0 ? kit::CellRange(0, 0, 0, 1) : (column >= 0 ? kit::CellRange() : kit::CellRange());
        }
        CBCGPGridItemEx* Item(int row, int column) const override
        {
            // Item is const but has to hand out a pointer that can be written through. The cast is
            // allowed because `grade` itself is not a const object.
            return const_cast<CBCGPGridItemEx*>(&itens[row][column]);
        }
    } grade;
    // An item finds its block by asking the grid about its own position, so each needs both before
    // GetMergedMainItem can answer.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            grade.itens[r][c].SetGrade(&grade, r, c);
    EXPECT_EQ(grade.itens[0][1].GetMergedMainItem(), &grade.itens[0][0]);
    // The item at column 1 holds 1.0 and would show "1,00" by itself; it shows its block's 99.125
    // instead, rounded to "99,13".
    EXPECT_EQ(grade.itens[0][1].FormatItem(), QStringLiteral("99,13"));
    EXPECT_EQ(grade.itens[1][1].GetMergedMainItem(), nullptr);
    EXPECT_EQ(CBCGPGridItemEx(1.0).GetMergedMainItem(), nullptr);

    QImage imagem(600, 40, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    CBCGPGridItemEx longo(QStringLiteral("Avenida Brigadeiro Faria Lima, 3477"));
    longo.OnDrawValue(painter, QRect(0, 0, 40, 30));
    EXPECT_TRUE(longo.GetFlags() & CBCGPGridItemEx::FlagTruncado);
    // Each draw decides the flag anew: 40 pixels cut the text and set it, 590 hold the text and
    // clear it. The flag thus speaks of the last draw only.
    longo.OnDrawValue(painter, QRect(0, 0, 590, 30));
    EXPECT_FALSE(longo.GetFlags() & CBCGPGridItemEx::FlagTruncado);
    longo.AddFlags(CBCGPGridItemEx::FlagCentroVertical);
    EXPECT_TRUE(longo.GetFlags() & CBCGPGridItemEx::FlagCentroVertical);
}

TEST_F(PropertyValues, GridItemArchiveRoundTripAndTruncatedArchivesAreRefused)
{
    CBCGPGridItemEx origem(QVariant(1234.5));
    origem.m_dwData = 0xDEADBEEF;
    origem.m_strNome = QStringLiteral("Área");
    origem.m_strDescricao = QString(300, QChar(u'ç'));  // a length past one byte
    origem.m_strMascara = QString();
    origem.m_opcoes = {QStringLiteral("Sim"), QStringLiteral("Não"), QString()};
    // The members run from -3 to 8997, all different and one of them negative, so a swapped,
    // skipped or unsigned reading would show.
    for (int i = 0; i < 10; ++i)
        origem.m_membros[size_t(i)] = i * 1000 - 3;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The archive lives in its own block so that it is closed before the bytes are taken from
        // the buffer.
        fw::Archive ar(&buffer, fw::Archive::store);
        origem.Serialize(ar);
    }
    const QByteArray bytes = buffer.data();

    auto ler = [](const QByteArray& dados, CBCGPGridItemEx& destino, bool testar) {
        QBuffer in;
        in.setData(dados);
        in.open(QIODevice::ReadOnly);
        fw::Archive ar(&in, fw::Archive::load);
        destino.ReadFromArchive(ar, testar);
    };
    CBCGPGridItemEx alvo(QStringLiteral("intocado"));
    // With `testar` set, the archive is read through but nothing is stored; the same bytes then
    // fill the item in the second call.
    ler(bytes, alvo, true);
    EXPECT_EQ(alvo.GetValue(), QVariant(QStringLiteral("intocado")));
    EXPECT_TRUE(alvo.m_opcoes.isEmpty());
    ler(bytes, alvo, false);
    EXPECT_EQ(alvo.GetValue(), QVariant(1234.5));
    EXPECT_EQ(alvo.m_dwData, 0xDEADBEEFu);
    EXPECT_EQ(alvo.m_strNome, origem.m_strNome);
    EXPECT_EQ(alvo.m_strDescricao, origem.m_strDescricao);
    EXPECT_EQ(alvo.m_opcoes, origem.m_opcoes);
    EXPECT_EQ(alvo.m_membros, origem.m_membros);

    // Every shorter archive is refused and leaves the item as it was.
    for (int n = 0; n < bytes.size(); n += (n < 40 ? 1 : 37)) {
        CBCGPGridItemEx item(QStringLiteral("antes"));
        EXPECT_THROW(ler(bytes.left(n), item, false), fw::ArchiveError) << n;
        EXPECT_EQ(item.GetValue(), QVariant(QStringLiteral("antes"))) << n;
    }
    // A list count beyond the bytes left is refused before anything is read for it.
    QByteArray enorme;
    {
        QBuffer out(&enorme);
        out.open(QIODevice::WriteOnly);
        fw::Archive ar(&out, fw::Archive::store);
        CBCGPGridItemEx vazio;
        vazio.WriteToArchive(ar);
    }
    // An empty item has the shortest form, so the count sits at 2 + 4 + 12 = 18. This sum has to
    // follow any change in the order or size of the fields before the list.
    const int posicaoContagem = 2 + 4 + 3 * 4;  // value, data word, three empty texts
    enorme[posicaoContagem] = char(0xFF);
    enorme[posicaoContagem + 1] = char(0xFF);
    enorme[posicaoContagem + 2] = char(0xFF);
    // Low byte first, the four bytes make 2147483647, the largest signed 32-bit count, so a check
    // for negative counts alone would not stop it.
    enorme[posicaoContagem + 3] = char(0x7F);
    CBCGPGridItemEx item;
    EXPECT_THROW(ler(enorme, item, false), fw::ArchiveError);

    // Texts in the 8-bit form read too.
    QBuffer oito;
    oito.open(QIODevice::ReadWrite);
    // The 6 covers the length byte and the five letters.
    oito.write(QByteArray("\x05Praca", 6));
    oito.seek(0);
    fw::Archive ar(&oito, fw::Archive::load);
    EXPECT_EQ(LerTextoArquivo(ar), QStringLiteral("Praca"));
}

TEST_F(PropertyValues, PropertyGridSendsRegressionEstimateToItsOwnerOrItsWindow)
{
    Janela janela;
    auto* grid = new CXTPPropertyGridNew(&janela);
    const QList<QAction*> acoes = grid->GetToolBar()->actions();
    ASSERT_EQ(acoes.size(), 4);
    EXPECT_EQ(acoes[0]->objectName(), QStringLiteral("9501"));
    EXPECT_EQ(acoes[1]->objectName(), QStringLiteral("9502"));
    EXPECT_TRUE(acoes[2]->isSeparator());
    EXPECT_EQ(acoes[3]->objectName(), QStringLiteral("34080"));
    // No owner: the window that holds the grid.
    EXPECT_TRUE(grid->SendCommand(34080));
    EXPECT_EQ(janela.regressao, 1);
    Janela dono;
    grid->SetOwner(&dono);
    EXPECT_TRUE(grid->SendCommand(34080));
    EXPECT_EQ(dono.regressao, 1);
    // Once an owner is set, the order goes to it alone: the window that holds the grid stays at
    // the one it got before.
    EXPECT_EQ(janela.regressao, 1);
    // Its own two orders stay its own.
    EXPECT_TRUE(grid->SendCommand(kit::ID_PROPERTYGRID_ALPHABETICAL));
    EXPECT_EQ(grid->GetPropertySort(), kit::PropertyGrid::Alphabetical);
}
