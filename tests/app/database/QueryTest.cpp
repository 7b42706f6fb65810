// The type selection and the list query of each type: select lists, joins, the SQL pane, the
// texts of the list and a query that fails.
#include "DatabaseFixture.h"

#include "ConsultaImovel.h"
#include "DatabaseIds.h"
#include "ItemTreeView.h"

#include "framework/StringTable.h"

#include "platform/database/Recordset.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace dbtest;

// Select list sizes and the join steps of each type: the lookup tables are outer-joined, the
// linked rows inner-joined, and only the seven types from shops on need a valuation report.
TEST(ShellQuerySql, SelectListsAndJoinsOfEveryType)
{
    const int itens[10] = {24, 22, 22, 25, 30, 33, 38, 31, 30, 30};
    const QStringList lookups = {QStringLiteral("TabAux_Bairros"), QStringLiteral("TabAux_UF"),
                                 QStringLiteral("TabAux_Municipios"), QStringLiteral("TabAux_Tipo_Logradouro"),
                                 QStringLiteral("TabAux_Tratamento_Logradouro"), QStringLiteral("TabAux_Logradouro"),
                                 QStringLiteral("TabAux_Origem_Informacao")};
    const QStringList linked = {QStringLiteral("TabAux_Endereco"), QStringLiteral("TabAux_Vistoria"),
                                QStringLiteral("TabAux_Evento"), QStringLiteral("TabAux_Condominio")};
    for (int tipo = 1; tipo <= 10; ++tipo) {
        SCOPED_TRACE(tipo);
        const QStringList select = CConsultaImovel::ItensSelect(tipo);
        EXPECT_EQ(select.size(), itens[tipo - 1]);
        const QString t = CConsultaImovel::Tabela(tipo);
        EXPECT_EQ(select.first(), t + QStringLiteral(".Id"));
        EXPECT_EQ(select.last(), t + QStringLiteral(".Id_Laudo"));
        EXPECT_EQ(select.contains(QStringLiteral("TabAux_Laudo_Avaliacao.Valor_Avaliacao")), tipo >= 4);
        EXPECT_EQ(CConsultaImovel::Chave(tipo), t + QStringLiteral(".Id"));
        const QString from = CConsultaImovel::From(tipo);
        for (const QString& l : lookups)
            EXPECT_TRUE(from.contains(l + QStringLiteral(" RIGHT JOIN ("))) << l.toStdString();
        for (const QString& l : linked)
            EXPECT_TRUE(from.contains(l + QStringLiteral(" INNER JOIN "))) << l.toStdString();
        EXPECT_EQ(from.contains(QStringLiteral("TabAux_Laudo_Avaliacao INNER JOIN (")), tipo >= 4);
    }
    EXPECT_TRUE(CConsultaImovel::From(1).startsWith(
        QStringLiteral("TabAux_Origem_Informacao RIGHT JOIN (TabAux_Condominio INNER JOIN")));
    EXPECT_TRUE(CConsultaImovel::From(1).contains(QStringLiteral(
        "(TabAux_Endereco INNER JOIN TAB_Apartamentos ON TabAux_Endereco.Id = TAB_Apartamentos.Id_Endereco)")));
    EXPECT_EQ(CConsultaImovel::ItensSelect(7).at(14), QStringLiteral("TAB_Imoveis_Rurais.Area_Total_Terreno_Un"));
    EXPECT_TRUE(CConsultaImovel::Tabela(0).isEmpty());
    EXPECT_TRUE(CConsultaImovel::Select(11).isEmpty());
}

// Values written in place for reading: texts quoted with apostrophes doubled, dates as
// #m/d/yyyy#, and a "?" inside a quoted text or a bracketed name left alone.
TEST(ShellQuerySql, ValuesInPlaceForReading)
{
    EXPECT_EQ(CConsultaImovel::ComValores(QStringLiteral("a = ? AND b = ? AND [c?] = '?' AND d >= ?"),
                                          {5, QStringLiteral("Olho D'Água"), QDateTime(QDate(2020, 2, 1), QTime(0, 0))}),
              QStringLiteral("a = 5 AND b = 'Olho D''Água' AND [c?] = '?' AND d >= #2/1/2020#"));
}

using ShellQuery = DatabaseTest;

// Every type lists its records newest first, the lookup columns empty where the address names
// no lookup row; from shops on only records with a valuation report are listed.
TEST_F(ShellQuery, EveryTypeListsItsRecordsNewestFirst)
{
    std::vector<Ids> ids(11);
    for (int tipo = 1; tipo <= 10; ++tipo) {
        Imovel sem;
        sem.laudo = false;
        sem.bairro = 99999; // no such neighbourhood
        inserir(tipo, sem);
        ids[std::size_t(tipo)] = inserir(tipo);
    }
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    for (int tipo = 1; tipo <= 10; ++tipo) {
        SCOPED_TRACE(tipo);
        selecionar(doc, tipo);
        EXPECT_EQ(doc->m_nTpImovel, tipo);
        EXPECT_EQ(doc->m_strTabela, tabelas[tipo - 1]);
        EXPECT_EQ(doc->GetReportView()->GetTpImovel(), tipo);
        EXPECT_EQ(doc->GetChildFrame()->m_nTpImovel, tipo);
        CRecordsReportControl& l = lista(doc);
        ASSERT_EQ(l.GetRows()->GetCount(), tipo <= 3 ? 2 : 1);
        EXPECT_EQ(l.GetColumns()->GetCount(), CConsultaImovel::ItensSelect(tipo).size());
        EXPECT_EQ(texto(doc, 0, QStringLiteral("Id")), QString::number(ids[std::size_t(tipo)].id));
        EXPECT_EQ(texto(doc, 0, QStringLiteral("Bairro")), QStringLiteral("Centro"));
        if (tipo <= 3) {
            EXPECT_EQ(texto(doc, 1, QStringLiteral("Bairro")), QString());
        }
        EXPECT_EQ(doc->GetReportView()->windowTitle(), fw::LoadString(138 + tipo));
    }
    EXPECT_TRUE(boxes.calls().empty());
}

// The list's texts: dates as dd/MM/yyyy, yes/no as "Sim"/"Não", Null as empty; the SQL pane
// shows the query that ran.
TEST_F(ShellQuery, ListTextsAndTheSqlPane)
{
    Imovel a;
    a.cobertura = true;
    a.dataEvento = QDateTime(QDate(2021, 4, 3), QTime(0, 0));
    inserir(1, a);
    Imovel b;
    b.cobertura = QVariant();
    inserir(1, b);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    ASSERT_EQ(lista(doc).GetRows()->GetCount(), 2);
    EXPECT_EQ(texto(doc, 1, QStringLiteral("Data_Evento")), QStringLiteral("03/04/2021"));
    EXPECT_EQ(texto(doc, 1, QStringLiteral("Cobertura_Un")), QStringLiteral("Sim"));
    EXPECT_EQ(texto(doc, 0, QStringLiteral("Cobertura_Un")), QString());
    EXPECT_EQ(texto(doc, 1, QStringLiteral("Preco_total")), QStringLiteral("250.000,00"));

    const QString sql = doc->GetChildFrame()->TextoSQL();
    EXPECT_EQ(sql, doc->m_strSQL);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT TAB_Apartamentos.Id, ")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" WHERE True ORDER BY TAB_Apartamentos.Id DESC")));
    EXPECT_EQ(doc->m_strWhere, QStringLiteral("True"));
    EXPECT_EQ(doc->m_strOrderBy, QStringLiteral("TAB_Apartamentos.Id DESC"));
}

// The frame's own selection (no view active yet) writes "SELECT * From" and its table, then the
// document's query replaces it.
TEST_F(ShellQuery, FrameSelectionWritesItsTableFirst)
{
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    ASSERT_EQ(frame->GetActiveView(), nullptr);
    frame->SendCommand(247);
    EXPECT_EQ(frame->TextoSQL(), QStringLiteral("SELECT * From TAB_Imoveis_Rurais"));
    EXPECT_EQ(frame->m_strFiltro, QStringLiteral("TRUE"));
    EXPECT_EQ(frame->m_nTpImovel, 7);
    settle();
    EXPECT_EQ(doc->m_nTpImovel, 7);
    EXPECT_TRUE(frame->TextoSQL().startsWith(QStringLiteral("SELECT TAB_Imoveis_Rurais.Id, ")));
    EXPECT_EQ(frame->m_pTreeCtrl->currentItem(), frame->m_pTreeView->item(7));
}

// A query that fails empties the list (its rows belonged to another query) and says why; the
// list keeps the type it was asked for, so no command acts on Ids of another table.
TEST_F(ShellQuery, FailedQueryEmptiesTheList)
{
    inserir(1);
    inserir(2);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    ASSERT_EQ(lista(doc).GetRows()->GetCount(), 1);
    conn.execute(QStringLiteral("DROP TABLE TabAux_Origem_Informacao"));
    selecionar(doc, 2);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls().front().text.contains(QStringLiteral("TabAux_Origem_Informacao")))
        << boxes.calls().front().text.toStdString();
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 0);
    EXPECT_EQ(doc->GetReportView()->m_pRecordset, nullptr);
    EXPECT_EQ(doc->m_nTpImovel, 2);
    EXPECT_EQ(doc->GetReportView()->GetTpImovel(), 2);
    EXPECT_TRUE(doc->GetChildFrame()->TextoSQL().startsWith(QStringLiteral("SELECT TAB_Casas.Id, ")));
}
