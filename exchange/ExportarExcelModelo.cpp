/*
 * Fills a spreadsheet template with database records, using one column list per property type as
 * the single source for the SELECT, the headings and the column positions. Exportar builds the
 * query, opens the connection and then the workbook, and reads the Ids in blocks; each value's
 * declared database type decides how its cell is written. Three cell styles are shared by all
 * rows, with the plain one in force between cells. The file is written when the workbook is closed
 * at the very end, so an error or a stop leaves through an exception before that. The handlers
 * turn the exception into the error texts and a false result.
 */
#include "ExportarExcelModelo.h"

#include "Tabelas.h"

#include "framework/ProgramFolder.h"
#include "framework/ProgressDialog.h"
#include "platform/database/Connection.h"
#include "platform/database/Types.h"
#include "platform/database/WriteRefusal.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// Items of each type's query: "Table.Field", or "x"/"y" for the decimal coordinates.
const QStringList& itens(int tp)
{
    // The position in a list is the sheet's column: here TabAux_UF.UF is fourth and goes to column
    // 4, Data_Evento to column 13. Adding, removing or moving an item shifts the columns after it,
    // so the template must change with it.
    static const QStringList apartamentos = {
        "P.Id", "x", "y", "TabAux_UF.UF", "TabAux_Municipios.Municipio", "TabAux_Bairros.Bairro",
        "TabAux_Tipo_Logradouro.Tipo de Logradouro", "TabAux_Tratamento_Logradouro.Tratamento",
        "TabAux_Logradouro.Logradouro", "TabAux_Endereco.Numero", "TabAux_Endereco.Numero_Unidade",
        "TabAux_Condominio.Localizacao_Cond", "TabAux_Evento.Data_Evento", "TabAux_Evento.Origem_Informacao",
        "P.Area_Privativa_Coberta_Un", "P.Area_Privativa_Descoberta_Un", "P.Cobertura_Un", "P.Qtd_Elevadores_Prd",
        "P.Andar_Un", "P.Padrao_Acabamento_Prd", "P.Estado_Conservacao_Prd", "P.Idade_Estimada_Prd",
        "P.Qtd_Quartos_Un", "P.Qtd_Banheiros_Privativos_Un", "P.Qtd_Lavabos_Un", "P.Qtd_QuartosEmpregada_Un",
        "P.Qtd_WCServico_Un", "P.Qtd_Vagas_Cobertas_Livres_Un", "P.Qtd_Vagas_Cobertas_Presas_Un",
        "P.Qtd_Vagas_Descobertas_Livres_Un", "P.Qtd_Vagas_Descobertas_Presas_Un", "P.Eq_Pilotis_Prd",
        "P.Eq_Central_Gas_Prd", "P.Eq_Churrasqueira_Un", "P.Eq_Lareira_Un", "P.Eq_Piscina_Un",
        "P.Eq_Hidromassagem_Un", "P.Eq_Armarios_Embutidos_Un", "P.Eq_Ar_Condicionado_Un",
        "TabAux_Condominio.Eq_Pavimentacao_Cond", "TabAux_Condominio.Eq_Rede_Agua_Cond",
        "TabAux_Condominio.Eq_Rede_Esgosto_Cond", "TabAux_Condominio.Eq_Portaria_Guarita_Cond",
        "TabAux_Condominio.Eq_Seguranca_Cond", "TabAux_Condominio.Eq_Salao_Festas_Cond",
        "TabAux_Condominio.Eq_Play_Ground_Cond", "TabAux_Condominio.Eq_Sauna_Cond",
        "TabAux_Condominio.Eq_Quadra_Esportiva_Cond", "TabAux_Condominio.Eq_Quadra_Tenis_Cond",
        "TabAux_Condominio.Eq_Mini_Quadra_Cond", "TabAux_Condominio.Eq_Piscina_Cond",
        "TabAux_Condominio.Eq_Churrasqueira_Cond", "TabAux_Condominio.Eq_Aquecimento_Solar_Cond",
        "TabAux_Condominio.Eq_Gerador_Cond", "TabAux_Condominio.Eq_Futebol_Golf_Cond",
        "TabAux_Condominio.Eq_Poco_Artesiano_Cond", "TabAux_Evento.Preco_total"};
    static const QStringList casas = {
        "P.Id", "x", "y", "TabAux_UF.UF", "TabAux_Municipios.Municipio", "TabAux_Bairros.Bairro",
        "TabAux_Tipo_Logradouro.Tipo de Logradouro", "TabAux_Tratamento_Logradouro.Tratamento",
        "TabAux_Logradouro.Logradouro", "TabAux_Endereco.Numero", "TabAux_Endereco.Quadra", "TabAux_Endereco.Lote",
        "TabAux_Endereco.Conjunto", "TabAux_Endereco.Complemento", "TabAux_Endereco.Nome_Condominio",
        "TabAux_Condominio.Localizacao_Cond", "TabAux_Evento.Data_Evento", "TabAux_Evento.Origem_Informacao",
        "TabAux_Evento.Tipo_Negocio", "P.Area_Total_Un", "P.Area_Padrao_Diferente_Un", "P.Area_Terreno_Un",
        "P.Num_Pavimentos_Un", "P.Padrao_Acabamento_Un", "P.Estado_Conservacao_Un", "P.Idade_Estimada_Un",
        "P.Qtd_Quartos_Un", "P.Qtd_Banheiros_Privativos_Un", "P.Qtd_Banheiros_Sociais_Un", "P.Qtd_Lavabos_Un",
        "P.Qtd_WCServico_Un", "P.Qtd_Quartos_Empregada_Un", "P.Eq_Churrasqueira_Un", "P.Eq_Lareira_Un",
        "P.Eq_Piscina_Un", "P.Eq_Armarios_Un", "P.Eq_Quadra_Un", "P.Eq_Sauna_Un", "P.Eq_Hidromassagem_Un",
        "P.Eq_Aquecimento_Solar_Un", "P.Eq_Ar_Condicionado_Un", "TabAux_Evento.Preco_total"};
    static const QStringList lotes = {
        "P.Id", "x", "y", "TabAux_UF.UF", "TabAux_Municipios.Municipio", "TabAux_Bairros.Bairro",
        "TabAux_Tipo_Logradouro.Tipo de Logradouro", "TabAux_Tratamento_Logradouro.Tratamento",
        "TabAux_Logradouro.Logradouro", "TabAux_Endereco.Numero", "TabAux_Endereco.Quadra", "TabAux_Endereco.Lote",
        "TabAux_Condominio.Localizacao_Cond", "TabAux_Evento.Data_Evento", "TabAux_Evento.Origem_Informacao",
        "TabAux_Evento.Tipo_Negocio", "P.Area_Total", "P.Frente_Principal", "P.Numero_Frentes",
        "P.Coeficiente_Aproveitamento", "P.Taxa_Ocupacao", "P.Comercial", "P.Area_Uso_Restrito",
        "TabAux_Evento.Preco_total"};
    // Shops put the condominium and event before the address, and have a state but no district, so
    // they share neither the order of the three lists above nor that of the common head below.
    static const QStringList lojas = {
        "P.Id", "x", "y", "TabAux_Condominio.Localizacao_Cond", "TabAux_Evento.Data_Evento", "TabAux_UF.UF",
        "TabAux_Municipios.Municipio", "TabAux_Tipo_Logradouro.Tipo de Logradouro",
        "TabAux_Tratamento_Logradouro.Tratamento", "TabAux_Logradouro.Logradouro", "TabAux_Endereco.Numero",
        "TabAux_Endereco.Bloco", "TabAux_Endereco.Complemento", "P.Acesso_Loja_Un", "P.Vaga_Livre_Un",
        "P.Vaga_Presa_Un", "P.Vaga_Descoberta_Un", "P.Vaga_Frontal_Un", "P.Tipo_Imovel_Un", "P.Testada_Principal_Un",
        "P.Esquina_Un", "P.Pe_Direito_Duplo_Un", "P.Area_Total_Un", "P.Area_Terreo_Un", "P.Area_Sobrelojas_Un",
        "P.Area_Descoberta_Un", "P.Padrao_Acabamento_Un", "P.Estado_Conservacao_Un", "P.Idade_Estimada_Prd",
        "TabAux_Evento.Preco_total"};
    // The first 13 columns of types 5 to 10, so each of those types starts its own fields at
    // column 14. It has no state column, and Consulta relies on that when it chooses its joins. It
    // must be declared before the lists that are built from it.
    static const QStringList comum = {
        "P.Id", "x", "y", "TabAux_Condominio.Localizacao_Cond", "TabAux_Evento.Data_Evento",
        "TabAux_Municipios.Municipio", "TabAux_Bairros.Bairro", "TabAux_Tratamento_Logradouro.Tratamento",
        "TabAux_Tipo_Logradouro.Tipo de Logradouro", "TabAux_Logradouro.Logradouro", "TabAux_Endereco.Numero",
        "TabAux_Endereco.Bloco", "TabAux_Endereco.Complemento"};
    static const QStringList escritorios = comum + QStringList{
        "P.Area_Escritorio_Un", "P.Area_Varandas_Un", "P.Area_Garagens_Un", "P.Qtd_Sanitarios_Un", "P.Vaga_Livre_Un",
        "P.Vaga_Presa_Un", "P.Vaga_Descoberta_Un", "P.Vaga_Disponivel_Un", "P.Padrao_Acabamento_Un",
        "P.Estado_Conservacao_Un", "P.Idade_Estimada_Prd", "TabAux_Evento.Preco_total"};
    static const QStringList glebas = comum + QStringList{
        "P.Area_Un", "P.Frente_Un", "P.Numero_Frentes_Un", "P.Topografia_Un", "P.Tipo_Via", "P.Area_Construida_Un",
        "P.Indice_Aproveitamento_Un", "P.Indice_Construtivo_Un", "P.Esquina_Un", "P.Infra_Pavimentacao",
        "P.Infra_Esgoto", "P.Infra_Energia", "P.Infra_Agua", "TabAux_Evento.Preco_total"};
    static const QStringList rurais = comum + QStringList{
        "P.Area_Total_Terreno_Un", "P.Area_Construcao_Principal_Un", "P.Area_Irrigacao_Un",
        "P.Area_APP_Presevacao_Permantente_Un", "P.Area_Reserva_Legal_Un", "P.Area_Producao_Vegetal_Un",
        "P.Area_Pastagens_Naturais_Un", "P.Area_Floresta_Nativa_Un", "P.Area_Reflorestamento_Un", "P.Tipo_Lavoura",
        "P.Tipo_Pastagem", "P.Eq_Agua_Canalizada_Un", "TabAux_Evento.Preco_total"};
    static const QStringList garagens = comum + QStringList{
        "P.Tipo_Vaga", "P.Area_Privativa_Garagem", "P.Idade_Estimada_Prd", "P.Eq_Elevador_Estacionamento",
        "P.Eq_Elevador_Carros", "P.Insercao", "P.Manobras", "P.Uso_Manobrista", "P.Servico_Vigias",
        "P.Cameras_Seguranca", "P.Portao_Eletronico", "TabAux_Evento.Preco_total"};
    static const QStringList armazens = comum + QStringList{
        "P.Area_Lote_Un", "P.Area_Escritorio_Un", "P.Area_Vestiario_Un", "P.Area_Total_Coberta_Un",
        "P.Area_Armazenagem_Un", "P.Area_WCs_Un", "P.Area_Estacionamento_Un", "P.Tipo_Via", "P.Idade_Estimada_Prd",
        "P.Padrao_Acabamento_Prd", "P.Estado_Conservacao_Prd", "P.Tipo_Piso", "P.PeDireito_Un",
        "TabAux_Evento.Preco_total"};
    static const QStringList sitios = comum + QStringList{
        "P.Area_Terreno_Un", "P.Area_ConsPrinc_Un", "P.AreaDesc_ConsPrinc_Un", "P.Quant_Vagas_Fachadas_Un",
        "P.Quant_Vagas_Cobertas_Un", "P.Quant_Vagas_Descobertas_Un", "P.InteresseHist_Un", "P.Valor_Historico_Un",
        "P.Qtd_Dormitorios_Un", "P.Qtd_Suites_Un", "P.Qtd_Sanitarios_Un", "P.Qtd_WC_Empregada_Un",
        "P.Qtd_Dormitorios_Emp_Un", "P.Padrao_Acabamento_Un", "P.Estado_Conservacao_Un", "P.Idade_Estimada_Un",
        "TabAux_Evento.Preco_total"};
    // An unknown type gets an empty list, so callers can loop over the result without a check.
    static const QStringList none;
    // These numbers must agree with the order of the names in NomeTemplate and with
    // exchange::PropertyTable; otherwise one type's columns would go into another type's template.
    switch (tp) {
    case 1: return apartamentos;
    case 2: return casas;
    case 3: return lotes;
    case 4: return lojas;
    case 5: return escritorios;
    case 6: return glebas;
    case 7: return rurais;
    case 8: return garagens;
    case 9: return armazens;
    case 10: return sitios;
    default: return none;
    }
}

// Builds the SQL that turns degrees, minutes and seconds into decimal degrees: 23, 30 and 36 give
// 23 + 0.5 + 0.01 = 23.51. The divisors are written as 60.0 and 3600.0 so that whole-number
// columns are not divided as integers. A NULL in any of the three parts makes the sum NULL, and
// the cell is then left alone.
QString coordenada(const char* axis)
{
    return QStringLiteral("TabAux_Endereco.\"%1G\" + TabAux_Endereco.\"%1M\" / 60.0 + TabAux_Endereco.\"%1S\" / 3600.0")
        .arg(QLatin1String(axis));
}

QString sqlItem(const QString& item)
{
    if (item == u"x")
        return coordenada("Latitude") + QStringLiteral(" AS x");
    if (item == u"y")
        return coordenada("Longitude") + QStringLiteral(" AS y");
    // The column name is quoted because some hold blanks: "TabAux_Tipo_Logradouro.Tipo de
    // Logradouro" becomes TabAux_Tipo_Logradouro."Tipo de Logradouro". The table part stays bare,
    // so it must be a plain identifier or the alias P.
    const int dot = item.indexOf(u'.');
    return item.left(dot) + QStringLiteral(".\"") + item.mid(dot + 1) + u'"';
}

// Thrown to leave the nested loops of Exportar at once when the user stops. It has its own type so
// that a stop can be told from a failure.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

// How a value is put into its cell: the kind chooses the Put call and, for money and dates, the
// style applied around it.
enum class Valor { Int, Real, Currency, Date, Bool, Text };

// Sorts a declared column type into a kind, ignoring case: "Integer" and "SMALLINT" both contain
// INT, while "VARCHAR(50)" is text. The first test that matches wins.
Valor valorOf(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.startsWith(u"CURRENCY"))
        return Valor::Currency;
    if (t.startsWith(u"YESNO") || t.startsWith(u"BIT") || t.startsWith(u"BOOL"))
        return Valor::Bool;
    if (t.startsWith(u"DATE") || t.startsWith(u"TIMESTAMP"))
        return Valor::Date;
    if (t.contains(u"INT"))
        return Valor::Int;
    if (t.startsWith(u"VARCHAR") || t.contains(u"TEXT") || t.contains(u"CHAR"))
        return Valor::Text;
    // Whatever matched no test is written as a real number, an empty declaration included; a
    // computed column such as a coordinate has no declared type of its own to go by.
    return Valor::Real;
}

} // namespace

CExportarExcelModelo::CExportarExcelModelo(SpreadsheetEnginePtr engine) : m_engine(std::move(engine)) {}

QString CExportarExcelModelo::NomeTemplate(int tp)
{
    static const char* const names[] = {"Apartamentos", "Casas", "Lotes", "Lojas", "Escritorios",
                                        "Glebas", "Imoveis Rurais", "Garagens", "Armazens", "Sitios Historicos"};
    // The range test comes before the index, so 0 or 11 gives an empty name instead of reading
    // outside the array; 1 gives "Apartamentos Consulta.xlsx".
    return tp >= 1 && tp <= 10 ? QString::fromLatin1(names[tp - 1]) + QStringLiteral(" Consulta.xlsx") : QString();
}

QString CExportarExcelModelo::Template(int tp)
{
    const QString name = NomeTemplate(tp);
    // Without the test for an empty name, an unknown type would yield the path of the "form"
    // folder itself.
    return name.isEmpty() ? QString() : fw::ProgramPath(QStringLiteral("form/") + name);
}

// Takes the part after the dot, so "P.Id" gives "Id". For "x" and "y" there is no dot: indexOf
// returns -1, the cut starts at 0 and the whole item is kept.
QStringList CExportarExcelModelo::Titulos(int tp)
{
    QStringList out;
    for (const QString& item : itens(tp))
        out << item.mid(item.indexOf(u'.') + 1);
    return out;
}

QString CExportarExcelModelo::Consulta(int tp)
{
    const QString p = exchange::PropertyTable(tp);
    // The empty text is the signal for an unknown type; Exportar tests for it before it opens
    // anything.
    if (p.isEmpty())
        return {};
    QStringList cols;
    for (const QString& item : itens(tp))
        cols << sqlItem(item);
    // The linked rows are required; the address lookups may be missing.
    QString from = QStringLiteral(
                       " FROM \"%1\" AS P"
                       " INNER JOIN TabAux_Endereco ON TabAux_Endereco.Id = P.Id_Endereco"
                       " INNER JOIN TabAux_Evento ON TabAux_Evento.Id = P.Id_Evento"
                       " INNER JOIN TabAux_Condominio ON TabAux_Condominio.Id = P.Id_Condominio"
                       " LEFT JOIN TabAux_Bairros ON TabAux_Bairros.Id = TabAux_Endereco.Bairro"
                       " LEFT JOIN TabAux_Municipios ON TabAux_Municipios.Id = TabAux_Endereco.Municipio"
                       " LEFT JOIN TabAux_Tipo_Logradouro ON TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo"
                       " LEFT JOIN TabAux_Tratamento_Logradouro ON TabAux_Tratamento_Logradouro.Id = "
                       "TabAux_Endereco.Logradouro_Tratamento"
                       " LEFT JOIN TabAux_Logradouro ON TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome")
                       .arg(p);
    // The lists of types 1 to 4 name TabAux_UF, and the common head of the others does not. A
    // state column added to a later type needs this join too, or its query would name a table it
    // does not join.
    if (tp <= 4)
        from += QStringLiteral(" LEFT JOIN TabAux_UF ON TabAux_UF.Id = TabAux_Endereco.UF");
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + from;
}

bool CExportarExcelModelo::Exportar(const QString& target, int tp, const std::vector<int>& idsIn,
                                    const QString& connectionString, fw::ProgressReporter* progress)
{
    // The object can be used again, so the reasons of an earlier export must not survive into this
    // one.
    m_erro.clear();
    m_erroModelo.clear();
    m_motivo.clear();
    try {
        if (!m_engine)
            throw std::runtime_error("no spreadsheet engine");
        const QString consulta = Consulta(tp);
        if (consulta.isEmpty())
            throw std::runtime_error("no property type");
        sql::Connection conn;
        conn.Open(connectionString);

        SpreadsheetWorkbookPtr wb;
        try {
            wb = m_engine->Open(Template(tp).toStdString(), target.toStdString());
        } catch (const SpreadsheetError& e) {
            // Kept apart from m_erro so the caller can tell a failed opening from later errors.
            // The rethrow hands the same error to the outer handlers, which end the export.
            m_erroModelo = QString::fromUtf8(e.what());
            throw;
        }
        wb->SetOption(5);
        SpreadsheetWorksheetPtr sheet = wb->Worksheet(1);
        // The base look shared by the styles below; a null format leaves the number format unset.
        auto style = [&sheet](const char* format) {
            SpreadsheetStylePtr s = sheet->CreateStyle();
            auto f = s->Font();
            f->SetName("Calibri");
            f->SetSize(11);
            f->SetColor(0);
            f->SetFamily(2);
            s->SetPattern(PatternSolid, 0xFFFFFF);
            if (format)
                s->SetNumberFormat(format);
            return s;
        };
        SpreadsheetStylePtr plain = style(nullptr);
        SpreadsheetStylePtr date = style("dd/mm/yyyy");
        SpreadsheetStylePtr currency =
            style("_-\"R$\"\\ * #,##0.00_-;\\-\"R$\"\\ * #,##0.00_-;_-\"R$\"\\ * \"-\"??_-;_-@_-");
        // From here on the plain style is the current one. Code that applies another style must
        // put this one back after its cell, or the following cells would take the money or date
        // format.
        plain->Apply();

        std::vector<int> ids = idsIn;
        // Sorting before the split makes each block's Ids higher than those of the block before,
        // so ORDER BY inside each block orders the whole sheet. Removing repeats stops an Id from
        // being written twice when its copies fall in different blocks: 7, 3, 7 becomes 3, 7.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        if (progress)
            progress->setRange(0, int(ids.size()));
        // Limits the number of parameters in one statement: 1000 Ids are read as 400, 400 and 200.
        constexpr std::size_t kChunk = 400;
        // Runs on across the blocks and starts below the headings in row 1.
        int row = 2;
        int done = 0;
        for (std::size_t at = 0; at < ids.size(); at += kChunk) {
            const std::size_t n = std::min(kChunk, ids.size() - at);
            QStringList marks;
            QVariantList params;
            for (std::size_t k = 0; k < n; ++k) {
                marks << QStringLiteral("?");
                params << ids[at + k];
            }
            // Prepared anew for each block, since the last one may have fewer marks. The number of
            // marks must equal the number of values bound.
            sql::Statement st = conn.prepare(consulta + QStringLiteral(" WHERE P.Id IN (") + marks.join(u',')
                                                 + QStringLiteral(") ORDER BY P.Id"),
                                             false);
            st.bindAll(params);
            // The kinds come from the column declarations, not from the values, so they are worked
            // out once per block rather than for each row.
            std::vector<Valor> kinds;
            for (int c = 0; c < st.columnCount(); ++c)
                kinds.push_back(valorOf(st.columnDeclaredType(c)));
            while (st.step()) {
                // Checked before each record is written; the exception skips the closing of the
                // workbook, which is what would write the file.
                if (progress && progress->stopRequested())
                    throw Stopped();
                for (int c = 0; c < st.columnCount(); ++c) {
                    if (st.isNull(c))
                        continue; // the template's cell stays
                    // Result columns count from 0 and sheet columns from 1, so P.Id goes to column
                    // 1.
                    const int col = c + 1;
                    switch (kinds[std::size_t(c)]) {
                    case Valor::Int:
                        sheet->PutInteger(row, col, std::int32_t(st.columnInt(c)));
                        break;
                    case Valor::Real:
                        sheet->PutReal(row, col, st.columnDouble(c));
                        break;
                    case Valor::Currency:
                        currency->Apply();
                        sheet->PutReal(row, col, st.columnDouble(c));
                        plain->Apply();
                        break;
                    case Valor::Bool:
                        // Any nonzero value counts as yes: the -1 that the importer stores for a
                        // yes goes out as 1.
                        sheet->PutInteger(row, col, st.columnInt(c) != 0 ? 1 : 0);
                        break;
                    case Valor::Text:
                        sheet->PutText(row, col, st.columnText(c).toStdString());
                        break;
                    case Valor::Date: {
                        const QDateTime dt = sql::fromDbDateTime(st.columnText(c));
                        // A date that cannot be parsed leaves the template's cell as it is. The
                        // break comes before the date style is applied, so the plain style is
                        // still current.
                        if (!dt.isValid())
                            break;
                        date->Apply();
                        // The cell receives the time as well, although its format shows the day,
                        // month and year alone.
                        sheet->PutDateTime(row, col, dt.date().year(), dt.date().month(), dt.date().day(),
                                           dt.time().hour(), dt.time().minute(), dt.time().second());
                        plain->Apply();
                        break;
                    }
                    }
                }
                // Moves on per record found, not per Id asked for: an Id whose record is gone or
                // lacks a required linked row leaves no gap in the sheet, and the progress then
                // ends below its maximum.
                ++row;
                if (progress)
                    progress->setValue(++done);
            }
        }
        // Must stay the last step that can fail, since true means the file was written. With no
        // Ids the loop does not run, and the template's copy is closed without records.
        FecharGravando(*wb, m_motivo);
        return true;
    } catch (const Stopped&) {
        // This handler must stand before the one for std::exception, the base of Stopped, which
        // would otherwise report the stop as an ordinary error.
        m_erro = QStringLiteral("interrompida");
    } catch (const sql::Error& e) {
        // The database's own reason (a file another user left beside it, a disk fault), not the
        // generic "check the location" of an export that could not write its workbook.
        m_erro = e.description();
        if (m_motivo.isEmpty())
            m_motivo = sql::readFailureReason(e);
    } catch (const std::exception& e) {
        // m_motivo is left as it is here: when closing the workbook failed, FecharGravando has
        // already put the reason for the user in it.
        m_erro = QString::fromUtf8(e.what());
    }
    return false;
}

void FecharGravando(ISpreadsheetWorkbook& wb, QString& motivo)
{
    try {
        wb.Close();
    } catch (const SpreadsheetError& e) {
        // Only a file error gives a reason, and not one whose text is "cancelled", which tells of
        // a stop rather than a fault of the disk or file. The string_view makes this a comparison
        // of the characters instead of two pointers.
        if (e.status() == SpreadsheetStatus::FileError && std::string_view(e.what()) != "cancelled")
            motivo = QString::fromUtf8(e.what());
        // Passes on the original error, so the caller cannot take a failed close for a written
        // workbook.
        throw;
    }
}
