// The texts of the report's fields on a copy of the shipped database: computed names, columns
// of the four rows, coded values, and the fields whose value cannot be found.

#include "LaudoFixture.h"

#include "reports/engine/ReportGenerator.h"
#include "reports/laudo/LaudoCampos.h"

#include "db/LaudoRows.h"
#include "db/TextHelpers.h"
#include "framework/ProgramFolder.h"
#include "platform/database/Recordset.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

class LaudoFields : public LaudoDatabase {
protected:
    void SetUp() override
    {
        LaudoDatabase::SetUp();
        id = AddRecord(1);
        ASSERT_TRUE(ReadLaudoRows(connectionString(), 1, id, rows));
        lookups = std::make_unique<CLaudoLookups>(connectionString());
    }
    // The text of the field, or "!erro" when it cannot be found.
    QString Texto(const QString& name, int tp = 1)
    {
        CLaudoCampos campos(rows, *lookups, tp, m_photos);
        try {
            return campos.TextoDoCampo(name);
        } catch (const CLaudoCampos::CampoError&) {
            return QStringLiteral("!erro");
        }
    }
    static void Set(LaudoRow& row, const QString& column, const QVariant& value)
    {
        const qsizetype i = row.names.indexOf(column);
        ASSERT_GE(i, 0) << column.toStdString();
        row.values[i] = value;
    }
    int id = 0;
    LaudoRows rows;
    std::unique_ptr<CLaudoLookups> lookups;
};

} // namespace

TEST_F(LaudoFields, TextsOfTheRecord)
{
    struct Case {
        const char* name;
        QString expected;
    };
    const Case cases[] = {
        // Columns of the first row that has them, in the user's number and date formats.
        {"Solicitante", "Banco do Brasil"},
        {"Numero", "123"},
        {"Sequencial", "42"},
        {"Valor_Avaliacao", "250.000,50"},
        {"Fracao_Ideal", "0,06250000"},
        {"Area_Terreno", "250,00"},
        {"Data_Avaliacao", "05/03/2026"},
        {"Foto1_Loc", "foto1.jpg"},
        {"Infra_Agua", "X"},
        {"Uso_Comercial", ""},
        {"Nao_Existe", ""},
        // Computed names.
        {"Endereco", QString()}, // filled below from the lookup tables
        {"Extenso", AmountInWords(250000.5)},
        {"Local_Data", "Brasília, 05/03/2026"},
        {"Idade_Estimada_Un", "12,50"},
        {"Produto_Terreno", "25.000,00"},
        {"Produto_Edificacao", "120.000,00"},
        {"Produto_Benfeitorias", "0,00"},
        {"Valor_Total_Somatorio", "145.000,00"},
        {"Cobertas", "3"},
        {"Descobertas", "1"},
        {"CPF_RT", "111.222.333/44"},
        {"CPF_RL", "555.666.777/88"},
        {"Empresa_Contratada", "Avaliações Planalto Ltda"},
        {"CNPJ", "12.345.678/0001-99"},
        {"P_Estabilidade_Sim", ""},
        {"P_Estabilidade_Nao", "X"},
        {"Pergunta_Vicios_Sim", ""},
        {"Pergunta_Vicios_Nao", ""}, // null: neither
        {"Garantia_Sim", "X"},
        {"Garantia_Nao", ""},
        {"Pergunta_Liquidez_Valorizante", ""},
        {"Pergunta_Liquidez_Desvalorizante", "X"},
        {"Pergunta_Liquidez_Nenhum", ""},
        // Codes in words.
        {"Produto", "Crédito associativo"},
        {"Linha", "Não informado"}, // a code the table lacks: its fallback
        {"Nome_RT", "Ana Souza (CREA-DF 1234)"},
        {"Nome_RL", "Bruno Lima"},
        {"produto", "2"}, // another letter case: the column, untranslated
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        if (name == u"Endereco")
            continue;
        EXPECT_EQ(Texto(name).toStdString(), c.expected.toStdString()) << c.name;
    }

    // Texts that come from the lookup tables as shipped.
    auto scalar = [&](const char* sql) { return conn.scalar(QString::fromUtf8(sql)).toString(); };
    EXPECT_EQ(Texto(QStringLiteral("Superficie")),
              scalar("SELECT Superficie FROM TabAux_Superficie WHERE Id = 1 AND TpImovel = 1"));
    EXPECT_EQ(Texto(QStringLiteral("Superficie"), 2), QString()); // houses print no surface
    EXPECT_EQ(Texto(QStringLiteral("Tipo")), scalar("SELECT Tipologia FROM TabAux_Tipo_Unidade WHERE Id = 1 AND TpImovel = 1"));
    EXPECT_EQ(Texto(QStringLiteral("UF")), scalar("SELECT UF FROM TabAux_UF WHERE Id = 7"));
    EXPECT_EQ(Texto(QStringLiteral("Especificacao_Avaliacao")),
              scalar("SELECT [Grau Precisão] FROM TabAux_Grau_Precisao WHERE Id = 2") + QStringLiteral(" / ")
                  + scalar("SELECT [Grau Fundamentação] FROM TabAux_Grau_Fundamentacao WHERE Id = 2"));
    EXPECT_EQ(Texto(QStringLiteral("Usos_Predio")), scalar("SELECT [Uso Prédio] FROM TabAux_Uso_Predio WHERE Id = 1"));
}

// The address prints treatment, street and number; a part the lists give as "Não informado" (a
// row of that text, or a code the table lacks) is left out.
TEST_F(LaudoFields, TheAddressLeavesOutWhatIsNotInformed)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES (9100, 'CORONEL QUIRINO')"));
    lookups = std::make_unique<CLaudoLookups>(connectionString());
    const struct {
        int tratamento;
        int logradouro;
        const char* expected;
    } cases[] = {
        {1, 9100, "Doutor CORONEL QUIRINO, 123"},
        {0, 9100, "CORONEL QUIRINO, 123"},  // the "Não informado" row
        {99, 9100, "CORONEL QUIRINO, 123"}, // no such treatment
        {1, 1, "Doutor, 123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Set(rows.endereco, QStringLiteral("Logradouro_Tratamento"), c.tratamento);
        Set(rows.endereco, QStringLiteral("Logradouro_Nome"), c.logradouro);
        EXPECT_EQ(Texto(QStringLiteral("Endereco")), QString::fromUtf8(c.expected));
    }
}

// A code prints in its mask, as the form shows it, whether stored with the mask's characters or
// as its digits alone; one typed in part prints what was typed, never the mask's empty places.
TEST_F(LaudoFields, MaskedCodesPrintInTheirMask)
{
    const struct {
        const char* column;
        QString stored;
        const char* printed;
    } cases[] = {
        {"Ordem_Servico", QStringLiteral("1234.5678.______/____.__.__.__"), "1234.5678"},
        {"Ordem_Servico", QStringLiteral("1234.5678.123456/1234.12.12.12"), "1234.5678.123456/1234.12.12.12"},
        {"CPF_Interessado", QStringLiteral("123.456.7__/__"), "123.456.7"},
        {"CPF_Interessado", QStringLiteral("12345678901"), "123.456.789/01"},
        {"CNPJ_Interessado", QStringLiteral("12345678000199"), "12.345.678/0001-99"},
        {"CEP", QStringLiteral("70.0__-___"), "70.0"},
        {"CEP", QStringLiteral("01310100"), "01.310-100"},
        {"CEP", QStringLiteral("01.310-100"), "01.310-100"},
    };
    const LaudoRows original = rows;
    for (const auto& c : cases) {
        rows = original;
        LaudoRow& row = QString::fromLatin1(c.column) == u"CEP" ? rows.endereco : rows.laudo;
        Set(row, QString::fromLatin1(c.column), c.stored);
        EXPECT_EQ(Texto(QString::fromLatin1(c.column)), QString::fromUtf8(c.printed)) << c.column;
    }
    // The signatories' codes as their rows hold them.
    conn.execute(QStringLiteral("UPDATE TabAux_Profissionais SET CPF = '555.666.7__/__' WHERE Id = 4"));
    lookups = std::make_unique<CLaudoLookups>(connectionString());
    rows = original;
    EXPECT_EQ(Texto(QStringLiteral("CPF_RL")), QStringLiteral("555.666.7"));
}

// Values changed in the rows: what each field then prints, or that it cannot be found.
TEST_F(LaudoFields, EdgeValues)
{
    struct Case {
        const char* what;
        std::function<void(LaudoRows&)> change;
        const char* field;
        QString expected;
        int tp = 1;
    };
    const Case cases[] = {
        {"no professional", [](LaudoRows& r) { Set(r.laudo, "Nome_RT", 0); }, "Nome_RT", "Não Informado"},
        {"no professional", [](LaudoRows& r) { Set(r.laudo, "Nome_RT", QVariant()); }, "CPF_RT", "Não Informado"},
        {"unknown professional", [](LaudoRows& r) { Set(r.laudo, "Nome_RT", 77); }, "CPF_RT", "!erro"},
        {"unknown professional", [](LaudoRows& r) { Set(r.laudo, "Nome_RT", 77); }, "Nome_RT", "!erro"},
        {"unknown code", [](LaudoRows& r) { Set(r.laudo, "Forma", 99); }, "Forma", "!erro"},
        {"unknown code", [](LaudoRows& r) { Set(r.endereco, "Bairro", 99); }, "Bairro", "!erro"},
        {"unknown code", [](LaudoRows& r) { Set(r.endereco, "UF", 999); }, "UF", "!erro"},
        // Unit type 5 exists for apartments, not for plots.
        {"code of another type", [](LaudoRows& r) { Set(r.laudo, "Tipo", 5); }, "Tipo", "!erro", 3},
        {"code of the type", [](LaudoRows& r) { Set(r.laudo, "Tipo", 0); }, "Tipo", "Não informado", 3},
        {"counted filter", [](LaudoRows& r) { Set(r.laudo, "Produto", 99); }, "Produto", "Não informado"},
        {"null code reads 0", [](LaudoRows& r) { Set(r.laudo, "Produto", QVariant()); }, "Produto", "Não informado"},
        {"null place", [](LaudoRows& r) { Set(r.laudo, "Local_Avaliacao", QVariant()); }, "Local_Data", "!erro"},
        {"null date", [](LaudoRows& r) { Set(r.laudo, "Data_Avaliacao", QVariant()); }, "Local_Data",
         "Brasília, Invalid DateTime"},
        {"null area", [](LaudoRows& r) { Set(r.laudo, "Terreno_Area", QVariant()); }, "Produto_Terreno", "!erro"},
        {"zero value", [](LaudoRows& r) { Set(r.laudo, "Valor_Avaliacao", 0.0); }, "Extenso", ""},
        {"negative value", [](LaudoRows& r) { Set(r.laudo, "Valor_Avaliacao", -1.0); }, "Extenso",
         "Valor não suportado para conversão !"},
        {"liquidity 0", [](LaudoRows& r) { Set(r.laudo, "P_Valorizantes_Desvalorizantes", 0); }, "Pergunta_Liquidez_Nenhum",
         "X"},
        {"liquidity 1", [](LaudoRows& r) { Set(r.laudo, "P_Valorizantes_Desvalorizantes", 1); },
         "Pergunta_Liquidez_Valorizante", "X"},
        {"liquidity 3", [](LaudoRows& r) { Set(r.laudo, "P_Valorizantes_Desvalorizantes", 3); }, "Pergunta_Liquidez_Nenhum",
         "X"},
        {"null answer", [](LaudoRows& r) { Set(r.laudo, "P_Garantia", QVariant()); }, "Garantia_Nao", ""},
        {"grades missing", [](LaudoRows& r) { Set(r.laudo, "Grau_Precisao", 99); Set(r.laudo, "Grau_Fundamentacao", 99); },
         "Especificacao_Avaliacao", "Não informado / Não informado"},
        // A property column this type's table lacks empties a computed name without a message.
        {"no parking columns",
         [](LaudoRows& r) {
             const qsizetype i = r.imovel.names.indexOf(QStringLiteral("Qtd_Vagas_Cobertas_Livres_Un"));
             r.imovel.names.removeAt(i);
             r.imovel.values.removeAt(i);
         },
         "Cobertas", ""},
        {"no such lookup column", [](LaudoRows& r) { Set(r.laudo, "Uso", 99); }, "Uso", "!erro"},
    };
    const LaudoRows original = rows;
    // The professional's company must exist.
    conn.execute(QStringLiteral("UPDATE TabAux_Profissionais SET Id_CNPJ = 99 WHERE Id = 4"));
    lookups = std::make_unique<CLaudoLookups>(connectionString());
    EXPECT_EQ(Texto(QStringLiteral("Empresa_Contratada")), QStringLiteral("!erro"));
    EXPECT_EQ(Texto(QStringLiteral("CPF_RL")), QStringLiteral("555.666.777/88"));
    conn.execute(QStringLiteral("UPDATE TabAux_Profissionais SET Id_CNPJ = 7 WHERE Id = 4"));
    lookups = std::make_unique<CLaudoLookups>(connectionString());
    for (const Case& c : cases) {
        rows = original;
        c.change(rows);
        EXPECT_EQ(Texto(QString::fromUtf8(c.field), c.tp).toStdString(), c.expected.toStdString())
            << c.what << ": " << c.field;
    }
}

// Every lookup leaves its table without a filter, also one that failed.
TEST_F(LaudoFields, LookupsClearTheirFilter)
{
    EXPECT_FALSE(Texto(QStringLiteral("Tipo")).isEmpty());
    Set(rows.laudo, QStringLiteral("Tipo"), 90);
    EXPECT_EQ(Texto(QStringLiteral("Tipo")), QStringLiteral("!erro"));
    Set(rows.laudo, QStringLiteral("Produto"), 99);
    Texto(QStringLiteral("Produto"));
    for (const char* table : {"TabAux_Tipo_Unidade", "TabAux_ATTE_Produto"}) {
        sql::Recordset& rs = lookups->Tabela(QString::fromLatin1(table));
        EXPECT_TRUE(rs.Filter().isEmpty()) << table;
        EXPECT_GT(rs.RecordCount(), 1) << table;
    }
}

// A page: every field visited once, a failure ends only its own field, photos from the folder.
TEST_F(LaudoFields, FillsOnePage)
{
    CReportGenerator report;
    ASSERT_TRUE(report.LoadFromArray({QStringLiteral("report_label:1,1,2,2,x,pagina1,0")}, CReportGenerator::kBody));
    ASSERT_TRUE(report.LoadFromArray({QStringLiteral("report_field:1,1,2,2,,Solicitante,0"),
                                      QStringLiteral("report_field:1,2,2,3,,Forma,0"),
                                      QStringLiteral("report_field:1,3,2,4,,Produto,0"),
                                      QStringLiteral("report_field:1,4,2,5,,Produto,0"),
                                      QStringLiteral("report_picture_gdi:1,1,3,3,,Foto1_Loc,0"),
                                      QStringLiteral("report_picture_gdi:1,1,3,3,,Foto4_Loc,0"),
                                      QStringLiteral("report_picture_gdi:1,1,3,3,,Xyz,0"),
                                      QStringLiteral("report_field:1,5,2,6,,Cobertas,0")},
                                     CReportGenerator::kBody));
    Set(rows.laudo, QStringLiteral("Forma"), 99);
    CLaudoCampos campos(rows, *lookups, 1, m_photos);
    auto* foto4 = static_cast<CDrawPictureGDI*>(report.FindObject(QStringLiteral("Foto4_Loc")));
    foto4->SetImage(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("anterior"));

    EXPECT_EQ(campos.PreencherCamposLaudo(report, 2, true), (QStringList{"Forma", "Xyz"}));
    const auto& objects = report.GetSections()[1]->m_Objects;
    EXPECT_EQ(objects[0]->GetText(), QStringLiteral("Banco do Brasil"));
    EXPECT_EQ(objects[1]->GetText(), QString());
    EXPECT_EQ(objects[2]->GetText(), QStringLiteral("Crédito associativo"));
    EXPECT_EQ(objects[3]->GetText(), QString()); // a second field of one name stays empty
    EXPECT_EQ(objects[7]->GetText(), QStringLiteral("3"));
    auto* foto1 = static_cast<CDrawPictureGDI*>(objects[4].get());
    EXPECT_EQ(foto1->GetImage().size(), QSize(640, 480));
    EXPECT_EQ(foto1->GetPreview(), 1);
    EXPECT_EQ(foto4->GetPictureFile(), QStringLiteral("anterior")); // a null name keeps the picture
    const qint64 decoded = foto1->GetImage().cacheKey();

    // Page 1 has no fields of its own; the other page's texts are emptied. A second fill of
    // page 2 decodes nothing again.
    EXPECT_TRUE(campos.PreencherCamposLaudo(report, 1, false).isEmpty());
    EXPECT_EQ(objects[0]->GetText(), QString());
    campos.PreencherCamposLaudo(report, 2, false);
    EXPECT_EQ(foto1->GetImage().cacheKey(), decoded);
    EXPECT_EQ(foto1->GetPreview(), 0);

    // A stored photo that cannot be shown leaves its frame empty: its file missing, no picture,
    // a name that leads out of the photo folder (which is not read), or an empty name.
    QFile texto(QDir(m_photos).filePath(QStringLiteral("texto.jpg")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("não é foto");
    texto.close();
    for (const char* nome : {"sumiu.jpg", "texto.jpg", "../QuoralBR.db", ""}) {
        SCOPED_TRACE(nome);
        Set(rows.vistoria, QStringLiteral("Foto1_Loc"), QString::fromUtf8(nome));
        campos.PreencherCamposLaudo(report, 2, false);
        EXPECT_TRUE(foto1->GetImage().isNull());
    }
}

// The four rows, each by its key; a missing one fails the read as a whole.
TEST_F(LaudoFields, ReadsTheFourRows)
{
    EXPECT_EQ(rows.imovel.value(u"id")->toInt(), id);
    EXPECT_EQ(rows.laudo.value(u"Solicitante")->toString(), QStringLiteral("Banco do Brasil"));
    EXPECT_EQ(rows.endereco.value(u"CEP")->toString(), QStringLiteral("70000-000"));
    EXPECT_TRUE(rows.vistoria.value(u"Foto4_Loc")->isNull());
    EXPECT_FALSE(rows.vistoria.value(u"Solicitante"));

    const int casa = AddRecord(2);
    LaudoRows other;
    EXPECT_TRUE(ReadLaudoRows(connectionString(), 2, casa, other));
    EXPECT_FALSE(ReadLaudoRows(connectionString(), 1, casa, other)); // not an apartment
    EXPECT_TRUE(other.laudo.isEmpty());
    EXPECT_FALSE(ReadLaudoRows(connectionString(), 11, casa, other));
    conn.execute(QStringLiteral("UPDATE TAB_Casas SET Id_Laudo = 999 WHERE Id = ?"), {casa});
    EXPECT_FALSE(ReadLaudoRows(connectionString(), 2, casa, other));
    conn.execute(QStringLiteral("UPDATE TAB_Casas SET Id_Laudo = NULL WHERE Id = ?"), {casa});
    EXPECT_FALSE(ReadLaudoRows(connectionString(), 2, casa, other));
    EXPECT_FALSE(ReadLaudoRows(QStringLiteral("Dbq=") + m_dir.filePath(QStringLiteral("nada.db")), 1, id, other));
}
