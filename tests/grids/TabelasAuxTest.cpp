// The viewer of the 45 auxiliary tables.
#include "GridsFixture.h"

#include "support/ModelTester.h"

#include "grids/TabelasAux.h"

#include <QCryptographicHash>
#include <QPushButton>

namespace gridtest {

namespace {

// Returns an empty array when the file can't be opened, so a "-wal" file absent both before and
// after compares equal. One that appears in between does not, since even an empty file has a
// 32-byte SHA-256.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Shares its name with the dialog under test, so within these tests the dialog needs the leading
// "::". It works on the fixture's connection, which lets a test change rows by SQL first and then
// see them in the viewer.
class CTabelasAux : public GridsTest {
protected:
    // Runs the viewer; the action sees it open and closes it.
    int run(const std::function<void(::CTabelasAux&)>& action)
    {
        ::CTabelasAux dlg(conn);
        // Attached before the dialog opens, so the table changes an action makes happen with the
        // model already under test.
        auto tester = quoraltest::attachModelTester(dlg.m_Grid.model());
        // DoModal blocks, so the checks have to run from this hook. A failed ASSERT in the action
        // returns from the action only; the closing step after it still runs and the modal loop
        // ends.
        fw::ModalDialogHook hook([&](QDialog*) {
            action(dlg);
            // An action may have closed the dialog itself, by Enter for instance. Ending it again
            // here would put IDCANCEL in place of the result that the action produced.
            if (dlg.isVisible())
                dlg.EndDialog(fw::IDCANCEL);
        });
        return dlg.DoModal();
    }
    // A combo box signals a change only when the index differs, so choosing 0 right after opening
    // checks the table the viewer opened with.
    static void choose(::CTabelasAux& dlg, int index) { dlg.m_cbTabela.setCurrentIndex(index); }
};

// The position in the list is also the combo index: entry i describes the table that choose(dlg,
// i) must show. Both orders have to stay the same.
TEST_F(CTabelasAux, EveryTableOpensWithItsCaptions)
{
    // Table, number of columns, first and last caption.
    const struct {
        const char* table;
        int columns;
        // Captions hold accented letters and are decoded as UTF-8; the table names are plain
        // ASCII, for which fromLatin1 is enough.
        const char* first;
        const char* last;
    } expected[45] = {
        {"TabAux_Absorcao_Mercado", 2, "Cód. Id", "Absorção pelo Mercado"},
        {"TabAux_ATTE_Fonte", 2, "Cód. Id", "Fonte de recursos"},
        {"TabAux_ATTE_Linha", 2, "Cód. Id", "Linha"},
        {"TabAux_ATTE_Produto", 2, "Cód. Id", "Produto Caixa"},
        {"TabAux_Condominio", 2, "Cód. Id", "Nome do Condomínio"},
        {"TabAux_Cota_Greide", 2, "Cód. Id", "Cota / Greide"},
        {"TabAux_Datum", 2, "Cód. Id", "Datum"},
        {"TabAux_Desempenho_Mercado", 2, "Cód. Id", "Desempenho de Mercado"},
        {"TabAux_Empresas", 2, "Cód. Id", "Razão Social"},
        {"TabAux_Estado_Conservacao", 3, "Tipo Imóvel", "Estado de Conservação"},
        {"TabAux_Evento", 3, "Cód. Id", "Preço total"},
        {"TabAux_Fechamento_Contorno", 2, "Cód. Id", "Tipo de fechamento"},
        {"TabAux_Fechamento_Lote", 2, "Cód. Id", "Tipo de fechamento"},
        {"TabAux_Forma_Aproximada", 2, "Cód. Id", "Forma aproximada"},
        {"TabAux_Grau_Fundamentacao", 2, "Cód. Id", "Grau de fundamentação Laudo de Avaliação"},
        {"TabAux_Grau_Precisao", 2, "Cód. Id", "Grau de precisão"},
        {"TabAux_Implantacao_Lote", 2, "Cód. Id", "Tipo de implantação"},
        {"TabAux_Inclinacao", 2, "Cód. Id", "Inclinação"},
        {"TabAux_Informante_Classificacao", 2, "Cód. Id", "Classificação ou origem da informação"},
        {"TabAux_Insercao_Unidade", 3, "Tipo Imóvel", "Inserção da unidade"},
        {"TabAux_Liquidez", 2, "Cód. Id", "Fatores que afetam liquidez"},
        {"TabAux_Metodologia", 2, "Cód. Id", "Metodoliga utilizada avaliação"},
        {"TabAux_Nivel_Demanda", 2, "Cód. Id", "Nível de demanda"},
        {"TabAux_Numero_Ofertas", 2, "Cód. Id", "Número de ofertas"},
        {"TabAux_Orientacao_Face", 2, "Cód. Id", "Orientação da face principal"},
        {"TabAux_Origem_Informacao", 2, "Cód. Id", "Origem da Informação"},
        {"TabAux_Padrao_Acabamentos", 3, "Tipo Imóvel", "Padrão de Acabamentos"},
        {"TabAux_Polos_Desvalorizantes", 2, "Cód. Id", "Pólo desvalorizante"},
        {"TabAux_Polos_Valorizantes", 2, "Cód. Id", "Pólo valorizante"},
        {"TabAux_Posicao_Edificacao", 2, "Cód. Id", "Posição da edificação"},
        {"TabAux_Situacao", 2, "Cód. Id", "Situação"},
        {"TabAux_Superficie", 3, "Tipo Imóvel", "Tipo de superfície"},
        {"TabAux_Tipo_Cobertura", 2, "Cód. Tipo", "Tipo de cobertura"},
        {"TabAux_Tipo_Esquadria", 2, "Cód. Tipo", "Tipo de esquadrias"},
        {"TabAux_Tipo_Fechamento", 2, "Cód. Tipo", "Tipo de fechamento"},
        {"TabAux_Tipo_Logradouro", 2, "Cód. Tipo", "Tipo de logradouro"},
        {"TabAux_Tipo_Negocio", 3, "Tipo Imóvel", "Tipo Negócio"},
        {"TabAux_Tipo_Piso", 2, "Cód. Tipo", "Tipo de piso"},
        {"TabAux_Tipo_Teto", 2, "Cód. Tipo", "Tipo de teto"},
        {"TabAux_Tipo_Unidade", 3, "Tipo Imóvel", "Tipologia"},
        {"TabAux_Tipos_Imoveis", 2, "Cód. Tipo", "Tipo de Imóvel"},
        {"TabAux_Tratamento_Logradouro", 2, "Cód. Tipo", "Tratamento do logradouro"},
        {"TabAux_Uso_Predio", 2, "Cód. Tipo", "Uso do prédio"},
        {"TabAux_Uso_Predominante", 3, "Tipo Imóvel", "Uso Predominante"},
        {"TabAux_Vista_Panoramica", 2, "Cód. Tipo Vista", "Vista panorâmica"},
    };
    const QString before = m_path;
    const QByteArray db = fileHash(m_path);
    // In write-ahead logging a change can land in the "-wal" file and leave the main file as it
    // was, so both are hashed. The fixture script has already run, which keeps its own writes out
    // of the comparison.
    const QByteArray wal = fileHash(m_path + QStringLiteral("-wal"));
    run([&](::CTabelasAux& dlg) {
        ASSERT_EQ(dlg.m_cbTabela.count(), 45);
        EXPECT_EQ(dlg.m_cbTabela.currentText(), QStringLiteral("Absorção pelo mercado"));
        EXPECT_TRUE(isFocus(&dlg.m_cbTabela));
        for (int i = 0; i < 45; ++i) {
            choose(dlg, i);
            const auto& e = expected[i];
            const QString table = QString::fromLatin1(e.table);
            EXPECT_EQ(dlg.m_Grid.QueryText(), QStringLiteral("SELECT * FROM ") + table);
            const QStringList shown = captions(dlg.m_Grid);
            // Stops at a wrong count because first() and last() need a non-empty list and the cell
            // checks below index by e.columns.
            ASSERT_EQ(shown.size(), e.columns) << e.table;
            EXPECT_EQ(shown.first(), QString::fromUtf8(e.first)) << e.table;
            EXPECT_EQ(shown.last(), QString::fromUtf8(e.last)) << e.table;
            const int records = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
            // The grid's row count includes the caption row: a table of 3 records gives 4.
            EXPECT_EQ(dlg.m_Grid.GetRowCount(), records + 1) << e.table;
            // Every column reads: the code column of the first row is never empty.
            if (records > 0) {
                // Three-column tables start with the property type and have their code in column
                // 1. Evento, index 10, is the exception: its first column is already "Cód. Id", so
                // it reads column 0 like the two-column tables.
                const int code = e.columns == 3 && i != 10 ? 1 : 0;
                EXPECT_FALSE(cell(dlg.m_Grid, 1, code).isEmpty()) << e.table;
                EXPECT_FALSE(cell(dlg.m_Grid, 1, e.columns - 1).isEmpty()) << e.table;
            }
            for (const CGridField& f : dlg.m_Grid.m_arrFields)
                EXPECT_TRUE(f.m_bFind) << e.table;
        }
        // Read-error boxes are queued, so without this a failure in one of the tables could
        // surface only after the check.
        settle();
        EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
    });
    EXPECT_EQ(fileHash(before), db) << "the viewer writes nothing";
    EXPECT_EQ(fileHash(before + QStringLiteral("-wal")), wal);
}

TEST_F(CTabelasAux, PropertyTypesShowByNameAndOtherCodesAsNumbers)
{
    // The shipped rows go first, so that the grid holds exactly the five below and row numbers can
    // be compared directly.
    conn.execute(QStringLiteral("DELETE FROM TabAux_Estado_Conservacao"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Estado_Conservacao (TpImovel, Id, \"Estado de Conservação\") VALUES "
                                "(2, 0, 'Novo'), (10, 1, 'Restaurado'), (0, 2, 'Sem tipo'), (11, 3, 'Fora'), (-1, 4, 'Negativo')"));
    run([&](::CTabelasAux& dlg) {
        choose(dlg, 9);
        const QStringList expected[] = {{"Casas", "0", "Novo"},
                                        {"Sítios Históricos", "1", "Restaurado"},
                                        {"0", "2", "Sem tipo"},
                                        {"11", "3", "Fora"},
                                        {"-1", "4", "Negativo"}};
        // Five records plus the caption row.
        ASSERT_EQ(dlg.m_Grid.GetRowCount(), 6);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(rowTexts(dlg.m_Grid, r + 1), expected[r]);
        // Sorted by the stored code, not the name.
        dlg.m_Grid.SortByColumn(0);
        EXPECT_EQ(cell(dlg.m_Grid, 1, 0), QStringLiteral("-1"));
        // By stored code the order is -1, 0, 2, 10, 11. Sorting by shown name would put "Sítios
        // Históricos" last, and sorting the codes as text would put 2 last, so this row tells the
        // three apart.
        EXPECT_EQ(cell(dlg.m_Grid, 5, 0), QStringLiteral("11"));
        quoraltest::screenshot(&dlg, QStringLiteral("grids_tabelasaux"));
    });
    EXPECT_TRUE(boxes->calls().empty());
}

// The steps depend on their order: right alignment set at index 2 carries over to 6, and centring
// set at 32 carries over to 20. Going to three columns starts again from left, and so does the
// return to two.
TEST_F(CTabelasAux, AlignmentsKeptFromTheTableShownBefore)
{
    run([&](::CTabelasAux& dlg) {
        const struct {
            int table;
            int idAlign;
            int columns;
        } steps[] = {
            {0, Qt::AlignLeft, 2},     // a new descriptor is left-aligned
            {2, Qt::AlignRight, 2},    // ATTE Linha
            {6, Qt::AlignRight, 2},    // Datum keeps it
            {32, Qt::AlignHCenter, 2}, // Tipo de cobertura
            {20, Qt::AlignHCenter, 2}, // Liquidez keeps it
            {10, Qt::AlignLeft, 3},    // Evento: three columns
            {0, Qt::AlignLeft, 2},     // and back to two
        };
        for (const auto& s : steps) {
            choose(dlg, s.table);
            EXPECT_EQ(dlg.m_Grid.GetColumnCount(), s.columns) << s.table;
            // Descriptors must match the columns shown, so none is left over when the three
            // columns of Evento give way to two.
            EXPECT_EQ(int(dlg.m_Grid.m_arrFields.size()), s.columns);
            // Alignment is read from the first record, so an empty table is checked for its
            // columns only.
            if (dlg.m_Grid.GetRowCount() > 1) {
                EXPECT_EQ(alignment(dlg.m_Grid, 1, 0), s.idAlign) << s.table;
            }
        }
    });
}

TEST_F(CTabelasAux, EnterClosesWithOkAndEscapeWithCancel)
{
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, fw::IDOK}, std::pair{Qt::Key_Escape, fw::IDCANCEL}}) {
        // The key goes to the combo box, which has the focus on opening, so it must get through to
        // the dialog. The init-capture is there because C++17 lambdas can't capture a structured
        // binding by name.
        const int code = run([key = key](::CTabelasAux& dlg) { QTest::keyClick(&dlg.m_cbTabela, key); });
        EXPECT_EQ(code, result);
    }
}

// A column the table lacks: one "Lendo dados..." box for the opening, however often it paints.
TEST_F(CTabelasAux, AReadErrorIsShownOncePerOpening)
{
    run([&](::CTabelasAux& dlg) {
        // Changed in place on the table already open; the new name takes effect with RefreshQuery.
        dlg.m_Grid.m_arrFields[1].m_strName = QStringLiteral("Inexistente");
        dlg.m_Grid.RefreshQuery();
        for (int pass = 0; pass < 3; ++pass) {
            // Only the broken column reads as empty; the code beside it still shows.
            EXPECT_EQ(rowTexts(dlg.m_Grid, 1), (QStringList{"0", ""}));
            EXPECT_EQ(rowTexts(dlg.m_Grid, 2), (QStringList{"1", ""}));
            dlg.m_Grid.Refresh();
            // Rendering to a pixmap forces a real paint although the window is offscreen, so each
            // pass reads the bad column both directly and by painting.
            dlg.grab();
            settle();
        }
        ASSERT_EQ(boxes->calls().size(), 1u);
        EXPECT_EQ(lastBox().caption, QStringLiteral("Lendo dados..."));
        EXPECT_EQ(lastBox().icon(), fw::MB_ICONERROR);
        // Only the start and end are compared, which leaves the wording of the error in between
        // free.
        EXPECT_TRUE(lastBox().text.startsWith(QStringLiteral("Erro: 800a0cc1.\nMenssagem: "))) << lastBox().text.toStdString();
        EXPECT_TRUE(lastBox().text.endsWith(QStringLiteral("Dado: 1"))) << lastBox().text.toStdString();
        dlg.m_Grid.RefreshQuery();
        // The texts are not needed here; the call makes the grid read the bad column again after
        // the reopening.
        rowTexts(dlg.m_Grid, 1);
        settle();
        EXPECT_EQ(boxes->calls().size(), 2u) << "a new opening may tell again";
    });
}

} // namespace gridtest
