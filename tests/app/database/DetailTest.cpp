// The selected record's linked rows in the detail categories and its photos.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "platform/database/Recordset.h"
#include "widgets/PropertyGrid.h"

#include <QTest>

using namespace dbtest;

namespace {

QString valor(kit::PropertyGridItem* category, const QString& field)
{
    for (int i = 0; i < category->GetChildCount(); ++i)
        if (category->GetChild(i)->GetCaption() == field)
            return category->GetChild(i)->GetValue();
    return QStringLiteral("<no field>");
}

} // namespace

class ShellDetail : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        registrar(shell::CarregarFotos, [this](fw::Document*, QStringList names, QString folder, QString) {
            fotos = names;
            pasta = folder;
            ++chamadas;
        });
    }
    QStringList fotos;
    QString pasta;
    int chamadas = 0;
};

// Photos load at every selection, only names inside the photo folder; the categories fill only
// while the switch is on, from the row each link names, read by its key.
TEST_F(ShellDetail, SelectionShowsPhotosAndLinkedRows)
{
    Imovel m;
    m.fotos = {QString(), QStringLiteral("1_Apto_F2.jpg"), QStringLiteral("../segredo.jpg"), QStringLiteral("1_Apto_F4.jpg")};
    m.cobertura = true;
    const Ids a = inserir(1, m);
    Imovel semLaudo;
    semLaudo.laudo = false;
    const Ids b = inserir(1, semLaudo);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* frame = doc->GetChildFrame();
    ASSERT_EQ(lista(doc).GetRows()->GetCount(), 2);
    ASSERT_GT(frame->m_pCategoriaUnidade->GetChildCount(), 10);
    EXPECT_EQ(frame->m_pCategoriaUnidade->GetChild(0)->GetCaption(), QStringLiteral("Id"));
    EXPECT_EQ(frame->m_pCategoriaUnidade->GetChild(0)->GetID(), 0);

    // The document's lists are not moved by a selection.
    doc->m_pRsVistoria->MoveLast();
    const sql::Bookmark onde = doc->m_pRsVistoria->bookmark();

    EXPECT_FALSE(frame->m_bExibirDados);
    doc->GetReportView()->ExibirDadosRegistro(1); // the older record, a
    EXPECT_EQ(doc->m_nIdRegistro, a.id);
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(fotos, (QStringList{QStringLiteral("1_Apto_F2.jpg"), QStringLiteral("1_Apto_F4.jpg")}));
    EXPECT_EQ(pasta, app->m_strFotosPath);
    EXPECT_EQ(valor(frame->m_pCategoriaUnidade, QStringLiteral("Id")), QString());

    frame->SendCommand(dbid::ID_EXIBIR_DADOS);
    EXPECT_TRUE(frame->m_bExibirDados);
    doc->GetReportView()->ExibirDadosRegistro(1);
    EXPECT_EQ(valor(frame->m_pCategoriaUnidade, QStringLiteral("Id")), QString::number(a.id));
    EXPECT_EQ(valor(frame->m_pCategoriaUnidade, QStringLiteral("Cobertura_Un")), QStringLiteral("Sim"));
    EXPECT_EQ(valor(frame->m_pCategoriaEvento, QStringLiteral("Data_Evento")), QStringLiteral("15/03/2021"));
    EXPECT_EQ(valor(frame->m_pCategoriaEvento, QStringLiteral("Preco_total")), QStringLiteral("250.000,00"));
    EXPECT_EQ(valor(frame->m_pCategoriaEndereco, QStringLiteral("Numero")), QStringLiteral("100"));
    EXPECT_EQ(valor(frame->m_pCategoriaEndereco, QStringLiteral("Distrito")), QString()); // Null
    EXPECT_EQ(valor(frame->m_pCategoriaCondominio, QStringLiteral("Eq_Pavimentacao_Cond")), QStringLiteral("Sim"));
    EXPECT_EQ(valor(frame->m_pCategoriaVistoria, QStringLiteral("Foto2_Loc")), QStringLiteral("1_Apto_F2.jpg"));
    EXPECT_EQ(valor(frame->m_pCategoriaLaudo, QStringLiteral("Solicitante")), QStringLiteral("Banco"));

    // A record without a valuation report: that category empties, without a box.
    doc->GetReportView()->ExibirDadosRegistro(0);
    EXPECT_EQ(doc->m_nIdRegistro, b.id);
    EXPECT_EQ(valor(frame->m_pCategoriaUnidade, QStringLiteral("Id")), QString::number(b.id));
    EXPECT_EQ(valor(frame->m_pCategoriaLaudo, QStringLiteral("Solicitante")), QString());
    EXPECT_EQ(valor(frame->m_pCategoriaLaudo, QStringLiteral("Id")), QString());
    EXPECT_TRUE(fotos.isEmpty());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(doc->m_pRsVistoria->bookmark(), onde);
}

// Up and Down show the record of the row the focus moves to, also after a sort by a column; the
// record shown is read once, whichever of the focus and the key tells it first.
TEST_F(ShellDetail, ArrowKeysFollowTheFocusedRow)
{
    Imovel caro;
    caro.preco = 900000;
    const Ids a = inserir(1, caro);
    const Ids b = inserir(1);
    const Ids c = inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CRecordsReportControl& l = lista(doc);
    l.SortBy(l.GetColumns()->FindByCaption(QStringLiteral("Preco_total")), false);
    settle();
    l.setFocus();
    l.SetFocusedRow(l.GetRows()->GetAt(0));
    EXPECT_EQ(doc->m_nIdRegistro, a.id);
    QTest::keyClick(&l, Qt::Key_Down);
    const int segundo = doc->m_nIdRegistro;
    EXPECT_TRUE(segundo == b.id || segundo == c.id) << segundo;
    QTest::keyClick(&l, Qt::Key_Up);
    EXPECT_EQ(doc->m_nIdRegistro, a.id);
    EXPECT_EQ(chamadas, 3);
}

// A click on the record shown chooses it again: with the details switched on since the first
// click, the categories fill without choosing another record first; a click that moves to a
// row reads its record once.
TEST_F(ShellDetail, ClickingTheShownRecordAgainFillsTheDetails)
{
    const Ids a = inserir(1);
    inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* frame = doc->GetChildFrame();
    CRecordsReportControl& l = lista(doc);
    settle();
    int linha = -1;
    for (int i = 0; i < l.GetRows()->GetCount(); ++i)
        if (l.GetRecords()->valueAt(l.GetRows()->GetAt(i)->GetRecord()->GetIndex(), 0).toInt() == a.id)
            linha = i;
    ASSERT_GE(linha, 0);
    const auto clicar = [&] {
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, l.visualRect(l.model()->index(linha, 1)).center());
        settle();
    };
    const int antes = chamadas;
    clicar();
    EXPECT_EQ(doc->m_nIdRegistro, a.id);
    EXPECT_EQ(chamadas, antes + 1);
    EXPECT_EQ(valor(frame->m_pCategoriaUnidade, QStringLiteral("Id")), QString());

    frame->SendCommand(dbid::ID_EXIBIR_DADOS);
    ASSERT_TRUE(frame->m_bExibirDados);
    clicar();
    EXPECT_EQ(valor(frame->m_pCategoriaUnidade, QStringLiteral("Id")), QString::number(a.id));
    EXPECT_EQ(chamadas, antes + 2);
}

// A change of table whose detail categories cannot be read tells it once, not once for every
// category that follows.
TEST_F(ShellDetail, CategoriesThatCannotBeReadAreToldOnce)
{
    inserir(1, Imovel{});
    CQuoralDoc* doc = abrir();
    const QStringList perdidas = {QStringLiteral("TabAux_Laudo_Avaliacao"), QStringLiteral("TabAux_Vistoria")};
    for (const QString& tabela : perdidas)
        conn.execute(QStringLiteral("DROP TABLE %1").arg(tabela));
    boxes.clear();
    selecionar(doc, 2);
    EXPECT_FALSE(boxes.calls().empty());
    for (const QString& tabela : perdidas)
        EXPECT_LE(textos().filter(tabela).size(), 1) << textos().join(u'\n').toStdString();
}
