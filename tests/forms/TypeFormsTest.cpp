// The forms of houses, plots, shops, land tracts, rural properties and historic sites: every
// control of their type pages against its column, the frame each form is configured with, the
// commands on houses, and the odd values their pages must leave alone.
#include "FormsFixture.h"

#include "forms/Openers.h"
#include "widgets/NumberEdit.h"

#include <QTabBar>

#include <cmath>

using namespace formstest;

namespace {

// What the tests expect of one record type: its table, its window and its rows. Column numbers
// here are 1-based, like the ordinals of the field definitions, so column n is found at index n -
// 1 of a row read from the database.
struct TypeInfo {
    int tipo;
    const char* table;
    const char* caption;
    int dialogId;
    std::vector<const char*> tabs;
    // Zero-based position in the sheet. In the table below it is the last tab: 4 for the forms of
    // five tabs, 5 for those of six.
    int inspectionIndex;
    std::vector<int> trueColumns; // yes/no columns of a new row set true
    int lastColumn;               // takes the creation value
    // Columns that point to the five linked rows. Their values differ from record to record, so
    // the check of a new row steps over them.
    int links[5];
};

// The expectations of the six types, in the order the tests that loop over them visit the forms. A
// change to a table's columns or to a form's tabs has to be repeated here.
const std::vector<TypeInfo>& types()
{
    // Built once, on the first call, and kept until the program ends, so the references that
    // typeInfo hands out stay valid.
    static const std::vector<TypeInfo> t = {
        {6, "TAB_Glebas", "Glebas", 3505,
         {"&Endereço", "E&vento", "&Condomínio", "&Unidade", "&Vistoria / Fotos / Observações"}, 4,
         {7, 25, 27, 28, 29, 30, 31, 32}, 35, {2, 3, 4, 33, 34}},
        {7, "TAB_Imoveis_Rurais", "Imóveis / Propriedades Rurais", 3503,
         {"&Endereço", "E&vento", "&Condomínio", "&Unidade", "&Vistoria / Fotos / Observações"}, 4, {34, 36, 37}, 43,
         {2, 3, 4, 41, 42}},
        {4, "TAB_Lojas", "Lojas", 311,
         {"&Endereço", "E&vento", "&Condomínio", "&Unidade", "&Vistoria / Fotos / Observações"}, 4, {23, 28}, 43,
         {2, 3, 4, 41, 42}},
        {3, "TAB_Terrenos", "Lotes", 508,
         {"&Endereço", "E&vento", "&Condomínio", "&Unidade", "&Vistoria / Fotos / Observações"}, 4, {16}, 27,
         {2, 3, 4, 25, 26}},
        {2, "TAB_Casas", "Casas", 511,
         {"&Endereço", "E&vento", "&Condomínio", "Unidade - Áreas", "Unidade - Quantidades   ",
          "&Vistoria / Fotos / Observações"},
         5, {11, 38}, 46, {2, 3, 4, 44, 45}},
        {10, "TAB_Sitios_Historicos", "Casas antigas / Sítios Históricos", 3512,
         {"&Endereço", "E&vento", "&Condomínio", "&Quantidades / Áreas", "U&nidade", "&Vistoria / Fotos / Observações"},
         5, {17, 35, 52}, 62, {2, 3, 4, 60, 61}},
    };
    return t;
}

// Finds a type by its number and not by its place in the table: 2, for example, is the fifth
// entry.
const TypeInfo& typeInfo(int tipo)
{
    for (const TypeInfo& t : types())
        if (t.tipo == tipo)
            return t;
    // Reached by a number that is not in the table, which then reads as type 6. The tests here
    // pass listed numbers, and a new type needs its entry before it is used.
    return types().front();
}

// Opens a form by its type number and works its controls through the field definitions of its
// pages, so one loop can serve all six forms. The aliases further down give the same fixture other
// suite names.
class TypeFormsTest : public FormsTest {
protected:
    // Opens the form of the type on the record (0: none) without its modal loop.
    forms::CRecordForm& openType(int tipo, qint32 id, int newValue = 0)
    {
        // Both globals are set before the form is built and initialised. Once it is open, the
        // tests read g_IdRegistroAtual back as the id of the record on show, which is how they
        // learn the id of a row just created.
        g_TipoImovelAtual = std::int16_t(tipo);
        g_IdRegistroAtual = id;
        std::unique_ptr<forms::CRecordForm> f;
        switch (tipo) {
        case 2: f = std::make_unique<CFrmMoradias>(); break;
        case 3: f = std::make_unique<CFrmLotes>(); break;
        case 4: f = std::make_unique<CFrmLojas>(); break;
        case 6: f = std::make_unique<CFrmGlebas>(); break;
        case 7: f = std::make_unique<CFrmImoveis_Rurais>(); break;
        // Type 10, the one entry of the table without a case of its own.
        default: f = std::make_unique<CFrmSitios_Historicos>(); break;
        }
        // The connection, the folders and the creation value must be in place before OnInitDialog,
        // which may already create a record.
        f->m_strConnection = m_connection;
        f->m_strFotosPath = m_fotos;
        f->m_strDBPath = m_path;
        f->m_nNewRecordValue = newValue;
        // The previous form is destroyed here, so a page or control pointer taken from it must not
        // be used after another openType.
        form = std::move(f);
        form->OnInitDialog();
        form->show();
        return *form;
    }
    // Four tabs are common to the forms: three in front (address, event, condominium) and the
    // inspection tab at the end. Five tabs leave one type page and six leave two, and they start
    // at index 3.
    int typePages() const { return form->sheet()->GetPageCount() - 4; }
    QVariantList typeRow(int tipo, qint64 id) { return rowOf(conn, QLatin1String(typeInfo(tipo).table), id); }
    int count(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    QString columnName(const char* table, int ordinal)
    {
        // The statement is prepared but never stepped, since the names are known without reading a
        // row. Column names count from 0, ordinals from 1.
        return conn.prepare(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))).columnName(ordinal - 1);
    }
    // Gives the control a value other than the one it shows, as the user would; returns what
    // its column must then hold (yes/no as stored, -1 for true).
    QVariant change(forms::CTablePage* page, const forms::FieldDef& f)
    {
        // The kind of the field decides both the gesture and the form in which the column keeps
        // the result. shownValue reads the controls back in the same terms, so the two must change
        // together.
        QWidget* w = page->control(f.id);
        switch (f.kind) {
        case forms::Kind::Check: {
            // A click, unlike setChecked, also sends the clicked signal, as the user's mouse
            // would.
            auto* b = qobject_cast<QCheckBox*>(w);
            b->click();
            return b->isChecked() ? -1 : 0;
        }
        case forms::Kind::ListPos:
        case forms::Kind::ListId: {
            auto* box = qobject_cast<QComboBox*>(w);
            // Entry 1 is taken unless it is the one on show, and then entry 0. A list with no
            // selection (-1) also goes to 1, so the choice is a real change in each case.
            const int index = box->currentIndex() == 1 ? 0 : 1;
            // With fewer than two entries there may be nothing else to pick. The invalid value
            // tells the caller so, and its assertion names the list.
            if (box->count() <= index)
                return QVariant();
            box->setCurrentIndex(index);
            // Setting the index from code does not send activated, which Qt keeps for the user's
            // own choice, so it is sent by hand.
            emit box->activated(index);
            // A position list stores the index itself, an id list the key kept as the entry's
            // data. With entry 1 chosen, the first expects 1 and the second whatever key that
            // entry carries.
            return f.kind == forms::Kind::ListPos ? QVariant(index) : box->itemData(index);
        }
        default: {
            // The remaining kinds on these pages are number edits. The old text is deleted by key
            // before typing, so that the edit sees keystrokes and not a text set from code.
            auto* e = qobject_cast<QLineEdit*>(w);
            e->setFocus();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            // The decimal sign typed is a comma, and the column must then hold 12.5. A field
            // without decimals gets a whole number, because a fraction there could not come back
            // as typed.
            typeText(e, f.frac > 0 ? QStringLiteral("12,5") : QStringLiteral("7"));
            return f.frac > 0 ? 12.5 : 7.0;
        }
        }
    }
    // The counterpart of change: what the control shows, put as its column would store it, with -1
    // for a ticked box.
    QVariant shownValue(forms::CTablePage* page, const forms::FieldDef& f)
    {
        QWidget* w = page->control(f.id);
        switch (f.kind) {
        case forms::Kind::Check: return qobject_cast<QCheckBox*>(w)->isChecked() ? -1 : 0;
        case forms::Kind::ListPos: return qobject_cast<QComboBox*>(w)->currentIndex();
        case forms::Kind::ListId: {
            auto* box = qobject_cast<QComboBox*>(w);
            // With no selection this is an invalid value, which same() counts as 0.
            return box->itemData(box->currentIndex());
        }
        default: return qobject_cast<kit::NumberEdit*>(w)->GetValue();
        }
    }
    // Compares as numbers, because one value may come as an integer from the control and as a real
    // from the database. Anything that is not a number counts as 0, so a caller that must tell
    // "none" from 0 has to check that first.
    static bool same(const QVariant& a, const QVariant& b) { return std::abs(a.toDouble() - b.toDouble()) < 1e-9; }
};

using FormsTypes = TypeFormsTest;

// Changes one control at a time, saves, and compares the whole row with the row before. A control
// tied to a wrong column then fails twice: its own column did not take the value, and another one
// changed.
TEST_F(FormsTypes, EveryControlOfEveryTypePageWritesItsOwnColumnAndReadsItBack)
{
    // The record is opened once per type and its changes pile up on the same row, so the reopening
    // at the end checks them all together.
    for (const TypeInfo& t : types()) {
        openType(t.tipo, 0);
        const qint32 id = g_IdRegistroAtual;
        struct Written {
            int page;
            const forms::FieldDef* field;
            QVariant expected;
        };
        // Keeps pointers to the field definitions while the form is closed and opened again, so it
        // relies on the definitions outliving the pages that use them.
        std::vector<Written> written;
        for (int p = 3; p < 3 + typePages(); ++p) {
            forms::CTablePage* page = tab(p);
            for (const forms::FieldDef& f : page->definition().fields) {
                // Read again for each control, after the previous save, so the difference is the
                // work of this control alone.
                const QVariantList before = typeRow(t.tipo, id);
                const QVariant expected = change(page, f);
                // Stops before the save: same() would take the invalid value for 0 and could pass
                // on an untouched column.
                ASSERT_TRUE(expected.isValid()) << t.table << " list " << f.id << " has too few entries";
                ASSERT_TRUE(form->OnSalvarRegistro()) << t.table << " " << f.id;
                const QVariantList after = typeRow(t.tipo, id);
                ASSERT_EQ(after.size(), before.size());
                for (int k = 0; k < after.size(); ++k) {
                    // Ordinals count from 1 and the row from 0: the control of ordinal 7 must have
                    // changed index 6 and nothing else.
                    if (k == f.ordinal - 1)
                        EXPECT_TRUE(same(after[k], expected))
                            << t.table << " control " << f.id << ": " << after[k].toString().toStdString();
                    else
                        EXPECT_EQ(after[k], before[k]) << t.table << " control " << f.id << " column " << k + 1;
                }
                written.push_back({p, &f, expected});
            }
        }
        // One message for the whole round, the one a new record gives. The many saves in between
        // must be silent.
        EXPECT_TRUE(boxes->calls().size() == 1u) << t.table << ": " << boxTexts().join(u'|').toStdString();
        // Reopened, every control shows what it wrote.
        openType(t.tipo, id);
        // Goes through the type pages once before their controls are read.
        for (int p = 3; p < 3 + typePages(); ++p)
            tab(p);
        for (const Written& w : written)
            EXPECT_TRUE(same(shownValue(tab(w.page), *w.field), w.expected)) << t.table << " control " << w.field->id;
        // Reopening may have told something, and the next type counts its messages from zero.
        boxes->clear();
    }
}

// The test above shows that a control writes the column its definition numbers. This one ties
// control ids to column names written out by hand, so a wrong number in a definition is caught
// even when writing and reading agree on it.
TEST_F(FormsTypes, NamedControlsSitOnTheirNamedColumns)
{
    struct Case {
        int tipo;
        int page; // index in the sheet
        int id;
        const char* column;
    };
    // Cases of one type stand together, because the loop opens a form whenever the type changes.
    // Mixing them would still pass, but with many more windows opened.
    const Case cases[] = {
        {6, 3, 4081, "Topografia_Un"},       {6, 3, 4080, "Tipo_Via"},          {6, 3, 4428, "Numero_Frentes_Un"},
        {6, 3, 4407, "Indice_Aproveitamento_Un"}, {6, 3, 4409, "Indice_Construtivo_Un"}, {6, 3, 4184, "Infra_Pavimentacao"},
        {6, 3, 4393, "Custo_Demolicao"},
        {7, 3, 4016, "Disponibilidade_Agua"}, {7, 3, 4063, "Solo_ErosaoLaminar"}, {7, 3, 4353, "Area_APP_Presevacao_Permantente_Un"},
        {7, 3, 4356, "Area_Demais_Un"},      {7, 3, 4076, "Tipo_Pastagem"},     {7, 3, 4100, "Eq_Agua_Canalizada_Un"},
        {4, 3, 4004, "Acesso_Loja_Un"},      {4, 3, 4564, "Vaga_Frontal_Un"},   {4, 3, 4490, "Testada_Principal_Un"},
        {4, 3, 4196, "Pe_Direito_Duplo_Un"}, {4, 3, 4379, "Area_Terreo_Un"},    {4, 3, 4049, "Padrao_Acabamento_Un"},
        {4, 3, 4018, "Estado_Conservacao_Un"}, {4, 3, 4529, "Idade_Estimada_Prd"},
        {3, 3, 4380, "Area_Total"},          {3, 3, 4421, "Numero_Frentes"},    {3, 3, 4095, "Comercial"},
        {3, 3, 4487, "Taxa_Ocupacao"},       {3, 3, 4384, "Area_Uso_Restrito"},
        {2, 3, 4367, "Area_Padrao_Diferente_Un"}, {2, 3, 4424, "Num_Pavimentos_Un"}, {2, 3, 4049, "Padrao_Acabamento_Un"},
        {2, 3, 4109, "Eq_Armarios_Un"},      {2, 3, 4107, "Eq_Ar_Condicionado_Un"}, {2, 4, 4475, "Qtd_WCServico_Un"},
        {2, 4, 4464, "Qtd_Quartos_Empregada_Un"}, {2, 4, 4453, "Qtd_Banheiros_Privativos_Un"},
        {10, 3, 4466, "Qtd_Salas_Un"},       {10, 3, 4442, "Qtd_WC_Empregada_Un"}, {10, 3, 4444, "Qtd_Dormitorios_Emp_Un"},
        {10, 3, 4456, "AreaDesc_ConsPrinc_Un"}, {10, 3, 1126, "Quant_Vagas_Fachadas_Un"}, {10, 4, 4133, "Valor_Historico_Un"},
        {10, 4, 4048, "InteresseHist_Un"},   {10, 4, 4404, "Idade_Estimada_Un"},
    };
    int shownTipo = 0;
    for (const Case& c : cases) {
        if (c.tipo != shownTipo) {
            openType(c.tipo, 0);
            shownTipo = c.tipo;
        }
        // Starts at null for each case, so an id that is no longer on that page stops the test
        // instead of reusing the field found before.
        const forms::FieldDef* field = nullptr;
        for (const forms::FieldDef& f : tab(c.page)->definition().fields)
            if (f.id == c.id)
                field = &f;
        ASSERT_TRUE(field) << c.tipo << " " << c.id;
        EXPECT_EQ(columnName(typeInfo(c.tipo).table, field->ordinal), QLatin1String(c.column)) << c.tipo << " " << c.id;
    }
}

// Opens each form on an empty table and checks, in turn, what was created, the frame around it,
// the new row's values, the tab order, the lists, and last a record that does not exist.
TEST_F(FormsTypes, EachFormsFrameTabsNewRowAndLists)
{
    for (const TypeInfo& t : types()) {
        const QString table = QLatin1String(t.table);
        // With no row left, opening the form has to create one. The deletion goes past the form,
        // so the linked rows of the old records stay, and the counts below are compared with what
        // was there and not with zero.
        conn.execute(QStringLiteral("DELETE FROM %1").arg(table));
        const char* linked[5] = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                 "TabAux_Laudo_Avaliacao"};
        int before[5];
        for (int k = 0; k < 5; ++k)
            before[k] = count(QLatin1String(linked[k]));
        boxes->clear();
        // An empty table: a new record with its five rows, and the message once.
        openType(t.tipo, 0, 7);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("O novo registro foi criado com sucesso.")}) << t.table;
        EXPECT_EQ(count(table), 1) << t.table;
        // Exactly one more in each linked table: a form that created a row twice, or shared one,
        // would fail here.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(count(QLatin1String(linked[k])), before[k] + 1) << t.table << " " << linked[k];
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(t.caption));
        EXPECT_EQ(form->descriptor().dialogId, t.dialogId);
        EXPECT_EQ(form->descriptor().inspectionIndex, t.inspectionIndex);
        EXPECT_EQ(form->paginaVistoria().m_nTipoImovel, t.tipo);
        ASSERT_EQ(form->sheet()->GetPageCount(), int(t.tabs.size())) << t.table;
        for (int i = 0; i < int(t.tabs.size()); ++i)
            EXPECT_EQ(form->sheet()->GetTabBar()->tabText(i), QString::fromUtf8(t.tabs[std::size_t(i)])) << t.table << i;
        // Compares addresses: the tab must hold the very page object the form hands out, not
        // another of the same kind.
        EXPECT_EQ(form->sheet()->GetPage(t.inspectionIndex), &form->paginaVistoria());

        // The new row: true where the table says, the creation value last, every other number 0.
        const qint32 id = g_IdRegistroAtual;
        const QVariantList row = typeRow(t.tipo, id);
        // Guards the loop below: a column added to the table would otherwise go unchecked, and a
        // missing one would be read past the end of the row.
        ASSERT_EQ(row.size(), t.lastColumn) << t.table;
        // Starts at 5 because columns 2 to 4 are links in all six types. The other two links stand
        // near the end and are skipped inside the loop.
        for (int k = 5; k <= t.lastColumn; ++k) {
            if (std::find(std::begin(t.links), std::end(t.links), k) != std::end(t.links))
                continue;
            const bool isTrue = std::find(t.trueColumns.begin(), t.trueColumns.end(), k) != t.trueColumns.end();
            // The last column is decided first, then the yes/no columns. For the shops, column 43
            // must hold the 7 given to openType, column 23 must hold -1 for true, and column 24
            // must hold 0.
            const int expected = k == t.lastColumn ? 7 : isTrue ? -1 : 0;
            EXPECT_EQ(row[k - 1].toInt(), expected) << t.table << " column " << k;
        }

        // Tab order follows the table, the lists hold only the rows of their filter.
        for (int p = 3; p < 3 + typePages(); ++p) {
            forms::CTablePage* page = tab(p);
            const auto& fields = page->definition().fields;
            std::vector<int> chain;
            // Walks Qt's focus chain from the first field's control and notes the fields in the
            // order it meets them. Other widgets in the chain are passed over.
            QWidget* w = page->control(fields.front().id);
            // The chain is a ring without an end, so a control that cannot be reached by Tab would
            // keep the walk going forever. After 2000 steps it gives up, and the shorter list
            // fails the comparison.
            for (int guard = 0; guard < 2000 && chain.size() < fields.size(); ++guard) {
                if (w->focusPolicy() & Qt::TabFocus) {
                    for (const forms::FieldDef& f : fields)
                        if (page->control(f.id) == w)
                            chain.push_back(f.id);
                }
                w = w->nextInFocusChain();
            }
            std::vector<int> expectedChain;
            for (const forms::FieldDef& f : fields)
                expectedChain.push_back(f.id);
            // The historic site's "Gás canalizado" is reached last, wherever it sits.
            if (page->definition().dialogId == 3511) {
                // Moved to the end of the expected order only. On the page itself the control
                // keeps its place in the definitions.
                std::erase(expectedChain, 4129);
                expectedChain.push_back(4129);
            }
            EXPECT_EQ(chain, expectedChain) << t.table << " page " << p;
            for (const forms::FieldDef& f : fields) {
                if (!f.sql)
                    continue;
                sql::Statement st = conn.prepare(QString::fromUtf8(f.sql));
                // A query with a placeholder is filtered by the type of property. One without it
                // serves all types and would not accept a bound value.
                if (QString::fromUtf8(f.sql).contains(u'?'))
                    st.bindAll({t.tipo});
                int rows = 0;
                while (st.step())
                    ++rows;
                // The list must have as many entries as its query has rows, so a blank entry added
                // on top would fail here.
                EXPECT_EQ(page->list(f.id)->count(), rows) << t.table << " list " << f.id;
            }
        }

        // A record that is not there (another user deleted it since the list was read): said so,
        // and the form ends without showing another record in its place.
        boxes->clear();
        // The table was emptied above and holds the single row id, so this number is certain to be
        // missing.
        openType(t.tipo, id + 1000);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("O imóvel de código %1 não está mais no banco de dados: outro "
                                                         "usuário ou programa o excluiu.")
                                              .arg(id + 1000)})
            << t.table;
        EXPECT_EQ(form->result(), fw::IDCANCEL) << t.table;
        // No id on show: falling back to the remaining record would put its number here.
        EXPECT_EQ(shown(), QString()) << t.table;
    }
}

// Odd stored values: a code the list does not hold and fractions in whole-number edits are written
// back as read by a previous/next save; a 16-bit count takes nothing above 32767.
TEST_F(FormsTypes, OddValuesSurviveAMoveAndCountsStayInTheirColumn)
{
    struct Case {
        int tipo;
        int page;
        int id;       // control
        // A QVariant, so that the column receives a whole number or a fraction just as the case
        // gives it.
        QVariant odd; // stored before the form opens
    };
    const Case cases[] = {
        {6, 3, 4428, 2.75},  // frontages, a real shown whole
        {6, 3, 4080, 99},    // position beyond the list
        {6, 3, 4081, 4242},  // key the filtered list lacks
        {10, 4, 4404, 12.5}, // age, a real shown whole
        {10, 4, 4048, -1},
        {7, 3, 4050, 777},
        {3, 3, 4068, 555},
    };
    for (const Case& c : cases) {
        openType(c.tipo, 0);
        const qint32 first = g_IdRegistroAtual;
        // A second record gives the move somewhere to go. At the last row, Next would stay where
        // it is.
        form->OnCriarNovoRegistro();
        const qint32 second = g_IdRegistroAtual;
        const forms::FieldDef* field = nullptr;
        for (const forms::FieldDef& f : tab(c.page)->definition().fields)
            if (f.id == c.id)
                field = &f;
        ASSERT_TRUE(field);
        const QString col = columnName(typeInfo(c.tipo).table, field->ordinal);
        // Written straight to the table, since the controls would not let such a value in. The
        // form is opened again afterwards so that it reads it.
        conn.execute(QStringLiteral("UPDATE %1 SET \"%2\" = ? WHERE Id = ?").arg(QLatin1String(typeInfo(c.tipo).table), col),
                     {c.odd, first});
        openType(c.tipo, first);
        forms::CTablePage* page = tab(c.page);
        if (auto* box = qobject_cast<QComboBox*>(page->control(c.id))) {
            EXPECT_EQ(box->currentIndex(), -1) << c.id; // an unlisted code shows no selection
        }
        // Taken with the form already open, so the comparison is about what the two moves write.
        const QVariantList before = typeRow(c.tipo, first);
        form->OnProximoRegistro();
        EXPECT_EQ(shown(), QString::number(second));
        form->OnRegistroAnterior();
        // The row is compared whole and exactly, without the tolerance of same(): 2.75 shown as a
        // whole number must still be 2.75 in the table.
        EXPECT_EQ(typeRow(c.tipo, first), before) << c.tipo << " " << c.id;
    }

    // Counts on 16-bit columns refuse what the column cannot hold.
    openType(2, 0);
    forms::CTablePage* counts = tab(4);
    auto* quartos = qobject_cast<kit::NumberEdit*>(counts->control(4465));
    quartos->setFocus();
    typeText(quartos, QStringLiteral("40000"));
    // 32767 is the largest signed 16-bit number. The edit may stop the typing early or correct the
    // value, but it must not hold 40000.
    EXPECT_LE(quartos->GetValue(), 32767.0);
    ASSERT_TRUE(form->OnSalvarRegistro());
    // Lets pending events run, so that a message put off until then is in the list before it is
    // read.
    QCoreApplication::processEvents();
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().back().contains(QStringLiteral("está fora dos limites"))) << boxTexts().back().toStdString();
    EXPECT_LE(value(QStringLiteral("SELECT Qtd_Quartos_Un FROM TAB_Casas WHERE Id = ?"), {g_IdRegistroAtual}).toInt(), 32767);
    // The lower bound catches a count that wrapped around: 40000 squeezed into 16 bits would be
    // 40000 - 65536 = -25536, which passes the check above.
    EXPECT_GE(value(QStringLiteral("SELECT Qtd_Quartos_Un FROM TAB_Casas WHERE Id = ?"), {g_IdRegistroAtual}).toInt(), 0);
}

// The key is valid in the lookup table and can be chosen in the list, but the record's column
// cannot hold it. The refusal therefore has to come at the save.
TEST_F(FormsTypes, AKeyTooLargeForASixteenBitColumnIsRefused)
{
    // The row is filed under type 2 although the form opened is type 7. The assertion on the last
    // entry confirms that this form's list shows it.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Padrao_Acabamentos (TpImovel, Id, \"Padrão Acabamentos\") VALUES (2, 40000, 'Enorme')"));
    openType(7, 0);
    boxes->clear();
    auto* box = qobject_cast<QComboBox*>(tab(3)->control(4050));
    const int last = box->count() - 1;
    // Makes sure the new key is the entry about to be chosen. Another one would be saved without
    // complaint and the test would prove nothing.
    ASSERT_EQ(box->itemData(last).toInt(), 40000);
    box->setCurrentIndex(last);
    emit box->activated(last);
    form->OnSalvarRegistro();
    ASSERT_EQ(boxes->calls().size(), 1u);
    // The message has to name the refused key, so that the user can tell which choice was the
    // problem.
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("40000")));
    // The column stays at the 0 of a new row. A wrapped key would show here as -25536.
    EXPECT_EQ(value(QStringLiteral("SELECT \"%1\" FROM TAB_Imoveis_Rurais WHERE Id = ?").arg(columnName("TAB_Imoveis_Rurais", 39)),
                    {g_IdRegistroAtual})
                  .toInt(),
              0);
}

using FormsLotes = TypeFormsTest;

// Two lookups are emptied in different ways, one entirely and one just for this type, and the
// lists beside them must still fill.
TEST_F(FormsLotes, AnEmptiedLookupEmptiesOnlyItsOwnList)
{
    conn.execute(QStringLiteral("DELETE FROM TabAux_Cota_Greide"));
    conn.execute(QStringLiteral("DELETE FROM TabAux_Superficie WHERE TpImovel = 3"));
    openType(3, 0);
    boxes->clear();
    forms::CTablePage* page = tab(3);
    // Building the page with empty lists must not bring up any message.
    EXPECT_TRUE(boxes->calls().empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(page->list(4011)->count(), 0);
    EXPECT_EQ(page->list(4068)->count(), 0);
    EXPECT_GT(page->list(4057)->count(), 0);
    EXPECT_GT(page->list(4026)->count(), 0); // filled after the empty ones
    // An empty list leaves its column as it was.
    const QVariantList before = typeRow(3, g_IdRegistroAtual);
    // The emptied lists have no selection to save. The save must neither fail on them nor write a
    // "no selection" value over the stored one.
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(typeRow(3, g_IdRegistroAtual), before);
}

using FormsMoradias = TypeFormsTest;

// The commands on the house form: two houses, moved between, duplicated, deleted.
TEST_F(FormsMoradias, CommandsMoveSaveDuplicateDeleteAndRollBack)
{
    // One long scenario: each step starts from the record and the table the step before left, so a
    // step added in the middle shifts the ones after it.
    openType(2, 0);
    const qint32 a = g_IdRegistroAtual;
    form->OnCriarNovoRegistro();
    const qint32 b = g_IdRegistroAtual;
    // Fetches the control anew on each call, going to its tab first, so it can be used after any
    // command that changed the record or the page.
    auto quartos = [&] { return qobject_cast<QLineEdit*>(tab(4)->control(4465)); };
    auto setQuartos = [&](const QString& v) {
        QLineEdit* e = quartos();
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, v);
    };
    // Reads the table and not the screen, which is how the steps below tell a saved edit from one
    // that is just shown.
    auto stored = [&](qint32 id) {
        return value(QStringLiteral("SELECT Qtd_Quartos_Un FROM TAB_Casas WHERE Id = ?"), {id}).toInt();
    };

    // Next at the last row saves, then tells.
    boxes->clear();
    setQuartos(QStringLiteral("3"));
    // The form stands on b, the last record, so there is nowhere to go: the 3 must be saved all
    // the same and b stays on show.
    form->OnProximoRegistro();
    EXPECT_EQ(stored(b), 3);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Último registro da tabela de dados!")});
    EXPECT_EQ(shown(), QString::number(b));
    form->OnRegistroAnterior();
    EXPECT_EQ(shown(), QString::number(a));
    boxes->clear();
    setQuartos(QStringLiteral("2"));
    // The same at the other end: on a, the first record, the 2 is saved before the message.
    form->OnRegistroAnterior();
    EXPECT_EQ(stored(a), 2);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Primeiro registro da tabela de dados!")});

    // Duplicate copies the stored rows, not the edit on screen.
    setQuartos(QStringLiteral("9"));
    boxes->clear();
    // Answers are used up in the order given. The question about the unsaved 9 comes before the
    // one about duplicating, so swapping these two lines would save the 9.
    boxes->answer(fw::IDNO);  // don't save the edit
    boxes->answer(fw::IDYES); // duplicate
    form->OnDuplicarRegistro();
    const qint32 c = g_IdRegistroAtual;
    ASSERT_NE(c, a);
    // The copy has the 2 saved earlier, not the 9 that was on screen and turned down.
    EXPECT_EQ(stored(c), 2);
    EXPECT_EQ(quartos()->text(), QStringLiteral("2"));
    const QVariantList rowA = typeRow(2, a), rowC = typeRow(2, c);
    // Index 4 is column 5: the id and the first three links are left out by the start, and the
    // links in columns 44 and 45 by the condition, since the copy has linked rows of its own.
    for (int k = 4; k < rowA.size(); ++k)
        if (k + 1 != 44 && k + 1 != 45) {
            EXPECT_EQ(rowC[k], rowA[k]) << "column " << k + 1;
        }

    // A refused write: the error, no half record, no success message.
    conn.execute(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON TAB_Casas BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    // A new house also brings new linked rows. Counting the addresses shows whether they were
    // taken back when the house itself was refused.
    const int enderecos = count(QStringLiteral("TabAux_Endereco"));
    boxes->clear();
    form->OnCriarNovoRegistro();
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("O novo registro foi criado com sucesso.")));
    EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("Não foi possível gravar o registro:")))
        << boxTexts().join(u'|').toStdString();
    // The user gets the reason without the database's table name.
    EXPECT_FALSE(boxTexts().join(u'|').contains(QStringLiteral("TAB_Casas")));
    EXPECT_EQ(count(QStringLiteral("TabAux_Endereco")), enderecos);
    EXPECT_EQ(count(QStringLiteral("TAB_Casas")), 3);
    // After the failure the form still shows the record it was on, the copy c.
    EXPECT_EQ(shown(), QString::number(c));
    // Must go before the deletions below: the last of them ends with a new house being inserted.
    conn.execute(QStringLiteral("DROP TRIGGER recusa"));

    // Delete a middle record: the next shows. Records are a, b, c.
    form->OnPrimeiroRegistro();
    form->OnProximoRegistro();
    ASSERT_EQ(shown(), QString::number(b));
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    // c follows b, so it takes its place on screen, and the next deletion removes c and leaves a
    // alone.
    EXPECT_EQ(shown(), QString::number(c));
    EXPECT_EQ(count(QStringLiteral("TAB_Casas")), 2);
    // Down to none: a new one.
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    boxes->clear();
    boxes->answer(fw::IDYES);
    form->OnExcluirRegistro();
    // The form never stays without a record: deleting the last one leads straight to a new one,
    // hence 1 and not 0.
    EXPECT_EQ(count(QStringLiteral("TAB_Casas")), 1);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("O novo registro foi criado com sucesso."));
}

// Record a is made to point to an inspection row that does not exist. Saving it and moving on must
// not write into the row of its neighbour b.
TEST_F(FormsMoradias, AMissingLinkedRowNeverLandsInAnotherRecordsRow)
{
    openType(2, 0);
    const qint32 a = g_IdRegistroAtual;
    form->OnCriarNovoRegistro();
    const qint32 b = g_IdRegistroAtual;
    const qint64 vistoriaB = value(QStringLiteral("SELECT Id_Vistoria FROM TAB_Casas WHERE Id = ?"), {b}).toLongLong();
    // A copy of b's inspection row as it was before the link of a is broken, to compare at the
    // end.
    const QVariantList rowB = rowOf(conn, QStringLiteral("TabAux_Vistoria"), vistoriaB);
    // Changed behind the form, which is then opened again on a so that it meets the broken link
    // while loading.
    conn.execute(QStringLiteral("UPDATE TAB_Casas SET Id_Vistoria = 99999 WHERE Id = ?"), {a});
    openType(2, a);
    // Goes to the inspection tab, so that the page without its row takes part in the save.
    tab(5);
    ASSERT_TRUE(form->OnSalvarRegistro());
    form->OnProximoRegistro();
    EXPECT_EQ(shown(), QString::number(b));
    EXPECT_EQ(rowOf(conn, QStringLiteral("TabAux_Vistoria"), vistoriaB), rowB);
    // Whatever the save makes of the broken link, it must not become b's row, which would leave
    // two records sharing one inspection.
    EXPECT_NE(value(QStringLiteral("SELECT Id_Vistoria FROM TAB_Casas WHERE Id = ?"), {a}).toLongLong(), vistoriaB);
}

// Two separate checks on one house: Cancel at the question about unsaved changes stops the
// command, and the photo command follows the tab.
TEST_F(FormsMoradias, UnsavedEditsAskAndPhotoButtonsOnlyOnTheInspectionTab)
{
    openType(2, 0);
    const qint32 a = g_IdRegistroAtual;
    auto* e = qobject_cast<QLineEdit*>(tab(3)->control(4382));
    e->setFocus();
    typeText(e, QStringLiteral("5"));
    boxes->clear();
    // Cancel is neither "save" nor "don't save": the new record must not be made and the form
    // stays on a.
    boxes->answer(fw::IDCANCEL);
    form->OnCriarNovoRegistro();
    // The question is the sole message. A second one would mean that the command went on after
    // Cancel.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Deseja salvar as alterações do registro atual?")});
    EXPECT_EQ(shown(), QString::number(a));
    for (int i = 0; i < form->sheet()->GetPageCount(); ++i) {
        tab(i);
        // A fresh object for each tab, so that the state set for one tab cannot carry over to the
        // next.
        fw::CmdUI ui(forms::ID_INCLUIR_FOTO);
        form->UpdateCommand(ui);
        // 5 is where the house form has its inspection tab, as its inspectionIndex in the table
        // says.
        EXPECT_EQ(ui.enabled(), i == 5) << i;
    }
}

} // namespace
