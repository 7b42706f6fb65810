// Export then import as a property: apartments, houses and plots whose every column, and every
// column of their five linked rows, holds a random value (fixed seed; empty, zero, longest and
// accented values among them, and a record whose every column is NULL) go out through the export
// to a workbook, are saved from it as .ods and .xls the way an office suite saves them, and come
// back through the import into a fresh database that has the same company and professionals under
// other Ids, their names and documents written otherwise (case, accents, blanks, punctuation, a
// CPF without its leading zeros; one of two namesakes missing in two of them), and a municipality
// name in another state than the source's. Every column is compared: codes that the workbook
// carries as texts by their text, professionals by who they are, photos by their bytes. The fields
// the workbook cannot carry are exactly the ones the import lists; an inspector whose name two
// people share, a municipality the row's state does not have, a photo missing on disk and a photo
// that is no picture come back empty (the municipality "Não informado" within the row's state),
// each listed for its row; the NULL record comes back "not informed" in every field (never a yes);
// nobody and no company is added a second time.

#include "ExchangeSupport.h"

#include "exchange/ExportarExcel.h"
#include "exchange/ImportadorPlanilhas.h"
#include "exchange/LayoutExportacao.h"
#include "exchange/Tabelas.h"

#include "db/TextHelpers.h"
#include "platform/database/Types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>

namespace {

using exchange::DbColumn;
using exchange::DbKind;

const QStringList kLigadas = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                              "TabAux_Laudo_Avaliacao"};
const QStringList kLinks = {"Id_Endereco", "Id_Evento", "Id_Condominio", "Id_Vistoria", "Id_Laudo"};

// The registered professionals of both databases: two of the same name in other categories, one
// of a third category, one whose CPF is stored with its punctuation.
struct Pessoa {
    const char* nome;
    int categoria;
    const char* cpf;
    const char* crea;
};
const Pessoa kPessoas[] = {
    {"Ana Técnica", 2, "11122233344", "RT-9"},         {"Rui Legal", 1, "55566677788", ""},
    {"Iara Vistoriadora", 3, "99900011122", "V-3"},    {"João da Silva", 1, "12312312300", "J-1"},
    {"João da Silva", 2, "32132132100", "J-2"},        {"Zoë Ñandú Ávila", 2, "000.111.222-33", "Z/4"},
};

// A database as a user has it: the shipped one with the company, the professionals (in the given
// order, so their Ids differ between databases; one of them left out when asked), two
// municipalities of one name in two states and one name of a third municipality, whose state
// differs between source and destination.
struct Banco {
    QString path, fotos;
    sql::Connection conn;
    std::vector<qint64> pessoas; // Id of each of kPessoas; 0 for one left out

    QString connectionString() const { return "Driver={x};Dbq=" + path + ";"; }

    qint64 empresa = 0;

    // The destination (invertido) writes the company's CNPJ with its mask and its name in
    // capitals, and each person's name and CPF another way than the source does.
    void criar(const QString& folder, bool invertido, int semPessoa = -1)
    {
        ASSERT_TRUE(QDir().mkpath(folder + "/fotos"));
        path = folder + "/QuoralBR.db";
        fotos = folder + "/fotos";
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        conn.Open(connectionString());
        empresa = inserir(conn, "TabAux_Empresas",
                          {{"CNPJ", invertido ? "12.345.678/0001-99" : "12345678000199"}, {"Nome_Fantasia", "Avalia"},
                           {"Razao_Social", invertido ? "AVALIA  LTDA." : "Avalia Ltda"}, {"CREA", "CREA-1"}});
        const int n = int(std::size(kPessoas));
        pessoas.assign(std::size_t(n), 0);
        for (int k = 0; k < n; ++k) {
            const int i = invertido ? n - 1 - k : k;
            if (i == semPessoa)
                continue;
            const Pessoa& p = kPessoas[i];
            QString nome = QString::fromUtf8(p.nome), cpf = QString::fromUtf8(p.cpf);
            if (invertido) {
                switch (i % 4) {
                case 0: nome = nome.toUpper(); break;
                case 1: nome = RemoveAccents(nome); break;
                case 2: nome = u' ' + nome.replace(u' ', QStringLiteral("  ")); break;
                default: nome += u'.'; break;
                }
                // A CPF as a number cell holds it: no punctuation, no leading zeros.
                cpf = QString::number(ChaveCpf(cpf).toLongLong());
            }
            pessoas[std::size_t(i)] = inserir(conn, "TabAux_Profissionais",
                                              {{"Id_CNPJ", empresa}, {"CPF", cpf}, {"Nome", nome},
                                               {"CREA", p.crea}, {"Categoria", p.categoria}});
        }
        inserir(conn, "TabAux_Municipios", {{"Id", 90001}, {"Municipio", "Santa Luzia"}, {"Cod_UF", 13}});
        inserir(conn, "TabAux_Municipios", {{"Id", 90002}, {"Municipio", "Santa Luzia"}, {"Cod_UF", 19}});
        if (invertido)
            inserir(conn, "TabAux_Municipios", {{"Id", 90004}, {"Municipio", "Bom Jesus"}, {"Cod_UF", 6}});
        else
            inserir(conn, "TabAux_Municipios", {{"Id", 90003}, {"Municipio", "Bom Jesus"}, {"Cod_UF", 5}});
    }

    QVariant campo(const QString& sql, const QVariantList& params = {}) { return conn.scalar(sql, params); }

    std::vector<QVariant> linha(const QString& table, qint64 id)
    {
        std::vector<QVariant> row;
        sql::Statement st = conn.prepare(QString("SELECT %1 FROM \"%2\" WHERE Id = ?").arg(exchange::ColumnList(table), table));
        st.bindInt(1, id);
        if (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.value(c));
        return row;
    }
    // Who a professional's Id names: name and CPF, however they are written; empty for 0.
    QString pessoa(const QVariant& id)
    {
        if (id.toLongLong() == 0)
            return QString();
        return ChaveNome(texto("TabAux_Profissionais", "Nome", id)) + " / " + ChaveCpf(texto("TabAux_Profissionais", "CPF", id));
    }
    // Professionals registered twice in one category under one CPF, as "CPF/category × count".
    QStringList repetidos()
    {
        std::map<QString, int> vezes;
        sql::Statement st = conn.prepare("SELECT CPF, Categoria FROM TabAux_Profissionais");
        while (st.step())
            if (const QString cpf = ChaveCpf(st.columnText(0)); !cpf.isEmpty())
                ++vezes[cpf + u'/' + QString::number(st.columnInt(1))];
        QStringList out;
        for (const auto& [chave, n] : vezes)
            if (n > 1)
                out << QString("%1 × %2").arg(chave).arg(n);
        return out;
    }
    QString texto(const char* table, const char* field, const QVariant& id)
    {
        return campo(QString("SELECT \"%1\" FROM \"%2\" WHERE Id = ?").arg(QLatin1String(field), QLatin1String(table)), {id})
            .toString();
    }
};

// Where a column of a table stands in a row that Banco::linha read.
std::size_t posicao(const QString& table, const char* name)
{
    for (const DbColumn& c : exchange::Columns(table))
        if (qstrcmp(c.name, name) == 0)
            return std::size_t(c.ordinal - 1);
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// What a field not informed comes back as, written as the comparison writes it: the "Não
// informado" row of a list the workbook names by its text (the text for a neighbourhood or a
// street, the code for another), nobody, no photo, no date, an empty text, or 0 (no, for a yes/no).
QString naoInformado(Banco& b, const QString& table, const DbColumn& c)
{
    const QString nome = QString::fromLatin1(c.name);
    if (nome == "Bairro" || nome == "Logradouro_Nome")
        return QStringLiteral("Não informado");
    if (nome == "Responsavel_Vistoria" || nome == "Nome_RT" || nome == "Nome_RL" || (nome.startsWith("Foto") && nome.endsWith("_Loc")))
        return QString();
    switch (c.kind) {
    case DbKind::TS:
        return QStringLiteral("NULL");
    case DbKind::WSTR:
        return QString();
    case DbKind::R8:
    case DbKind::CUR:
        return QStringLiteral("0");
    default:
        break;
    }
    for (const exchange::LinkedBlock* block : {&exchange::BlocoEndereco(), &exchange::BlocoEvento(), &exchange::BlocoCondominio(),
                                               &exchange::BlocoVistoria(), &exchange::BlocoLaudo()})
        if (table == QLatin1String(block->table))
            for (const exchange::ExportCell& cell : block->cells)
                if (cell.ordinal == c.ordinal && cell.lookup >= 0) {
                    const exchange::LookupSource& src = exchange::LookupOf(cell.lookup);
                    return b.campo(QString("SELECT Id FROM \"%1\" WHERE \"%2\" = 'Não informado'")
                                       .arg(QLatin1String(src.table), QLatin1String(src.field)))
                        .toString();
                }
    return QStringLiteral("0");
}

// Random values of a column, by the profile of the record: 0 all empty or zero, 1 all longest,
// any other random.
class Gerador {
public:
    explicit Gerador(unsigned seed) : m_rng(seed) {}

    int inteiro(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    template <class T>
    const T& um(const std::vector<T>& v) { return v[std::size_t(inteiro(0, int(v.size()) - 1))]; }

    QString texto(int max, int perfil, bool linhas = true)
    {
        static const QString letras =
            QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789 áéíóúâêôãõçàü ÁÉÍÓÚÂÊÔÃÕÇÑñ ,;:.!?()'\"&<>/-+*%#@");
        if (perfil == 0 || max <= 0)
            return QString();
        const int n = perfil == 1 ? max : inteiro(0, max);
        QString t;
        for (int i = 0; i < n; ++i) {
            const int r = inteiro(0, 40);
            t += linhas && r == 0 ? QChar(u'\n') : linhas && r == 1 ? QChar(u'\t') : letras.at(inteiro(0, int(letras.size()) - 1));
        }
        return t;
    }
    QString digitos(int max, int perfil)
    {
        QString t;
        const int n = perfil == 0 ? 0 : perfil == 1 ? max : inteiro(0, std::min(max, 8));
        for (int i = 0; i < n; ++i)
            t += QChar(u'0' + inteiro(0, 9));
        return t;
    }
    QVariant data(int perfil)
    {
        if (perfil == 0 || inteiro(0, 9) == 0)
            return QVariant();
        if (perfil == 1)
            return QStringLiteral("2099-12-31 23:59:59");
        const QDateTime dt(QDate(inteiro(1901, 2099), inteiro(1, 12), inteiro(1, 28)),
                           QTime(inteiro(0, 23), inteiro(0, 59), inteiro(0, 59)));
        return dt.toString("yyyy-MM-dd hh:mm:ss");
    }
    double real(int perfil, bool positivo = false)
    {
        if (perfil == 0)
            return 0.0;
        if (perfil == 1)
            return 9.87654321012345e15;
        const double x = std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng) * std::pow(10.0, inteiro(-6, 6));
        return positivo ? std::abs(x) : x;
    }
    QVariant porTipo(const DbColumn& c, int perfil)
    {
        switch (c.kind) {
        case DbKind::I2:
            return perfil == 0 ? 0 : perfil == 1 ? 32767 : inteiro(-32768, 32767);
        case DbKind::I4:
            return perfil == 0 ? 0 : perfil == 1 ? std::numeric_limits<int>::min() : inteiro(-2000000000, 2000000000);
        case DbKind::R8:
            return real(perfil);
        case DbKind::CUR:
            return perfil == 0 ? 0.0 : perfil == 1 ? 99999999999.9999 : inteiro(-2000000000, 2000000000) / 10000.0;
        case DbKind::BOOL:
            return perfil == 0 ? 0 : perfil == 1 ? -1 : inteiro(0, 1) ? -1 : 0;
        case DbKind::TS:
            return data(perfil);
        case DbKind::WSTR:
            return texto(c.capacity - 1, perfil);
        }
        return {};
    }

private:
    std::mt19937 m_rng;
};

class ExchangeRoundTrip : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    Banco origem;
    // Lookup rows that only the source database has: the import adds them by their text.
    std::vector<qint64> bairros, logradouros;
    // The photo file of each stored photo name in the source's photo folder.
    std::map<QString, QByteArray> fotos;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        origem.criar(m_dir.filePath("origem"), false);
        for (const char* b : {"Jardim Ângela", "Vila São José & Filhos <Ñ>", "Conjunto Habitacional Professor Doutor José "
                                                                              "Antônio de Oliveira Júnior"})
            bairros.push_back(inserir(origem.conn, "TabAux_Bairros", {{"Bairro", QString::fromUtf8(b)}}));
        for (const char* l : {"Rua São João", "Avenida Brasil \"Velha\""})
            logradouros.push_back(inserir(origem.conn, "TabAux_Logradouro", {{"Logradouro", QString::fromUtf8(l)}}));
    }

    // The record of each type whose every column is NULL (its links aside).
    static constexpr int kPerfilNulo = 8;

    // The values of one row of a table: random by kind, then the columns whose meaning limits them.
    QVariantMap valores(Gerador& g, const QString& table, int tp, int perfil, int registro)
    {
        QVariantMap v;
        if (perfil == kPerfilNulo) {
            for (const DbColumn& c : exchange::Columns(table))
                if (c.ordinal > 1)
                    v[QString::fromLatin1(c.name)] = QVariant();
            return v;
        }
        for (const DbColumn& c : exchange::Columns(table))
            if (c.ordinal > 1)
                v[QString::fromLatin1(c.name)] = g.porTipo(c, perfil);
        const auto& pessoas = origem.pessoas;
        if (table == "TabAux_Endereco") {
            // Coordinates are kept positive (the hemisphere says the sign); the municipality is
            // one of its state's; the postal code holds digits.
            for (const char* ord : {"LatitudeG", "LatitudeM", "LongitudeG", "LongitudeM"})
                v[ord] = perfil == 1 ? 32767 : std::abs(v[ord].toInt());
            v["LatitudeS"] = g.real(perfil, true);
            v["LongitudeS"] = g.real(perfil, true);
            int municipio = perfil == 0 ? 5639 : g.um(std::vector<int>{5639, 1, 2, 90001, 90002, 90003});
            if (registro % 100 == 5)
                municipio = 90003; // a name the destination has in another state only
            v["Municipio"] = municipio;
            if (municipio != 5639)
                v["UF"] = origem.campo("SELECT Cod_UF FROM TabAux_Municipios WHERE Id = ?", {municipio});
            std::vector<qint64> b = bairros, l = logradouros;
            b.insert(b.end(), {1, 2});
            l.push_back(1);
            v["Bairro"] = perfil == 0 ? 1 : g.um(b);
            v["Logradouro_Nome"] = perfil == 0 ? 1 : g.um(l);
            v["CEP"] = g.digitos(49, perfil);
            const int kinds = origem.campo("SELECT COUNT(*) FROM TabAux_Tipo_Unidade WHERE TpImovel = ?", {tp}).toInt();
            v["Categoria_Unidade"] = perfil == 0 ? 0 : perfil == 1 ? kinds - 1 : g.inteiro(0, kinds - 1);
        } else if (table == "TabAux_Evento") {
            v["Origem_Informacao"] = perfil == 0 ? 0 : g.inteiro(0, 4);
            // An appraisal's event without dates takes the appraisal's date (checked apart).
            if (v["Origem_Informacao"] == 3)
                for (const char* d : {"Data_Evento", "Data_Coleta"})
                    if (v[d].isNull())
                        v[d] = "2001-02-03 04:05:06";
        } else if (table == "TabAux_Vistoria") {
            for (int n = 1; n <= 4; ++n) {
                const QString nome = perfil == 0 || g.inteiro(0, 2) == 0 ? QString() : QString("foto_%1_%2.png").arg(registro).arg(n);
                v[QString("Foto%1_Loc").arg(n)] = nome;
                if (!nome.isEmpty() && !fotos.count(nome)) {
                    QImage img(g.inteiro(4, 12), g.inteiro(3, 9), QImage::Format_RGB32);
                    img.fill(QColor(g.inteiro(0, 255), g.inteiro(0, 255), g.inteiro(0, 255)));
                    img.setPixel(0, 0, qRgb(registro % 256, n * 40, 7));
                    const QString path = QDir(origem.fotos).filePath(nome);
                    EXPECT_TRUE(img.save(path));
                    QFile f(path);
                    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                    fotos[nome] = f.readAll();
                }
            }
            // The inspector cell holds the name alone, which two of them share.
            v["Responsavel_Vistoria"] = perfil == 0 ? 0 : g.um(std::vector<qint64>{0, pessoas[0], pessoas[1], pessoas[2], pessoas[3], pessoas[4], pessoas[5]});
            if (registro % 100 == 3 || registro % 100 == 4)
                v["Responsavel_Vistoria"] = pessoas[std::size_t(registro % 100)];
        } else if (table == "TabAux_Laudo_Avaliacao") {
            // Codes of rows their lists have.
            for (const char* lista : {"Produto", "Linha", "Fonte", "Forma"}) {
                std::vector<qint64> codigos;
                const QString tabela = lista == QLatin1String("Forma") ? "TabAux_Forma_Aproximada" : QString("TabAux_ATTE_") + lista;
                sql::Statement st = origem.conn.prepare("SELECT Id FROM " + tabela);
                while (st.step())
                    codigos.push_back(st.columnInt(0));
                v[lista] = perfil == 0 ? 0 : g.um(codigos);
            }
            std::vector<qint64> todas(pessoas.begin(), pessoas.end());
            todas.push_back(0);
            v["Nome_RT"] = perfil == 0 ? 0 : g.um(todas);
            v["Nome_RL"] = perfil == 0 ? 0 : g.um(todas);
            // Every workbook names both namesakes with their CPFs.
            if (registro % 100 == 2) {
                v["Nome_RT"] = pessoas[4];
                v["Nome_RL"] = pessoas[3];
            }
        }
        return v;
    }

    // Inserts `n` records of a type with their linked rows; their Ids in order.
    std::vector<int> registros(Gerador& g, int tp, int n)
    {
        std::vector<int> ids;
        for (int k = 0; k < n; ++k) {
            const int registro = 100 * tp + k;
            QVariantMap prop = valores(g, exchange::PropertyTable(tp), tp, k, registro);
            for (int b = 0; b < kLigadas.size(); ++b)
                prop[kLinks[b]] = inserir(origem.conn, kLigadas[b], valores(g, kLigadas[b], tp, k, registro));
            ids.push_back(int(inserir(origem.conn, exchange::PropertyTable(tp), prop)));
        }
        return ids;
    }
};

TEST_F(ExchangeRoundTrip, EveryFieldComesBackThroughXlsxOdsAndXls)
{
    Gerador g(20240941);
    constexpr int kPorTipo = 9;
    std::map<int, std::vector<int>> ids;
    QStringList xlsx;
    for (int tp = 1; tp <= 3; ++tp) {
        ids[tp] = registros(g, tp, kPorTipo);
        const QString path = m_dir.filePath(QString("ida_%1.xlsx").arg(tp));
        CExportarExcel exp(engine(), {"Avalia Ltda", "Avalia", "CREA-1", 3, 2026}, true, origem.fotos);
        ASSERT_TRUE(exp.Exportar(path, tp, ids[tp], origem.connectionString())) << exp.Erro().toStdString();
        xlsx << path;
    }
    // The photos went beside the workbooks, in a folder of each; one of them is then lost.
    QDir fotosIda(m_dir.filePath("ida_1_fotos"));
    ASSERT_TRUE(fotosIda.exists());
    const QStringList copiadas = fotosIda.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(copiadas.size(), 2);
    ASSERT_TRUE(fotosIda.remove(copiadas.front()));
    {
        // Another one is no picture any more.
        QFile f(fotosIda.filePath(copiadas[1]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("uma foto que virou texto");
    }

    QStringList esperadosFora;
    for (int tp = 1; tp <= 3; ++tp)
        esperadosFora << exchange::CamposForaDaPlanilha(tp);
    esperadosFora.removeDuplicates();

    long long linhas = 0, campos = 0;
    for (const QString ext : {"xlsx", "ods", "xls"}) {
        SCOPED_TRACE(ext.toStdString());
        QStringList paths;
        for (const QString& p : xlsx) {
            QString alvo = p;
            if (ext != "xlsx") {
                alvo.replace(".xlsx", "." + ext);
                ASSERT_EQ(QProcess::execute("/usr/bin/python3", {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/convert_workbook.py"),
                                                                 p, alvo}),
                          0);
            }
            paths << alvo;
        }
        // One destination has both namesakes, the others one of them each.
        Banco destino;
        destino.criar(m_dir.filePath("destino_" + ext), true, ext == "ods" ? 3 : ext == "xls" ? 4 : -1);
        const qint64 antes = destino.campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Apartamentos").toLongLong();
        const qint64 antesCasas = destino.campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Casas").toLongLong();
        const qint64 antesLotes = destino.campo("SELECT COALESCE(MAX(Id), 0) FROM TAB_Terrenos").toLongLong();
        const std::map<int, qint64> maxAntes = {{1, antes}, {2, antesCasas}, {3, antesLotes}};

        const auto planilhas = VerificarPlanilhas(*engine(), paths);
        for (const auto& rec : planilhas) {
            EXPECT_TRUE(rec.m_bImportar) << rec.m_strNomeArquivo.toStdString();
            EXPECT_EQ(rec.m_nApartamentos + rec.m_nCasas + rec.m_nLotes, kPorTipo) << rec.m_strNomeArquivo.toStdString();
        }
        const qint64 ultimoProfissional = destino.campo("SELECT MAX(Id) FROM TabAux_Profissionais").toLongLong();
        CImportadorPlanilhas imp(engine(), destino.connectionString(), destino.fotos);
        QStringList log;
        imp.onLog = [&log](const QString& l) { log << l; };
        destino.conn.Close();
        const ResultadoImportacao r = imp.Importar(planilhas);
        destino.conn.Open(destino.connectionString());
        ASSERT_EQ(r.linhasImportadas, 3 * kPorTipo) << log.join('\n').toStdString();
        EXPECT_EQ(r.planilhasComFalha, 0) << r.falhas.join('\n').toStdString();
        EXPECT_TRUE(r.textosCortados.isEmpty()) << r.textosCortados.join('\n').toStdString();
        EXPECT_EQ(r.camposNaoTrazidos, esperadosFora);
        const QString mensagem = MensagemImportacao(r);
        for (const char* titulo : {"\n\nProfissionais que o nome não identifica (o campo ficou vazio):\n",
                                   "\n\nMunicípios que a UF da linha não tem (gravados como \"Não informado\", mantida a UF):\n",
                                   "\n\nFotos não importadas:\n"})
            EXPECT_TRUE(mensagem.contains(QString::fromUtf8(titulo))) << titulo << "\n" << mensagem.toStdString();
        const QString ufOrigem = destino.campo("SELECT UF FROM TabAux_UF WHERE Id = 5").toString();
        // How many fields each list accounts for.
        int ambiguos = 0, municipios = 0, fotosPerdidas = 0, naoImagens = 0;

        // The fields whose value did not come back, as "table.column".
        QSet<QString> diferentes;
        for (int tp = 1; tp <= 3; ++tp) {
            const QString t = exchange::PropertyTable(tp);
            const QStringList fora = exchange::CamposForaDaPlanilha(tp);
            sql::Statement st = destino.conn.prepare(QString("SELECT Id FROM %1 WHERE Id > ? ORDER BY Id").arg(t));
            st.bindInt(1, maxAntes.at(tp));
            std::vector<qint64> novos;
            while (st.step())
                novos.push_back(st.columnInt(0));
            ASSERT_EQ(novos.size(), ids[tp].size());
            for (std::size_t i = 0; i < novos.size(); ++i) {
                // The row's lines in the lists of the import.
                const QString onde = QString("%1, %2, linha %3: ")
                                         .arg(QFileInfo(paths[tp - 1]).fileName(), QStringList{"Apartamento", "Casa", "Lote"}[tp - 1])
                                         .arg(6 + i);
                auto listada = [&onde](const QStringList& lista, const QString& texto) {
                    return std::count_if(lista.begin(), lista.end(),
                                         [&](const QString& l) { return l.startsWith(onde) && l.contains(texto); })
                           == 1;
                };
                const auto a = origem.linha(t, ids[tp][i]), d = destino.linha(t, novos[i]);
                ASSERT_FALSE(a.empty());
                ASSERT_FALSE(d.empty());
                std::vector<std::pair<QString, std::pair<QVariant, QVariant>>> pares{{t, {ids[tp][i], novos[i]}}};
                for (int b = 0; b < kLigadas.size(); ++b) {
                    int ord = 0;
                    for (const DbColumn& c : exchange::Columns(t))
                        if (kLinks[b] == QLatin1String(c.name))
                            ord = c.ordinal;
                    pares.push_back({kLigadas[b], {a[std::size_t(ord - 1)], d[std::size_t(ord - 1)]}});
                }
                const QString nomeCondominio = origem.linha("TabAux_Endereco", pares[1].second.first.toLongLong())[25].toString();
                for (const auto& [table, par] : pares) {
                    const auto x = origem.linha(table, par.first.toLongLong());
                    const auto y = destino.linha(table, par.second.toLongLong());
                    ASSERT_FALSE(x.empty()) << table.toStdString();
                    ASSERT_FALSE(y.empty()) << table.toStdString();
                    ++linhas;
                    for (const DbColumn& c : exchange::Columns(table)) {
                        const QString nome = QString::fromLatin1(c.name);
                        if (c.ordinal == 1 || kLinks.contains(nome))
                            continue;
                        ++campos;
                        const QString campo = table + u'.' + nome;
                        const QVariant& antes = x[std::size_t(c.ordinal - 1)];
                        const QVariant& depois = y[std::size_t(c.ordinal - 1)];
                        QString de, para;
                        if (campo == "TabAux_Endereco.Bairro") {
                            de = origem.texto("TabAux_Bairros", "Bairro", antes);
                            para = destino.texto("TabAux_Bairros", "Bairro", depois);
                        } else if (campo == "TabAux_Endereco.Logradouro_Nome") {
                            de = origem.texto("TabAux_Logradouro", "Logradouro", antes);
                            para = destino.texto("TabAux_Logradouro", "Logradouro", depois);
                        } else if (nome == "Responsavel_Vistoria" || nome == "Nome_RT" || nome == "Nome_RL") {
                            de = origem.pessoa(antes);
                            para = destino.pessoa(depois);
                        } else if (nome.startsWith("Foto") && nome.endsWith("_Loc")) {
                            // The photo comes under the record's new name with its bytes.
                            const int n = nome.mid(4, 1).toInt();
                            de = antes.toString().isEmpty() ? QString()
                                                            : PhotoFileName(int(novos[i]), n, tp, ".png") + u'='
                                                                  + QString::fromLatin1(fotos[antes.toString()].toHex());
                            QFile f(QDir(destino.fotos).filePath(depois.toString()));
                            para = depois.toString().isEmpty() || !f.open(QIODevice::ReadOnly)
                                       ? depois.toString()
                                       : depois.toString() + u'=' + QString::fromLatin1(f.readAll().toHex());
                        } else if (c.kind == DbKind::R8 || c.kind == DbKind::CUR) {
                            de = QString::number(antes.toDouble(), 'g', 17);
                            para = QString::number(depois.toDouble(), 'g', 17);
                        } else {
                            de = antes.isNull() ? "NULL" : antes.toString();
                            para = depois.isNull() ? "NULL" : depois.toString();
                        }
                        if (i == std::size_t(kPerfilNulo)) {
                            // A NULL field went out as an empty cell and comes back not informed.
                            EXPECT_EQ(para.toStdString(), naoInformado(destino, table, c).toStdString())
                                << campo.toStdString() << " of the NULL record " << ids[tp][i];
                            continue;
                        }
                        if (de == para)
                            continue;
                        // What the import could not tell comes back empty and is listed for its row.
                        if (campo == "TabAux_Vistoria.Responsavel_Vistoria") {
                            ++ambiguos;
                            EXPECT_EQ(depois.toLongLong(), 0) << para.toStdString();
                            const QString nomeNaPlanilha = origem.texto("TabAux_Profissionais", "Nome", antes);
                            EXPECT_TRUE(listada(r.profissionaisAmbiguos, QString("Responsável pela vistoria \"%1\" é o nome de 2 "
                                                                                 "profissionais.")
                                                                             .arg(nomeNaPlanilha)))
                                << onde.toStdString() << nomeNaPlanilha.toStdString() << "\n"
                                << r.profissionaisAmbiguos.join('\n').toStdString();
                            continue;
                        }
                        if (campo == "TabAux_Endereco.Municipio") {
                            // "Não informado" within the row's state, which stays.
                            ++municipios;
                            EXPECT_EQ(depois.toInt(), 5639);
                            EXPECT_EQ(antes.toInt(), 90003);
                            EXPECT_EQ(y[posicao(table, "UF")], x[posicao(table, "UF")]);
                            EXPECT_TRUE(listada(r.municipiosForaDaUF, QString("\"Bom Jesus\" não está cadastrado em %1.").arg(ufOrigem)))
                                << onde.toStdString() << "\n" << r.municipiosForaDaUF.join('\n').toStdString();
                            continue;
                        }
                        if (nome.startsWith("Foto") && depois.toString().isEmpty()) {
                            // The lost photo is "not found", the one that became text "no picture".
                            const bool naoImagem = antes.toString() == copiadas[1];
                            (naoImagem ? naoImagens : fotosPerdidas) += 1;
                            EXPECT_TRUE(antes.toString() == copiadas.front() || naoImagem) << antes.toString().toStdString();
                            EXPECT_TRUE(listada(r.fotosNaoImportadas, QString("/%1\" %2.")
                                                                          .arg(antes.toString(), naoImagem ? "não é uma imagem"
                                                                                                           : "não encontrada")))
                                << onde.toStdString() << "\n" << r.fotosNaoImportadas.join('\n').toStdString();
                            continue;
                        }
                        diferentes.insert(campo);
                        // A field the workbook has no cell for comes back cleared (the
                        // condominium's name as the address's); every other comes back as it was.
                        if (campo == "TabAux_Condominio.Nome_Condominio") {
                            EXPECT_EQ(depois.toString(), nomeCondominio);
                        } else if (fora.contains(campo)) {
                            const bool limpo = c.kind == DbKind::TS     ? depois.isNull()
                                               : c.kind == DbKind::WSTR ? !depois.isNull() && depois.toString().isEmpty()
                                                                        : !depois.isNull() && depois.toDouble() == 0;
                            EXPECT_TRUE(limpo) << campo.toStdString() << ": " << para.toStdString();
                        } else {
                            ADD_FAILURE() << campo.toStdString() << " of record " << ids[tp][i] << ":\n  sent     " << de.toStdString()
                                          << "\n  returned " << para.toStdString();
                        }
                    }
                }
            }
        }
        // Each listed line accounts for one field, and each case happened.
        EXPECT_EQ(r.profissionaisAmbiguos.size(), ambiguos);
        EXPECT_EQ(r.municipiosForaDaUF.size(), municipios);
        EXPECT_EQ(r.fotosNaoImportadas.size(), fotosPerdidas + naoImagens);
        EXPECT_GE(ambiguos, 2 * 3);
        EXPECT_GE(municipios, 3);
        EXPECT_GE(fotosPerdidas, 1);
        EXPECT_GE(naoImagens, 1);
        // Nobody is registered twice however the destination writes their name and CPF, and no
        // company is added: the workbook's, named by its corporate name, is the registered one,
        // and whom the import adds belongs to it.
        EXPECT_EQ(destino.repetidos().join(", ").toStdString(), "");
        EXPECT_EQ(destino.campo("SELECT COUNT(*) FROM TabAux_Empresas").toInt(), 1);
        EXPECT_EQ(destino.campo("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id > ? AND Id_CNPJ <> ?",
                                {ultimoProfissional, destino.empresa})
                      .toInt(),
                  0);
        // Every field the import lists did lose a value somewhere, and nothing else did.
        QStringList perdidos = diferentes.values();
        perdidos.sort();
        QStringList listados = esperadosFora;
        listados.sort();
        EXPECT_EQ(perdidos.join('\n').toStdString(), listados.join('\n').toStdString());
    }
    std::cout << "[ round trip ] compared " << linhas << " rows (" << 3 * 3 * kPorTipo << " records) and " << campos
              << " fields over xlsx, ods and xls\n";
}

} // namespace
