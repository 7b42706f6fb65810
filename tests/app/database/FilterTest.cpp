// The record filter: composing the condition with bound values, running it, clearing it.
#include "DatabaseFixture.h"

#include "BairrosDlg.h"
#include "CustomItemBairros.h"
#include "DatabaseIds.h"

#include "framework/Dialog.h"
#include "platform/database/Types.h"
#include "widgets/EditListBox.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QAction>
#include <QListWidget>
#include <QTreeView>

using namespace dbtest;

// Each test adds records straight into the database, opens the document, picks a property type and
// then drives the filter pane as a user would. Choices set on the grid items reach the list in two
// steps: ID_ADICIONAR_FILTRO composes the condition with its parameters, and ID_FILTRAR runs it,
// so a test that skips the first step still sees the former rows. Records must exist before the
// type is selected to be in the first listing. The helpers read the result back from the report
// control, so what is checked is what the list shows.
class ShellFilter : public DatabaseTest {
protected:
    CChildFrame* frame(CQuoralDoc* doc) { return doc->GetChildFrame(); }
    // The Ids come in row order, so a comparison with this list checks the sorting as well as the
    // selection.
    QStringList ids(CQuoralDoc* doc)
    {
        QStringList out;
        for (int r = 0; r < lista(doc).GetRows()->GetCount(); ++r)
            out << texto(doc, r, QStringLiteral("Id"));
        return out;
    }
};

// The example of the filter: state, municipality, two neighbourhoods, business type and two
// dates. The condition runs with its values bound; the SQL pane shows them in place, the dates
// as whole days.
TEST_F(ShellFilter, TheExampleRunsWithBoundValues)
{
    // Municipality 12 has to belong to state 5, or the choices filled for that state below would
    // not offer it.
    conn.execute(QStringLiteral("UPDATE TabAux_Municipios SET Cod_UF = 5 WHERE Id = 12"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Id, Bairro) VALUES (9001, 'Vila Nova')"));
    auto imovel = [](int bairro, int tipoNegocio, QDateTime data) {
        Imovel m;
        m.uf = 5;
        m.municipio = 12;
        m.bairro = bairro;
        m.tipoNegocio = tipoNegocio;
        m.dataEvento = data;
        return m;
    };
    // The inserted dates sit on both edges of this range: midnight on 1 February and 15:30 on 3
    // April are inside, while 23:59 on 31 January and midnight on 4 April are outside.
    const QDate de(2020, 2, 1), ate(2021, 4, 3);
    const Ids dentro1 = inserir(1, imovel(2, 2, QDateTime(de, QTime(0, 0))));
    const Ids dentro2 = inserir(1, imovel(9001, 2, QDateTime(ate, QTime(15, 30))));
    inserir(1, imovel(9001, 2, QDateTime(ate.addDays(1), QTime(0, 0))));  // the day after
    inserir(1, imovel(2, 2, QDateTime(de.addDays(-1), QTime(23, 59))));   // the day before
    inserir(1, imovel(2, 1, QDateTime(QDate(2020, 6, 1), QTime(0, 0))));  // another business
    // Differs from a matching record in the state alone, so only the UF term can keep it out.
    Imovel outroEstado = imovel(2, 2, QDateTime(QDate(2020, 6, 1), QTime(0, 0)));
    outroEstado.uf = 26;
    inserir(1, outroEstado);

    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* f = frame(doc);
    ASSERT_EQ(lista(doc).GetRows()->GetCount(), 6);
    f->m_pItemUF->SetCurrentData(5);
    // The municipality choices depend on the state, so they are filled for state 5 before 12 is
    // chosen among them.
    doc->PreencherMunicipios(5);
    f->m_pItemMunicipio->SetCurrentData(12);
    f->m_pItemBairro->SetValue(QStringLiteral("Centro;Vila Nova"));
    f->m_pItemTipoNegocio->SetCurrentData(2);
    f->m_pItemDataDe->SetDate(de);
    f->m_pItemDataAte->SetDate(ate);
    f->SendCommand(dbid::ID_ADICIONAR_FILTRO);

    // The dates are written month first: #2/1/2020# is 1 February. The upper limit is the day
    // after the last one chosen, compared with <, so 3 April becomes < #4/4/2021# and keeps its
    // 15:30 event. The two spaces after the neighbourhood group are part of the text compared.
    const QString esperado = QStringLiteral(
        "(TabAux_Endereco.UF = 5) AND (TabAux_Endereco.Municipio = 12) AND (TabAux_Bairros.Bairro = 'Centro' COLLATE "
        "PTFOLD OR TabAux_Bairros.Bairro = 'Vila Nova' COLLATE PTFOLD)  AND (TabAux_Evento.Tipo_Negocio = 2) AND "
        "(TabAux_Evento.Data_Evento >= #2/1/2020# AND TabAux_Evento.Data_Evento < #4/4/2021#)");
    EXPECT_EQ(f->TextoFiltro(), esperado);
    EXPECT_EQ(f->TextoSQL(), QStringLiteral("SELECT * From TAB_Apartamentos WHERE (") + esperado + QStringLiteral(");"));
    EXPECT_FALSE(f->m_strFiltro.contains(QStringLiteral("Centro")));
    // One placeholder for each value: state, municipality, two names, business type and two dates
    // make seven, and the parameter list must have the same length.
    EXPECT_EQ(f->m_strFiltro.count(u'?'), 7);
    EXPECT_EQ(f->m_paramsFiltro.size(), 7);
    // Adding a filter composes only; the list runs at "Filtrar".
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 6);

    f->SendCommand(dbid::ID_FILTRAR);
    settle();
    // The list is ordered by Id descending, so the record inserted later comes first.
    EXPECT_EQ(ids(doc), (QStringList{QString::number(dentro2.id), QString::number(dentro1.id)}));
    EXPECT_EQ(doc->m_strWhere, f->m_strFiltro);
    EXPECT_EQ(doc->m_paramsWhere, f->m_paramsFiltro);
    EXPECT_TRUE(doc->m_strSQL.endsWith(QStringLiteral(" ORDER BY TAB_Apartamentos.Id DESC")));
    EXPECT_TRUE(f->TextoSQL().contains(QStringLiteral("'Vila Nova'")));
    EXPECT_TRUE(boxes.calls().empty());

    // Clearing runs the whole table again; the grid keeps its choices.
    f->SendCommand(dbid::ID_LIMPAR_FILTRO);
    settle();
    // TRUE is the neutral condition: it lets every row through and needs no parameters.
    EXPECT_EQ(f->m_strFiltro, QStringLiteral("TRUE"));
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 6);
    EXPECT_EQ(f->m_pItemBairro->GetValue(), QStringLiteral("Centro;Vila Nova"));
}

// The funnel runs the list with the filter added last. Pressed with choices in the pane that
// were never added it says so, whether the list or the pane had the focus; with the pane as it
// was made, or its choices added, or after "Limpar filtro", it says nothing.
TEST_F(ShellFilter, TheFunnelSaysWhenThePanesChoicesWereNotAdded)
{
    Imovel venda;
    venda.tipoNegocio = 2;
    // Both events are dated today because the pane's two dates start at today; the date term then
    // keeps both records, and only the business type tells them apart.
    venda.dataEvento = QDateTime(QDate::currentDate(), QTime(10, 0));
    const Ids v = inserir(1, venda);
    Imovel outro;
    outro.dataEvento = venda.dataEvento;
    const Ids o = inserir(1, outro);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* f = frame(doc);
    // Presses the button through its toolbar action. The boxes are cleared first, so textos()
    // afterwards holds only what this press said. A failed ASSERT in here leaves the lambda, not
    // the test.
    const auto pressionar = [&](fw::CommandId id) {
        boxes.clear();
        QAction* acao = f->m_wndFiltro->GetToolBarAction(id);
        ASSERT_NE(acao, nullptr);
        acao->trigger();
        settle();
    };
    const QStringList todos{QString::number(o.id), QString::number(v.id)};
    // Expected while no filter is in force: the choices are pending and the whole table is shown.
    const QString nenhum = QStringLiteral("Nenhum filtro foi adicionado: a tabela mostra todos os registros.\n\nPara "
                                          "filtrar pelas escolhas do painel, clique em \"Adicionar filtro\" e depois em "
                                          "\"Filtrar\".");
    // Expected when a filter was added but the pane has changed since: the list still follows the
    // filter that was added.
    const QString outras = QStringLiteral("As escolhas atuais do painel não foram adicionadas ao filtro: a tabela mostra "
                                          "os registros do último filtro adicionado.\n\nPara filtrar por elas, clique "
                                          "em \"Adicionar filtro\" e depois em \"Filtrar\".");
    // The same steps run with no active view and then with the list active. The second pass reuses
    // the document, so the first must leave the pane and the filter as it found them.
    for (const bool listaAtiva : {false, true}) {
        SCOPED_TRACE(listaAtiva);
        f->SetActiveView(listaAtiva ? doc->GetReportView() : nullptr);
        pressionar(dbid::ID_FILTRAR);
        EXPECT_EQ(textos(), QStringList());
        EXPECT_EQ(ids(doc), todos);

        f->m_pItemTipoNegocio->SetCurrentData(2);
        pressionar(dbid::ID_FILTRAR);
        EXPECT_EQ(textos(), QStringList{nenhum});
        EXPECT_EQ(ids(doc), todos);

        pressionar(dbid::ID_ADICIONAR_FILTRO);
        pressionar(dbid::ID_FILTRAR);
        EXPECT_EQ(textos(), QStringList());
        EXPECT_EQ(ids(doc), QStringList{QString::number(v.id)});

        // The added filter still holds type 2, so the list goes on showing only that record
        // although the pane now says 1.
        f->m_pItemTipoNegocio->SetCurrentData(1);
        pressionar(dbid::ID_FILTRAR);
        EXPECT_EQ(textos(), QStringList{outras});
        EXPECT_EQ(ids(doc), QStringList{QString::number(v.id)});

        pressionar(dbid::ID_LIMPAR_FILTRO);
        EXPECT_EQ(textos(), QStringList());
        EXPECT_EQ(ids(doc), todos);
        // Clearing the filter leaves the choice in the grid. Back at the first entry, the pane has
        // nothing pending, and the silent first press of the next pass holds.
        f->m_pItemTipoNegocio->SetCurrentIndex(0);
    }
}

// A neighbourhood with an apostrophe is a value: it finds its record; text made to look like
// SQL finds nothing and breaks nothing.
TEST_F(ShellFilter, NamesAreValuesNeverSql)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Id, Bairro) VALUES (9002, 'Olho D''Água')"));
    Imovel m;
    m.bairro = 9002;
    const Ids olho = inserir(1, m);
    inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* f = frame(doc);
    // A record inserted with the fixture's default date, in March 2021, would fall outside a range
    // that starts and ends today, so the range is opened wide to leave the name as the only test.
    f->m_pItemDataDe->SetDate(QDate(1900, 1, 1));
    f->m_pItemDataAte->SetDate(QDate(2100, 1, 1));
    // Only ";" separates names, so the second text is a single name, quotes included. The leading
    // ";" of the third gives an empty name before the real one; it matches nothing here and does
    // not hinder the other.
    for (const auto& [nomes, esperados] : std::vector<std::pair<QString, QStringList>>{
             {QStringLiteral("Olho D'Água"), {QString::number(olho.id)}},
             {QStringLiteral("x' OR '1'='1"), {}},
             {QStringLiteral(";Olho D'Água"), {QString::number(olho.id)}}}) {
        f->m_pItemBairro->SetValue(nomes);
        f->SendCommand(dbid::ID_ADICIONAR_FILTRO);
        f->SendCommand(dbid::ID_FILTRAR);
        settle();
        EXPECT_EQ(ids(doc), esperados) << nomes;
    }
    // Only the names of the last round appear, so adding a filter replaces the condition composed
    // before. In the displayed text the apostrophe is doubled, as an SQL literal needs.
    EXPECT_EQ(f->TextoFiltro(), QStringLiteral(" (TabAux_Bairros.Bairro = '' COLLATE PTFOLD OR "
                                               "TabAux_Bairros.Bairro = 'Olho D''Água' COLLATE PTFOLD)  AND "
                                               "(TabAux_Evento.Data_Evento >= #1/1/1900# AND "
                                               "TabAux_Evento.Data_Evento < #1/2/2100#)"));
    EXPECT_TRUE(boxes.calls().empty());
}

// Neighbourhood names match whatever the case and the accents typed, as the lookup search
// matches them; another name still finds nothing.
TEST_F(ShellFilter, NamesMatchWithoutCaseOrAccents)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Id, Bairro) VALUES (9003, 'São João')"));
    Imovel m;
    m.bairro = 9003;
    const Ids saoJoao = inserir(1, m);
    const Ids centro = inserir(1); // "Centro"
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* f = frame(doc);
    f->m_pItemDataDe->SetDate(QDate(1900, 1, 1));
    f->m_pItemDataAte->SetDate(QDate(2100, 1, 1));
    const QString a = QString::number(saoJoao.id), c = QString::number(centro.id);
    // The comparison takes the whole name: "Centro Novo" does not find "Centro". With two names
    // the rows still come by descending Id, hence c before a.
    for (const auto& [nomes, esperados] : std::vector<std::pair<QString, QStringList>>{
             {QStringLiteral("centro"), {c}},
             {QStringLiteral("CENTRO"), {c}},
             {QStringLiteral("Céntro"), {c}},
             {QStringLiteral("sao joao"), {a}},
             {QStringLiteral("SÃO JOÃO;centro"), {c, a}},
             {QStringLiteral("Centro Novo"), {}}}) {
        f->m_pItemBairro->SetValue(nomes);
        f->SendCommand(dbid::ID_ADICIONAR_FILTRO);
        f->SendCommand(dbid::ID_FILTRAR);
        settle();
        EXPECT_EQ(ids(doc), esperados) << nomes;
    }
    EXPECT_TRUE(boxes.calls().empty());
}

// Both dates start at the day the grid was made, so a filter with nothing else chosen shows the
// events of that day; the range the user sets is taken in whole days. "Critérios" and "OU" are
// kept, never run.
TEST_F(ShellFilter, TheDatesStartTodayAndStoredEntriesAddNothing)
{
    Imovel velho;
    velho.dataEvento = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    const Ids a = inserir(1, velho);
    Imovel hoje;
    hoje.dataEvento = QDateTime(QDate::currentDate(), QTime(10, 30));
    const Ids b = inserir(1, hoje);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    CChildFrame* f = frame(doc);
    EXPECT_EQ(f->m_pItemDataDe->GetDate(), QDate::currentDate());
    EXPECT_EQ(f->m_pItemDataAte->GetDate(), QDate::currentDate());
    // Both entries hold text that would change the result or the table if it reached the SQL; the
    // condition expected below has the date term alone.
    f->m_pItemCriterios->SetValue(QStringLiteral("1=1; DROP TABLE TAB_Apartamentos"));
    f->m_pItemOU->SetValue(QStringLiteral("Id > 0"));
    f->SendCommand(dbid::ID_ADICIONAR_FILTRO);
    // Taken with addDays so that the month and the year roll over: on 31 December the upper limit
    // is 1/1 of the next year.
    const QDate amanha = QDate::currentDate().addDays(1);
    EXPECT_EQ(f->TextoFiltro(), QStringLiteral("(TabAux_Evento.Data_Evento >= #%1/%2/%3# AND TabAux_Evento.Data_Evento < "
                                               "#%4/%5/%6#)")
                                    .arg(QDate::currentDate().month())
                                    .arg(QDate::currentDate().day())
                                    .arg(QDate::currentDate().year())
                                    .arg(amanha.month())
                                    .arg(amanha.day())
                                    .arg(amanha.year()));
    // The criterion is kept with the stored filter, and its field in the pane is emptied once
    // added.
    ASSERT_EQ(f->m_vecFiltros.size(), 1u);
    EXPECT_EQ(f->m_vecFiltros.front().strCriterio, QStringLiteral("1=1; DROP TABLE TAB_Apartamentos"));
    EXPECT_EQ(f->m_pItemCriterios->GetValue(), QString());
    f->SendCommand(dbid::ID_FILTRAR);
    settle();
    EXPECT_EQ(ids(doc), QStringList{QString::number(b.id)});

    // Only the first date moves; the last is still today, so the old event joins the one of 10:30.
    f->m_pItemDataDe->SetDate(QDate(2000, 1, 1));
    f->SendCommand(dbid::ID_ADICIONAR_FILTRO);
    f->SendCommand(dbid::ID_FILTRAR);
    settle();
    EXPECT_EQ(ids(doc), (QStringList{QString::number(b.id), QString::number(a.id)}));
    // The table still exists with both rows, so the DROP text was not executed.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TAB_Apartamentos")).toInt(), 2);
}

// No filter before a type is chosen; the business types are those of the type shown; the blank
// state empties the municipality and the neighbourhoods.
TEST_F(ShellFilter, ChoicesFollowTheTypeAndTheState)
{
    // Adds a business type that belongs to property type 3 only, so types 3 and 1 must differ by
    // one entry: 7 against 6, the first entry included.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Tipo_Negocio (Id, [Tipo Negócio], TpImovel) VALUES (5, 'Permuta', 3)"));
    CQuoralDoc* doc = abrir();
    CChildFrame* f = frame(doc);
    EXPECT_FALSE(habilitado(dbid::ID_FILTRAR));
    EXPECT_EQ(f->m_pItemTipoNegocio->GetConstraintCount(), 1);
    selecionar(doc, 3);
    EXPECT_TRUE(habilitado(dbid::ID_FILTRAR));
    ASSERT_EQ(f->m_pItemTipoNegocio->GetConstraintCount(), 7);
    EXPECT_EQ(f->m_pItemTipoNegocio->GetConstraint(6).text, QStringLiteral("Permuta"));
    selecionar(doc, 1);
    EXPECT_EQ(f->m_pItemTipoNegocio->GetConstraintCount(), 6);
    // The recordset belongs to the document, so filling the choices must not leave it narrowed to
    // one type.
    EXPECT_EQ(doc->m_pRsTipoNegocio->Filter(), QString());

    EXPECT_EQ(f->m_pItemUF->GetConstraint(0).text, QStringLiteral(" "));
    EXPECT_EQ(f->m_pItemUF->GetConstraint(0).data, -1);
    EXPECT_TRUE(doc->PreencherMunicipios(26));
    QStringList municipios;
    // Starts at 1 to leave out the first entry, which is not a municipality.
    for (int i = 1; i < f->m_pItemMunicipio->GetConstraintCount(); ++i)
        municipios << f->m_pItemMunicipio->GetConstraint(i).text;
    EXPECT_GE(municipios.size(), 3);
    // Checked with foldCompare because the plain QString order goes by character code and would
    // put an accented initial after Z.
    EXPECT_TRUE(std::is_sorted(municipios.begin(), municipios.end(),
                               [](const QString& a, const QString& b) { return sql::foldCompare(a, b) < 0; }))
        << municipios.join(u',');
    EXPECT_EQ(doc->m_pRsMunicipios->Filter(), QString());

    // The user picks the blank state.
    f->m_pItemBairro->SetValue(QStringLiteral("Centro"));
    f->m_wndFiltro->treeView()->setFocus();
    // Here 26 is a position in the list of states, whereas PreencherMunicipios(26) above takes a
    // state's code. The signal is emitted by hand to stand for the user's pick.
    f->m_pItemUF->SetCurrentIndex(26);
    f->m_pItemUF->Select();
    emit f->m_wndFiltro->valueChanged(f->m_pItemUF);
    EXPECT_GT(f->m_pItemMunicipio->GetConstraintCount(), 1);
    f->m_pItemUF->SetCurrentIndex(0);
    emit f->m_wndFiltro->valueChanged(f->m_pItemUF);
    ASSERT_EQ(f->m_pItemMunicipio->GetConstraintCount(), 1);
    EXPECT_EQ(f->m_pItemMunicipio->GetConstraint(0).text, QStringLiteral("\\"));
    EXPECT_EQ(f->m_pItemMunicipio->GetValue(), QString());
    EXPECT_EQ(f->m_pItemBairro->GetValue(), QString());
}

// The neighbourhoods dialog: names separated by ";" become entries, a double click on the
// table adds one, OK joins them again.
TEST_F(ShellFilter, NeighbourhoodsDialog)
{
    EXPECT_EQ(CBairrosDlg::Separar(QStringLiteral("Centro;Vila Nova")),
              (QStringList{QStringLiteral("Centro"), QStringLiteral("Vila Nova")}));
    // A leading separator gives an empty entry, a trailing one gives none.
    EXPECT_EQ(CBairrosDlg::Separar(QStringLiteral(";Centro;")), (QStringList{QString(), QStringLiteral("Centro")}));
    EXPECT_TRUE(CBairrosDlg::Separar(QString()).isEmpty());

    CQuoralDoc* doc = abrir();
    CChildFrame* f = frame(doc);
    f->m_pItemBairro->SetValue(QStringLiteral("Centro;Vila Nova"));
    QStringList vistos;
    // The dialog is modal, so the hook has to be in place before the expand button opens it; the
    // lambda then acts while the dialog is up.
    fw::ModalDialogHook hook([&](QDialog* dialog) {
        auto* dlg = qobject_cast<CBairrosDlg*>(dialog);
        ASSERT_NE(dlg, nullptr);
        // Read before the double click, so vistos holds only the entries split from the item's
        // value.
        for (int i = 0; i < dlg->m_lstSelecionados->GetCount(); ++i)
            vistos << dlg->m_lstSelecionados->GetItemText(i);
        const auto achados = dlg->m_lstTabela->findItems(QStringLiteral("Não informado"), Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1);
        dlg->m_lstTabela->setCurrentItem(achados.front());
        emit dlg->m_lstTabela->itemDoubleClicked(achados.front());
        dlg->SendCommand(fw::IDOK);
    });
    static_cast<CCustomItemBairros*>(f->m_pItemBairro)->OnExpandButton();
    // Without this count, a dialog that never opened would show only as wrong lists below.
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Centro"), QStringLiteral("Vila Nova")}));
    // The added name goes to the end, and the earlier ones keep their order.
    EXPECT_EQ(f->m_pItemBairro->GetValue(), QStringLiteral("Centro;Vila Nova;Não informado"));
}
