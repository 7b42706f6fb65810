/*
 * Shows one lookup table at a time in a grid, without editing. The static list in tables() drives
 * it: its titles fill the chooser in order, so the chooser's index is also the index of the
 * table's description. OnInitDialog fills the chooser, opens the first table and then connects the
 * signal; from there a change of choice runs AbrirTabela, which rewrites the grid's column
 * descriptors and opens a query. CDataGridAux replaces property type codes by names in the cells.
 */
#include "TabelasAux.h"

#include "GridWindows.h"

#include "framework/StringTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int K = -1; // keeps the alignment the column had for the table shown before
constexpr int L = 0;
constexpr int C = 1;
constexpr int R = 2;

// Goes by the exact name, so "Tipo" (the code in TabAux_Tipos_Imoveis) is numeric while "Tipo
// Piso" is not. A number column with another name has to be added here, or AbrirTabela gives it
// type 0.
bool isNumericColumn(const QString& name)
{
    return name == QLatin1String("Id") || name == QLatin1String("Tipo") || name == QLatin1String("TpImovel")
        || name == QLatin1String("Preco_Total");
}

} // namespace

QString TipoImovelNome(int tpImovel)
{
    static const char* const names[] = {"Apartamentos", "Casas", "Terrenos", "Lojas", "Escritórios", "Glebas",
                                        "Imóveis Rurais", "Vagas de Garagens", "Armazens", "Sítios Históricos"};
    // Codes start at 1 and the array at 0: code 3 reads names[2], "Terrenos". The limit 10 is the
    // number of names and must grow with the list; 0, negative codes and 11 upwards give an empty
    // string, which DisplayText takes as unknown.
    return tpImovel >= 1 && tpImovel <= 10 ? QString::fromUtf8(names[tpImovel - 1]) : QString();
}

// clang-format off
const std::vector<CTabelasAux::Table>& CTabelasAux::tables()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // columnCount has to match the columns given: with 2, the third slot holds null pointers and
    // AbrirTabela does not read it. isNumericColumn and DisplayText compare the column names
    // literally, so their spelling matters.
    static const std::vector<Table> list = {
        {"TabAux_Absorcao_Mercado", "Absorção pelo mercado", {{"Id", "Cód. Id", 50, K}, {"Absorção Mercado", "Absorção pelo Mercado", 280, L}}, 2},
        {"TabAux_ATTE_Fonte", "ATTE Fonte", {{"Id", "Cód. Id", 50, L}, {"Fonte", "Fonte de recursos", 220, L}}, 2},
        {"TabAux_ATTE_Linha", "ATTE Linha", {{"Id", "Cód. Id", 50, R}, {"Linha", "Linha", 280, L}}, 2},
        {"TabAux_ATTE_Produto", "ATTE Produto", {{"Id", "Cód. Id", 50, R}, {"Produto", "Produto Caixa", 220, L}}, 2},
        {"TabAux_Condominio", "Condominio", {{"Id", "Cód. Id", 50, K}, {"Nome_Condominio", "Nome do Condomínio", 180, L}}, 2},
        {"TabAux_Cota_Greide", "Cota / Greide", {{"Id", "Cód. Id", 50, K}, {"Cota Greide", "Cota / Greide", 180, L}}, 2},
        {"TabAux_Datum", "Datum", {{"Id", "Cód. Id", 50, K}, {"Datum", "Datum", 180, L}}, 2},
        {"TabAux_Desempenho_Mercado", "Desempenho do mercado", {{"Id", "Cód. Id", 50, K}, {"Desempenho Mercado", "Desempenho de Mercado", 180, L}}, 2},
        {"TabAux_Empresas", "Empresas", {{"Id", "Cód. Id", 50, K}, {"Razao_Social", "Razão Social", 180, L}}, 2},
        {"TabAux_Estado_Conservacao", "Estado de conservação", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. Tipo", 50, C}, {"Estado de Conservação", "Estado de Conservação", 140, L}}, 3},
        {"TabAux_Evento", "Evento", {{"Id", "Cód. Id", 50, L}, {"Nome_Informante", "Nome do Informante", 180, L}, {"Preco_Total", "Preço total", 120, R}}, 3},
        {"TabAux_Fechamento_Contorno", "Fechamento do contorno", {{"Id", "Cód. Id", 50, K}, {"Tipo Fechamento", "Tipo de fechamento", 280, L}}, 2},
        {"TabAux_Fechamento_Lote", "Fechamento do lote", {{"Id", "Cód. Id", 50, K}, {"Tipo Fechamento", "Tipo de fechamento", 280, L}}, 2},
        {"TabAux_Forma_Aproximada", "Forma aproximada", {{"Id", "Cód. Id", 50, K}, {"Forma", "Forma aproximada", 280, L}}, 2},
        {"TabAux_Grau_Fundamentacao", "Grau de fundamentacao", {{"Id", "Cód. Id", 50, K}, {"Grau Fundamentação", "Grau de fundamentação Laudo de Avaliação", 280, L}}, 2},
        {"TabAux_Grau_Precisao", "Grau de precisão", {{"Id", "Cód. Id", 50, K}, {"Grau Precisão", "Grau de precisão", 280, L}}, 2},
        {"TabAux_Implantacao_Lote", "Implantacao no Lote", {{"Id", "Cód. Id", 50, K}, {"Tipo Implantação", "Tipo de implantação", 280, L}}, 2},
        {"TabAux_Inclinacao", "Inclinação", {{"Id", "Cód. Id", 50, K}, {"Inclinação", "Inclinação", 280, L}}, 2},
        {"TabAux_Informante_Classificacao", "Classificação da informnação", {{"Id", "Cód. Id", 50, K}, {"Classificação", "Classificação ou origem da informação", 280, L}}, 2},
        {"TabAux_Insercao_Unidade", "Inserção da unidade", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. Tipo", 80, C}, {"Inserção", "Inserção da unidade", 240, L}}, 3},
        {"TabAux_Liquidez", "Liquidez", {{"Id", "Cód. Id", 50, K}, {"Liquidez", "Fatores que afetam liquidez", 280, L}}, 2},
        {"TabAux_Metodologia", "Metodologia", {{"Id", "Cód. Id", 50, K}, {"Metodologia", "Metodoliga utilizada avaliação", 280, L}}, 2},
        {"TabAux_Nivel_Demanda", "Nível de demanda", {{"Id", "Cód. Id", 50, K}, {"Nivel Demanda", "Nível de demanda", 280, L}}, 2},
        {"TabAux_Numero_Ofertas", "Número de ofertas", {{"Id", "Cód. Id", 50, K}, {"Numero Ofertas", "Número de ofertas", 280, L}}, 2},
        {"TabAux_Orientacao_Face", "Orientação da face", {{"Id", "Cód. Id", 50, K}, {"Face", "Orientação da face principal", 280, L}}, 2},
        {"TabAux_Origem_Informacao", "Origem da informação", {{"Id", "Cód. Id", 50, K}, {"Origem Informação", "Origem da Informação", 280, L}}, 2},
        {"TabAux_Padrao_Acabamentos", "Padrão de acabamentos", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. Tipo", 80, C}, {"Padrão Acabamentos", "Padrão de Acabamentos", 220, L}}, 3},
        {"TabAux_Polos_Desvalorizantes", "Polos desvalorizantes", {{"Id", "Cód. Id", 50, K}, {"Nome do polo", "Pólo desvalorizante", 280, L}}, 2},
        {"TabAux_Polos_Valorizantes", "Polos valorizantes", {{"Id", "Cód. Id", 50, K}, {"Nome do polo", "Pólo valorizante", 280, L}}, 2},
        {"TabAux_Posicao_Edificacao", "Posicao da edificação", {{"Id", "Cód. Id", 50, K}, {"Posição", "Posição da edificação", 280, L}}, 2},
        {"TabAux_Situacao", "Situação", {{"Id", "Cód. Id", 50, K}, {"Situação", "Situação", 280, L}}, 2},
        {"TabAux_Superficie", "Superfície", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. Tipo", 80, C}, {"Superficie", "Tipo de superfície", 220, L}}, 3},
        {"TabAux_Tipo_Cobertura", "Tipo de cobertura", {{"Id", "Cód. Tipo", 60, C}, {"Tipo Cobertura", "Tipo de cobertura", 280, L}}, 2},
        {"TabAux_Tipo_Esquadria", "Tipo de esquadria", {{"Id", "Cód. Tipo", 60, C}, {"Tipo Esquadrias", "Tipo de esquadrias", 280, L}}, 2},
        {"TabAux_Tipo_Fechamento", "Tipo de fechamento", {{"Id", "Cód. Tipo", 60, C}, {"Tipo Fechamento", "Tipo de fechamento", 280, L}}, 2},
        {"TabAux_Tipo_Logradouro", "Tipo de logradouro", {{"Id", "Cód. Tipo", 60, C}, {"Tipo de Logradouro", "Tipo de logradouro", 280, L}}, 2},
        {"TabAux_Tipo_Negocio", "Tipo de negócio", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. Tipo", 80, C}, {"Tipo Negócio", "Tipo Negócio", 220, L}}, 3},
        {"TabAux_Tipo_Piso", "Tipo de piso", {{"Id", "Cód. Tipo", 60, C}, {"Tipo Piso", "Tipo de piso", 280, L}}, 2},
        {"TabAux_Tipo_Teto", "Tipo de teto", {{"Id", "Cód. Tipo", 60, C}, {"Tipo Teto", "Tipo de teto", 280, L}}, 2},
        {"TabAux_Tipo_Unidade", "Tipo de unidade", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. Tipologia", 80, C}, {"Tipologia", "Tipologia", 220, L}}, 3},
        {"TabAux_Tipos_Imoveis", "Tipos de imoveis", {{"Tipo", "Cód. Tipo", 60, C}, {"Tipo_Imovel", "Tipo de Imóvel", 280, L}}, 2},
        {"TabAux_Tratamento_Logradouro", "Tratamento do logradouro", {{"Id", "Cód. Tipo", 60, C}, {"Tratamento", "Tratamento do logradouro", 280, L}}, 2},
        {"TabAux_Uso_Predio", "Uso do prédio", {{"Id", "Cód. Tipo", 60, C}, {"Uso Prédio", "Uso do prédio", 280, L}}, 2},
        {"TabAux_Uso_Predominante", "Uso predominante", {{"TpImovel", "Tipo Imóvel", 140, L}, {"Id", "Cód. de Uso", 80, C}, {"UsoPredominante", "Uso Predominante", 280, L}}, 3},
        {"TabAux_Vista_Panoramica", "Vista panorâmica", {{"Id", "Cód. Tipo Vista", 60, C}, {"Vista Panorâmica", "Vista panorâmica", 280, L}}, 2},
    };
    return list;
}
// clang-format on

void CDataGridAux::OnGetDispInfo(kit::GridDispInfo& info)
{
    FillDispInfo(info, true);
}

// Only TpImovel cells are translated: 2 shows as "Casas". A null, or a code without a name such as
// 11, goes to CellText like the other columns, so an unknown code is not replaced by an empty
// name.
QString CDataGridAux::DisplayText(const CGridField& field, const QVariant& value, int column) const
{
    if (field.m_strName == QLatin1String("TpImovel") && !value.isNull()) {
        const QString name = TipoImovelNome(value.toInt());
        if (!name.isEmpty())
            return name;
    }
    return CellText(value, column);
}

// The grid and the chooser are members that also have the dialog as their Qt parent. Members are
// destroyed before the base class deletes its children, and they detach themselves then, so
// nothing deletes them twice.
CTabelasAux::CTabelasAux(const sql::Connection& conn, QWidget* parent)
    : fw::Dialog(IDD, parent), m_Grid(this), m_cbTabela(this), m_pConnection(conn)
{
    RegisterGridStrings();
    setWindowTitle(QStringLiteral("Tabelas Auxiliares"));
    setControlId(&m_Grid, IDC_GRID);
    setControlId(&m_cbTabela, IDC_TABELA);
    m_cbTabela.setMaxVisibleItems(20);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    setControlId(fechar, fw::IDOK);
    fechar->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(&m_cbTabela, 1);
    bottom->addStretch(1);
    bottom->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_Grid, 1);
    layout->addLayout(bottom);
    resize(560, 400);
    // The list is the way through the dialog: grid, chooser, Fechar.
    setTabOrder(&m_Grid, &m_cbTabela);
    setTabOrder(&m_cbTabela, fechar);
}

CTabelasAux::~CTabelasAux() = default;

bool CTabelasAux::OnInitDialog()
{
    m_Grid.SetListMode(true);
    m_Grid.AutoSize();
    // Adding the first entry to an empty combo box selects it and emits currentIndexChanged. If
    // OnInitDialog runs again the connection below already exists, and that signal would open a
    // table while the list is half filled.
    const QSignalBlocker block(&m_cbTabela);
    m_cbTabela.clear();
    for (const Table& t : tables())
        m_cbTabela.addItem(QString::fromUtf8(t.title));
    m_cbTabela.setCurrentIndex(0);
    // Called directly because the signals are still blocked and setCurrentIndex(0) notifies
    // nobody; it opens TabAux_Absorcao_Mercado, the first in the list.
    AbrirTabela();
    // UniqueConnection keeps a repeated OnInitDialog from connecting twice, which would read the
    // table twice per choice. Picking the table already shown does not change the index, so it is
    // not read again.
    connect(&m_cbTabela, &QComboBox::currentIndexChanged, this, &CTabelasAux::AbrirTabela, Qt::UniqueConnection);
    m_cbTabela.setFocus(Qt::OtherFocusReason);
    return false;
}

void CTabelasAux::AbrirTabela()
{
    const int n = m_cbTabela.currentIndex();
    if (n < 0 || n >= int(tables().size()))
        return;
    const Table& t = tables()[std::size_t(n)];
    // Descriptors already there keep their values; the table's columns set what they give.
    m_Grid.m_arrFields.resize(std::size_t(t.columnCount));
    // Going from three columns to two drops the third descriptor, and the next table with three
    // gets a new one there. The first two are reused, so whatever this loop does not assign
    // carries over from the table before.
    for (int c = 0; c < t.columnCount; ++c) {
        CGridField& f = m_Grid.m_arrFields[std::size_t(c)];
        f.m_strName = QString::fromUtf8(t.columns[c].name);
        f.m_strCaption = QString::fromUtf8(t.columns[c].caption);
        f.m_bFind = true;
        f.m_nWidth = t.columns[c].width;
        // Written for both kinds, since a reused descriptor may have held the other: column 1 is
        // text in TabAux_Empresas and the number Id in TabAux_Estado_Conservacao, the next in the
        // list.
        f.m_nType = isNumericColumn(f.m_strName) ? 2 : 0;
        // After TabAux_ATTE_Produto, whose Id has format 2, choosing TabAux_Condominio (K) leaves
        // column 0 at 2; after TabAux_Evento it would stay at 0. The first table opened has K too,
        // and keeps the format the descriptor already had.
        if (t.columns[c].format != K)
            f.m_nFormat = t.columns[c].format;
    }
    // Comes last, once the descriptors fit the new table; it takes the table's database name, not
    // the title in the chooser.
    m_Grid.OpenQuery(m_pConnection, QStringLiteral("*"), QString::fromUtf8(t.table), QString(), QString());
}
