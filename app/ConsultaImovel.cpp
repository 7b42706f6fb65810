/*
 * Builds the parts of the SQL query that lists the properties of one type, chosen by a number from
 * 1 to 10. Two constant tables hold the data: one describes the types, the other the joins to the
 * lookup tables. The select list and the join are built separately from the same number and must
 * agree, since each table named in the first has to be joined by the second. A number outside the
 * range gives an empty text or list. Writing parameter values into a query's text is independent
 * of the types.
 */
#include "ConsultaImovel.h"

#include "platform/database/Connection.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <vector>

namespace {

// One property type. Its position in the table is its number less one. Table and column names are
// plain ASCII, while the message has accents and is read as UTF-8.
struct Tipo {
    const char* tabela;
    const char* mensagem;
    std::vector<const char*> colunas; // the type's own columns
};

const std::array<Tipo, 10>& tipos()
{
    // The order of the rows gives the type numbers, so a row cannot be moved or inserted without
    // changing them. The column names go into the SQL exactly as spelt here, odd spellings
    // included; correcting one would name a different column. The table is built on the first call
    // and stays until the program ends, so pointers into it remain valid.
    static const std::array<Tipo, 10> table = {{
        {"TAB_Apartamentos", "Não foi possível acessar a tabela de Apartamentos!",
         {"Area_Privativa_Coberta_Un", "Area_Privativa_Descoberta_Un", "Cobertura_Un", "Qtd_Quartos_Un"}},
        {"TAB_Casas", "Não foi possível acessar a tabela de Casas!",
         {"Area_Total_Un", "Area_Padrao_Diferente_Un", "Area_Terreno_Un", "Qtd_Quartos_Un"}},
        {"TAB_Terrenos", "Não foi possível acessar a tabela de Terrenos!",
         {"Area_Total", "Frente_Principal", "Numero_Frentes", "Coeficiente_Aproveitamento"}},
        {"TAB_Lojas", "Não foi possível acessar a tabela de Lojas!",
         {"Area_Total_Un", "Area_Terreo_Un", "Area_Sobrelojas_Un", "Pe_Direito_Medio_Un", "Vaga_Livre_Un",
          "Vaga_Presa_Un"}},
        {"TAB_Escritorios", "Não foi possível acessar a tabela de Escritorios!",
         {"Area_Escritorio_Un", "Area_Varandas_Un", "Area_Garagens_Un", "Qtd_Salas_Un", "Qtd_Sanitarios_Un",
          "Qtd_Copas_Un", "Qtd_Varandas_Un", "Vaga_Livre_Un", "Vaga_Presa_Un", "Vaga_Descoberta_Un",
          "Vaga_Disponivel_Un"}},
        {"TAB_Glebas", "Não foi possível acessar a tabela de Glebas!",
         {"Area_Un", "Frente_Un", "Numero_Frentes_Un", "Area_Construida_Un", "Custo_Edificacao", "Custo_Demolicao",
          "Indice_Aproveitamento_Un", "Indice_Construtivo_Un", "Esquina_Un", "Vista_Panoramica", "Projeto_Aprovado",
          "Condominio_Privado", "Tipo_Via", "Superficie"}},
        {"TAB_Imoveis_Rurais", "Não foi possível acessar a tabela de Imóveis Rurais!",
         {"Area_Total_Terreno_Un", "Area_Construcao_Principal_Un", "Area_Irrigacao_Un",
          "Area_APP_Presevacao_Permantente_Un", "Area_Reserva_Legal_Un", "Area_Producao_Vegetal_Un",
          "Area_Pastagens_Naturais_Un", "Area_Pastagens_Formadas_Un", "Area_Floresta_Nativa_Un",
          "Area_Reflorestamento_Un", "Area_Eucaliptos_Un", "Area_Demais_Un", "Destinacao_Terra",
          "Disponibilidade_Agua", "Solo_Fertilidade", "Solo_Profundidade", "Solo_Permeabilidade", "Solo_Inundacao",
          "Solo_ErosaoLaminar"}},
        {"TAB_Garagens", "Não foi possível acessar a tabela de Garagens!",
         {"Area_Privativa_Garagem", "Nivel_Piso_Un", "Idade_Estimada_Prd", "Tipo_Vaga", "Acesso_Complicado_Vaga",
          "Insercao", "Manobras", "Uso_Manobrista", "Servico_Vigias", "Cameras_Seguranca", "Portao_Eletronico",
          "Tipo_Pavimento"}},
        {"TAB_Armazens", "Não foi possível acessar a tabela de Armazens!",
         {"Num_Pavimentos_Prd", "Qtd_Elevadores_Prd", "Idade_Estimada_Prd", "Area_Lote_Un", "Area_Escritorio_Un",
          "Area_Vestiario_Un", "Area_Total_Coberta_Un", "Area_Armazenagem_Un", "Area_WCs_Un", "Area_Total_Terreo_Un",
          "Area_Estacionamento_Un"}},
        {"TAB_Sitios_Historicos", "Não foi possível acessar a tabela de Sitios_Historicos!",
         {"Area_ConsPrinc_Un", "Area_Terreno_Un", "Area_Anexos_Un", "Qtd_Salas_Un", "Qtd_Dormitorios_Un",
          "Qtd_Suites_Un", "Qtd_Sanitarios_Un", "Qtd_Pavimentos_Un", "Padrao_Acabamento_Un", "Estado_Conservacao_Un",
          "InteresseHist_Un"}},
    }};
    return table;
}

// Type 1 is at index 0 and type 10 at index 9. Any other number gives null, which the callers test
// before use.
const Tipo* tipo(int tpImovel)
{
    return tpImovel >= 1 && tpImovel <= 10 ? &tipos()[std::size_t(tpImovel - 1)] : nullptr;
}

// One step of the nested join: the table to add, the kind of join and its condition.
struct Juncao {
    const char* tabela;
    const char* tipo;
    const char* condicao; // %T stands for the type's table
};

const Juncao& juncao(const char* tabela)
{
    // From puts the new table on the left and everything joined so far on the right. RIGHT
    // therefore keeps a property whose neighbourhood is not recorded, with nulls in those columns,
    // whereas INNER drops a property that has no address row. Conditions without %T refer to
    // TabAux_Endereco or TabAux_Evento, so those must be joined earlier.
    static const Juncao table[] = {
        {"TabAux_Endereco", "INNER", "TabAux_Endereco.Id = %T.Id_Endereco"},
        {"TabAux_Vistoria", "INNER", "TabAux_Vistoria.Id = %T.Id_Vistoria"},
        {"TabAux_Evento", "INNER", "TabAux_Evento.Id = %T.Id_Evento"},
        {"TabAux_Condominio", "INNER", "TabAux_Condominio.Id = %T.Id_Condominio"},
        {"TabAux_Laudo_Avaliacao", "INNER", "TabAux_Laudo_Avaliacao.Id = %T.Id_Laudo"},
        {"TabAux_Bairros", "RIGHT", "TabAux_Bairros.Id = TabAux_Endereco.Bairro"},
        {"TabAux_UF", "RIGHT", "TabAux_UF.Id = TabAux_Endereco.UF"},
        {"TabAux_Municipios", "RIGHT", "TabAux_Municipios.Id = TabAux_Endereco.Municipio"},
        {"TabAux_Tipo_Logradouro", "RIGHT", "TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo"},
        {"TabAux_Tratamento_Logradouro", "RIGHT",
         "TabAux_Tratamento_Logradouro.Id = TabAux_Endereco.Logradouro_Tratamento"},
        {"TabAux_Logradouro", "RIGHT", "TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome"},
        {"TabAux_Origem_Informacao", "RIGHT", "TabAux_Origem_Informacao.Id = TabAux_Evento.Origem_Informacao"},
    };
    // The name must be in the table, because reaching the end is undefined behaviour. A step added
    // to passos needs its row here as well.
    for (const Juncao& j : table)
        if (qstrcmp(j.tabela, tabela) == 0)
            return j;
    Q_UNREACHABLE();
}

// The steps of the nested join, innermost first.
std::vector<const char*> passos(int tpImovel)
{
    // The order differs between types, but one rule holds in all of them: TabAux_Endereco comes
    // before the tables of its parts, and TabAux_Evento before TabAux_Origem_Informacao.
    switch (tpImovel) {
    case 1:
        return {"TabAux_Endereco", "TabAux_Vistoria", "TabAux_Evento", "TabAux_Bairros", "TabAux_UF",
                "TabAux_Municipios", "TabAux_Tipo_Logradouro", "TabAux_Tratamento_Logradouro", "TabAux_Logradouro",
                "TabAux_Condominio", "TabAux_Origem_Informacao"};
    case 2:
        return {"TabAux_Endereco", "TabAux_Vistoria", "TabAux_Evento", "TabAux_Origem_Informacao", "TabAux_Bairros",
                "TabAux_UF", "TabAux_Municipios", "TabAux_Tipo_Logradouro", "TabAux_Tratamento_Logradouro",
                "TabAux_Logradouro", "TabAux_Condominio"};
    default: {
        std::vector<const char*> steps = {"TabAux_Condominio", "TabAux_Vistoria", "TabAux_Endereco", "TabAux_Bairros",
                                          "TabAux_UF", "TabAux_Municipios", "TabAux_Tipo_Logradouro",
                                          "TabAux_Tratamento_Logradouro", "TabAux_Logradouro", "TabAux_Evento",
                                          "TabAux_Origem_Informacao"};
        // ItensSelect uses the same limit of 4 to list the appraisal value, so the two tests must
        // change together; type 3 has neither.
        if (tpImovel >= 4)
            steps.push_back("TabAux_Laudo_Avaliacao");
        return steps;
    }
    }
}

// Writes a value as a literal for the text of a query. Dates go between # signs with the month
// first: 3 February 2024 at 14:30 becomes #2/3/2024 14:30:00#, and at midnight only #2/3/2024#.
// Types without a case of their own, such as integers, are written unquoted.
QString literal(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("Null");
    switch (value.typeId()) {
    case QMetaType::QString:
        return sql::quoteText(value.toString());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = QStringLiteral("#%1/%2/%3").arg(dt.date().month()).arg(dt.date().day()).arg(dt.date().year());
        if (dt.time() != QTime(0, 0))
            text += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return text + u'#';
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // The C locale gives a decimal point whatever the user's settings; a decimal comma would
        // split the number in two within SQL.
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace

QString CConsultaImovel::Tabela(int tpImovel)
{
    const Tipo* t = tipo(tpImovel);
    return t ? QString::fromLatin1(t->tabela) : QString();
}

QString CConsultaImovel::Chave(int tpImovel)
{
    const QString tabela = Tabela(tpImovel);
    // The test for an empty name keeps an invalid number from giving a bare ".Id". Type 2 gives
    // TAB_Casas.Id.
    return tabela.isEmpty() ? QString() : tabela + QStringLiteral(".Id");
}

// Lists the columns in a fixed order, with the key first and the five links last. What lies
// between varies by type, so a column's position holds only for one type: TabAux_UF.UF is at index
// 3 for type 1 and at index 1 for the others.
QStringList CConsultaImovel::ItensSelect(int tpImovel)
{
    const Tipo* t = tipo(tpImovel);
    if (!t)
        return {};
    const QString T = QString::fromLatin1(t->tabela);
    QStringList itens{T + QStringLiteral(".Id")};
    // Degrees, minutes and seconds become decimal degrees: 23, 30 and 36 give 23 + 0.5 + 0.01 =
    // 23.51.
    if (tpImovel == 1) {
        itens << QStringLiteral("[TabAux_Endereco]![LatitudeG]+[TabAux_Endereco]![LatitudeM]/60+"
                                "[TabAux_Endereco]![LatitudeS]/3600 AS y")
              << QStringLiteral("[TabAux_Endereco]![LongitudeG]+[TabAux_Endereco]![LongitudeM]/60+"
                                "[TabAux_Endereco]![LongitudeS]/3600 AS x");
    }
    itens << QStringLiteral("TabAux_UF.UF") << QStringLiteral("TabAux_Municipios.Municipio")
          << QStringLiteral("TabAux_Bairros.Bairro") << QStringLiteral("TabAux_Tipo_Logradouro.[Tipo de Logradouro]")
          << QStringLiteral("TabAux_Tratamento_Logradouro.Tratamento") << QStringLiteral("TabAux_Logradouro.Logradouro")
          << QStringLiteral("TabAux_Endereco.Numero") << QStringLiteral("TabAux_Evento.Data_Evento")
          << QStringLiteral("TabAux_Vistoria.Data_Inclusao")
          << QStringLiteral("TabAux_Origem_Informacao.[Origem Informação]")
          << QStringLiteral("TabAux_Evento.Preco_total");
    if (tpImovel >= 4)
        itens << QStringLiteral("TabAux_Laudo_Avaliacao.Valor_Avaliacao");
    QStringList proprias;
    for (const char* coluna : t->colunas)
        proprias << T + u'.' + QString::fromLatin1(coluna);
    const QString condominio = QStringLiteral("TabAux_Condominio.Localizacao_Cond");
    // Types 1 and 2 have their own columns before the condominium's location, the others after it.
    if (tpImovel <= 2)
        itens << proprias << condominio;
    else
        itens << condominio << proprias;
    // These are columns of the type's own table, so Id_Laudo can be listed for types 1 to 3
    // although their join leaves out TabAux_Laudo_Avaliacao.
    for (const char* link : {"Id_Endereco", "Id_Evento", "Id_Condominio", "Id_Vistoria", "Id_Laudo"})
        itens << T + u'.' + QString::fromLatin1(link);
    return itens;
}

QString CConsultaImovel::Select(int tpImovel)
{
    return ItensSelect(tpImovel).join(QStringLiteral(", "));
}

// Wraps the join one table at a time from the inside out. Type 2 starts as "TabAux_Endereco INNER
// JOIN TAB_Casas ON ..." and the next step makes it "TabAux_Vistoria INNER JOIN (that) ON ...".
QString CConsultaImovel::From(int tpImovel)
{
    const Tipo* t = tipo(tpImovel);
    if (!t)
        return {};
    const QString T = QString::fromLatin1(t->tabela);
    QString from;
    for (const char* tabela : passos(tpImovel)) {
        const Juncao& j = juncao(tabela);
        const QString condicao = QString::fromLatin1(j.condicao).replace(QStringLiteral("%T"), T);
        const QString junta = QString::fromLatin1(j.tipo) + QStringLiteral(" JOIN ");
        // Only the innermost step names the type's table; each later one takes the text built so
        // far as its right side.
        if (from.isEmpty())
            from = QString::fromLatin1(j.tabela) + u' ' + junta + T + QStringLiteral(" ON ") + condicao;
        else
            from = QString::fromLatin1(j.tabela) + u' ' + junta + u'(' + from + QStringLiteral(") ON ") + condicao;
    }
    return tpImovel >= 4 ? u'(' + from + u')' : from;
}

QString CConsultaImovel::MensagemFalha(int tpImovel)
{
    const Tipo* t = tipo(tpImovel);
    return t ? QString::fromUtf8(t->mensagem) : QString();
}

// Replaces the question marks, from left to right, with the values as literals. "UF = ?" with 5
// gives "UF = 5". Question marks beyond the last value stay as they are, and surplus values are
// ignored. Inserted text is not scanned again, so a question mark inside a value is left alone.
QString CConsultaImovel::ComValores(const QString& sqlText, const QVariantList& params)
{
    QString out;
    out.reserve(sqlText.size() + 16 * params.size());
    int next = 0;
    QChar inside; // the closing character of a quoted text or bracketed name being read
    for (qsizetype i = 0; i < sqlText.size(); ++i) {
        const QChar c = sqlText.at(i);
        // Inside quotes or brackets everything is copied unchanged, question marks included. A
        // doubled quote closes the text and the next character opens it again, so 'a''b?' is still
        // read as quoted to its end.
        if (!inside.isNull()) {
            out += c;
            if (c == inside)
                inside = QChar();
            continue;
        }
        // The opening character is only noted here and is copied by the last statement of the
        // loop.
        if (c == u'\'')
            inside = u'\'';
        else if (c == u'[')
            inside = u']';
        else if (c == u'"')
            inside = u'"';
        if (c == u'?' && next < params.size()) {
            out += literal(params.at(next++));
            continue;
        }
        out += c;
    }
    return out;
}
