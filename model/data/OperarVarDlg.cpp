/*
 * Turns a line such as "Nome = x1 * 2" into a new numeric variable of the open model. OnInitDialog
 * lists the numeric variables with their aliases; OnOK splits the text at the first "=", has
 * muParser collect the names used, maps them to value ordinals and evaluates the expression row by
 * row into a local vector. AnexarVariavel then builds a larger model and data object beside the
 * old ones, copies the rows over and puts them in place of the old. The order matters: refusals
 * and questions come before AnexarVariavel, so a return ahead of that call leaves model and rows
 * as they were.
 */
#include "OperarVarDlg.h"

#include "NomesVariaveis.h"

#include "framework/DataExchange.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/VantroDoc.h"
#include "widgets/Icons.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/TextLimit.h"

#include <muParser.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace modeldata {

namespace {

// The classification that the names page shows as "Dependente"; it decides between a y and an x
// alias.
constexpr int kClassificacaoDependente = 7;

// A per-variable vector grown by one entry, the old entries kept.
void crescer(Eigen::VectorXi& v, int n, int valor)
{
    Eigen::VectorXi novo = Eigen::VectorXi::Zero(n + 1);
    // A vector shorter than n keeps zeros in the gap and a longer one is cut, so the new entry
    // lands at index n either way: {5, 6} with n = 3 and valor 1 becomes {5, 6, 0, 1}.
    const Eigen::Index k = std::min<Eigen::Index>(n, v.size());
    novo.head(k) = v.head(k);
    novo[n] = valor;
    v = novo;
}

}  // namespace

QString MensagemExpressao(int codigo, const QString& simbolo, int posicao)
{
    // Positions arrive 0-based and are shown 1-based. A negative one means the place is unknown,
    // and the phrase is left out of the message.
    const QString onde = posicao >= 0 ? QStringLiteral(" na posição %1").arg(posicao + 1) : QString();
    const QString nome = QStringLiteral("\"%1\"").arg(simbolo);
    QString motivo;
    switch (codigo) {
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" typed by the user inside the
    // token is not taken for a placeholder. Chained calls would replace it.
    case mu::ecUNEXPECTED_OPERATOR: motivo = QStringLiteral("operador %1 inesperado%2.").arg(nome, onde); break;
    case mu::ecUNASSIGNABLE_TOKEN: motivo = QStringLiteral("%1 não é variável, número nem função conhecida%2.").arg(nome, onde); break;
    case mu::ecUNEXPECTED_EOF: motivo = QStringLiteral("a expressão termina antes de estar completa."); break;
    case mu::ecUNEXPECTED_ARG_SEP: motivo = QStringLiteral("separador \";\" fora de uma função%1.").arg(onde); break;
    // Two operands side by side, as in "x1 x2", end here, hence the hint about a missing operator.
    case mu::ecUNEXPECTED_ARG:
    case mu::ecUNEXPECTED_VAL:
    case mu::ecUNEXPECTED_VAR: motivo = QStringLiteral("%1 inesperado%2; falta um operador antes dele?").arg(nome, onde); break;
    case mu::ecUNEXPECTED_PARENS: motivo = QStringLiteral("parêntese inesperado%1.").arg(onde); break;
    case mu::ecMISSING_PARENS: motivo = QStringLiteral("falta fechar um parêntese."); break;
    case mu::ecUNEXPECTED_FUN: motivo = QStringLiteral("função %1 inesperada%2.").arg(nome, onde); break;
    case mu::ecTOO_MANY_PARAMS: motivo = QStringLiteral("argumentos demais para a função %1%2.").arg(nome, onde); break;
    case mu::ecTOO_FEW_PARAMS: motivo = QStringLiteral("faltam argumentos para a função %1%2.").arg(nome, onde); break;
    case mu::ecUNEXPECTED_STR:
    case mu::ecSTRING_EXPECTED:
    case mu::ecVAL_EXPECTED:
    case mu::ecOPRT_TYPE_CONFLICT:
    case mu::ecSTR_RESULT:
    case mu::ecUNTERMINATED_STRING: motivo = QStringLiteral("textos entre aspas não são aceitos%1.").arg(onde); break;
    case mu::ecEMPTY_EXPRESSION: motivo = QStringLiteral("a expressão está vazia."); break;
    case mu::ecDOMAIN_ERROR:
    case mu::ecDIV_BY_ZERO: motivo = QStringLiteral("operação fora do domínio (divisão por zero, raiz ou logaritmo de número negativo)."); break;
    case mu::ecUNEXPECTED_CONDITIONAL: motivo = QStringLiteral("condição \"?\" inesperada%1.").arg(onde); break;
    case mu::ecMISSING_ELSE_CLAUSE: motivo = QStringLiteral("falta a parte \":\" da condição."); break;
    case mu::ecMISPLACED_COLON: motivo = QStringLiteral("\":\" fora de lugar%1.").arg(onde); break;
    case mu::ecIDENTIFIER_TOO_LONG: motivo = QStringLiteral("nome longo demais%1.").arg(onde); break;
    case mu::ecEXPRESSION_TOO_LONG: motivo = QStringLiteral("a expressão é longa demais."); break;
    case mu::ecINVALID_CHARACTERS_FOUND: motivo = QStringLiteral("a expressão contém caracteres inválidos."); break;
    default: motivo = QStringLiteral("a expressão não pôde ser interpretada%1.").arg(onde); break;
    }
    return QStringLiteral("Erro na expressão: ") + motivo;
}

std::vector<VariavelOperar> AliasesOperar(const CModelo& modelo)
{
    std::vector<VariavelOperar> lista;
    const CModeloVariaveis& v = modelo.Variaveis;
    // The x and y counters run separately and text variables (Tipo 2) use up no number: a plain, a
    // text, a dependent and another plain variable give x1, y1 and x2.
    int x = 1, y = 1;
    for (int i = 0; i < modelo.Resultados.Nv && i < v.Tipo.size() && i < int(v.Nome.size()); ++i) {
        if (v.Tipo[i] == 2)
            continue;
        const bool dependente = i < v.Classificacao.size() && v.Classificacao[i] == kClassificacaoDependente;
        const QString alias = dependente ? QStringLiteral("y%1").arg(y++) : QStringLiteral("x%1").arg(x++);
        // The ordinal stored here, not the variable's index, is what finds the value in a row's
        // Valores, where text variables have no place.
        lista.push_back({QString::fromStdWString(v.Nome[size_t(i)]), alias, modelo.VarToNumericIndex(i)});
    }
    return lista;
}

void AnexarVariavel(CModelo& modelo, CDadosModelo& dados, const std::wstring& nome, const std::wstring& descricao,
                    const std::vector<double>& valores)
{
    // Works on copies until the new model and rows are complete. The old rows are the source of
    // the copy, so they may be cleared only after both loops below, and the model is replaced
    // after that.
    const CModeloResultados& r = modelo.Resultados;
    const int nv = r.Nv;
    const int nvNum = r.NvNum;

    CModeloVariaveis v = modelo.Variaveis;
    // Brings both lists to exactly nv entries first, so the pushed name gets index nv, the same
    // index that `crescer` gives the new entry in the vectors.
    v.Nome.resize(size_t(nv));
    v.Descricao.resize(size_t(nv));
    v.Nome.push_back(nome);
    v.Descricao.push_back(descricao);
    // Type 1 makes the variable numeric. Together with the 0 in Habilitada below, it joins the
    // model without being enabled.
    crescer(v.Tipo, nv, 1);
    crescer(v.Crescimento, nv, 1);
    crescer(v.Classificacao, nv, 1);
    crescer(v.Continua, nv, 1);
    crescer(v.Decimais, nv, 2);
    crescer(v.Reserva, nv, -1);
    crescer(v.Habilitada, nv, 0);
    // No linked variable: 0 would link it to the first variable.
    crescer(v.VarVinculada, nv, -1);
    crescer(v.Unitario, nv, 0);
    crescer(v.LarguraColuna, nv, -1);
    crescer(v.TransformacaoRL, nv, 0);

    const int nd = int(dados.Linhas.size());
    const int ndProj = int(dados.LinhasProjecao.size());
    // What the user set up stays; only what was fitted goes.
    CModelo novo = modelo.ComVariaveis(v, nd, ndProj, r.VarDep, r.VarDep);

    // The temporary data object is laid out for the enlarged model, so its rows have room for one
    // more value. It points at the local `novo`, which must outlive its use here.
    CDadosModelo novos(dados.Engine);
    novos.Modelo = &novo;
    novos.Inicializar(&novo, true, true);
    // The new variable is the last numeric one, so every other keeps its numeric and text
    // ordinal.
    for (int i = 0; i < nd && i < int(novos.Linhas.size()); ++i) {
        // The bounds in the copies below are taken from both sides, so a row with fewer values
        // than the model has variables is copied as far as it goes and the rest keeps what
        // Inicializar left.
        const CLinhaDados& de = *dados.Linhas[size_t(i)];
        CLinhaDados& para = *novos.Linhas[size_t(i)];
        for (int k = 0; k < nvNum && k < de.Valores.size() && k < para.Valores.size(); ++k)
            para.Valores[k] = de.Valores[k];
        // Index nvNum is the first place after the old numeric values. A row for which no result
        // was passed gets 0.
        if (nvNum < para.Valores.size())
            para.Valores[nvNum] = i < int(valores.size()) ? valores[size_t(i)] : 0.0;
        for (size_t t = 0; t < de.Textos.size() && t < para.Textos.size(); ++t)
            para.Textos[t] = de.Textos[t];
        para.Excluida = de.Excluida;
        para.Reserva1 = de.Reserva1;
        para.Reserva2 = de.Reserva2;
        para.Tipo = de.Tipo;
    }
    for (int i = 0; i < ndProj && i < int(novos.LinhasProjecao.size()); ++i) {
        const CLinhaProjecao& de = *dados.LinhasProjecao[size_t(i)];
        CLinhaProjecao& para = *novos.LinhasProjecao[size_t(i)];
        // The variables' values, then the two further values one place on.
        for (int k = 0; k < de.Valores.size(); ++k) {
            // With nvNum = 3, values 0 to 2 keep their place, while 3 and 4 move to 4 and 5. That
            // frees place 3 for the new variable, which is set to 0 below.
            const int destino = k < nvNum ? k : k + 1;
            if (destino < para.Valores.size())
                para.Valores[destino] = de.Valores[k];
        }
        if (nvNum < para.Valores.size())
            para.Valores[nvNum] = 0.0;
        for (size_t t = 0; t < de.Textos.size() && t < para.Textos.size(); ++t)
            para.Textos[t] = de.Textos[t];
    }

    dados.LimparLinhas(true, true);
    modelo = CModelo(novo);
    // Resets the four calculation flags that OnOK tests before it asks whether results may be
    // discarded.
    modelo.Resultados.Calculado = 0;
    modelo.DEA.DEACalculado = 0;
    modelo.RNA.RNACalculada = 0;
    modelo.RNL.RNLCalculada = 0;
    // The DEA settings go by enabled variable, and the new one is not enabled: they stand.
    // The document's data object owns the rows from here on.
    dados.CopiarDados(novos);
    // Comes last so that the data object refers to the caller's model; the local `novo` that the
    // temporary one pointed at ends with this function.
    dados.Modelo = &modelo;
}

}  // namespace modeldata

using namespace modeldata;

namespace {

// The parser reads the text after "="; the user counts from the start of the whole text.
QString mensagemParser(const mu::Parser::exception_type& e, int inicio)
{
    // Adjusts what muParser reports before the text is chosen: the token is shortened or the
    // position moved back for the codes where the raw report would mislead.
    int pos = e.GetPos();
    QString simbolo = QString::fromStdString(e.GetToken());
    const int codigo = int(e.GetCode());
    if (codigo == mu::ecUNASSIGNABLE_TOKEN) {
        // The parser hands over the rest of the text from the unknown token on: name the token.
        simbolo = simbolo.trimmed().section(u' ', 0, 0);
    } else if ((codigo == mu::ecTOO_MANY_PARAMS || codigo == mu::ecTOO_FEW_PARAMS) && pos >= 0) {
        // The parser stops at the end of the call; the user looks for the function's name.
        const std::string& texto = e.GetExpr();
        // Looks backwards from the stopping point for the name with its parenthesis: in " 2 *
        // sin(x1; x2)" the position goes back to 5. When nothing matches, as with a space before
        // the parenthesis, the parser's own position stands.
        const std::string chamada = e.GetToken() + "(";
        const std::size_t fim = std::min<std::size_t>(std::size_t(pos), texto.size());
        if (const std::size_t achado = texto.rfind(chamada, fim); achado != std::string::npos)
            pos = int(achado);
    }
    // `inicio` is the index just after "=". In "A = x1 * z" it is 3, so parser position 6 becomes
    // 9 and the message says 10. An unknown position stays -1 and is not shifted.
    return MensagemExpressao(codigo, simbolo, pos >= 0 ? inicio + pos : -1);
}

}  // namespace

COperarVarDlg::COperarVarDlg(CVantroDoc* doc, QWidget* parent)
    : fw::Dialog(IDD, parent), m_pDocumento(doc), m_pParser(std::make_unique<mu::Parser>())
{
    setWindowTitle(QStringLiteral("Operar Variáveis"));
    setWindowIcon(kit::commandIcon(34042));
    auto* layout = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("&Informe abaixo a operação que deseja efetuar:"), this);
    auto* expressao = new QLineEdit(this);
    // The control id ties the edit to DoDataExchange and to the item lookup in OnInitDialog.
    setControlId(expressao, IDC_EXPRESSAO);
    kit::TellTextLimit(expressao); // its length is the data exchange's
    // The label's mnemonic moves the focus to its buddy, the edit.
    rotulo->setBuddy(expressao);
    layout->addWidget(rotulo);
    layout->addWidget(expressao);
    m_pGrade = new kit::PropertyGrid(this);
    setControlId(m_pGrade, IDC_GRADE);
    m_pGrade->setMinimumSize(360, 220);
    layout->addWidget(m_pGrade, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto* aplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    setControlId(aplicar, fw::IDOK);
    aplicar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    setControlId(cancelar, fw::IDCANCEL);
    botoes->addWidget(aplicar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    QWidget::setTabOrder(expressao, m_pGrade);
    QWidget::setTabOrder(m_pGrade, aplicar);
    QWidget::setTabOrder(aplicar, cancelar);
}

// Defined here because the header only forward-declares mu::Parser, and unique_ptr needs the
// complete type to delete it.
COperarVarDlg::~COperarVarDlg() = default;

void COperarVarDlg::DoDataExchange(fw::DataExchange& dx)
{
    // Serves both directions: OnInitDialog writes the default text with UpdateData(false), and
    // OnOK reads the edit with UpdateData(true) and stops if the exchange fails. The length check
    // follows the transfer because it tests the member, not the control.
    fw::DDX_Text(dx, IDC_EXPRESSAO, m_strExpressao);
    fw::DDV_MaxChars(dx, m_strExpressao, kMaxExpressao);
}

bool COperarVarDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    SetDocument(m_pDocumento);

    m_variaveis.clear();
    m_pGrade->ResetContent();
    m_pGrade->ShowHelp(false);
    m_pGrade->ShowToolBar(true);
    kit::PropertyGridItem* categoria = m_pGrade->AddCategory(fw::LoadString(IDS_VARIAVEIS_NUMERICAS));
    if (m_pModelo) {
        // OnOK looks names up in this same list, so what the grid shows and what an expression may
        // use cannot differ.
        m_variaveis = AliasesOperar(*m_pModelo);
        for (const VariavelOperar& v : m_variaveis) {
            kit::PropertyGridItem* item = categoria->AddChildItem(new kit::PropertyGridItem(v.nome, v.alias));
            item->SetItemData(v.numerica);
            item->SetReadOnly(true);
        }
    }
    categoria->Expand();

    // "Nova variável" is 13 characters long, and the selection below covers just those, so " = "
    // remains when the user types a name over it. A change to this text needs the length changed
    // too.
    m_strExpressao = QStringLiteral("Nova variável = ");
    UpdateData(false);
    auto* edit = item<QLineEdit>(IDC_EXPRESSAO);
    // Typing replaces the default name.
    edit->setSelection(0, 13);
    edit->setFocus(Qt::OtherFocusReason);

    // The comma is the decimal sign, so arguments need another separator: "max(x1; 2,5)", and
    // "1.234,5" reads as 1234.5.
    m_pParser->SetArgSep(';');
    m_pParser->SetDecSep(',');
    m_pParser->SetThousandsSep('.');
    return false;
}

void COperarVarDlg::OnOK()
{
    if (!UpdateData(true) || !m_pDocumento)
        return;
    mu::Parser& parser = *m_pParser;
    parser.ClearVar();

    // The first "=" divides name and expression; a later one, as in "A = x1 == 2", belongs to the
    // expression.
    const int igual = int(m_strExpressao.indexOf(u'='));
    if (igual < 0) {
        fw::AfxMessageBox(IDS_EXPRESSAO_INCORRETA);
        return;
    }
    const QString nome = m_strExpressao.left(igual).trimmed();
    // Left untrimmed, since error positions count from the character after "=". The same text is
    // later stored as the variable's description.
    const QString descricao = m_strExpressao.mid(igual + 1);

    std::vector<std::string> usados;
    try {
        // GetUsedVar parses without evaluating and collects undefined names instead of failing on
        // them, so syntax errors surface here, before a variable is bound.
        parser.SetExpr(descricao.toStdString());
        for (const auto& [alias, endereco] : parser.GetUsedVar())
            usados.push_back(alias);
    } catch (const mu::Parser::exception_type& e) {
        fw::AfxMessageBox(mensagemParser(e, igual + 1), fw::MB_ICONINFORMATION);
        return;
    }
    // A constant such as "2 * 3" is refused, as it depends on no variable.
    if (usados.empty()) {
        fw::AfxMessageBox(IDS_SEM_VARIAVEL);
        return;
    }
    // The greatest name first, so that of two unknown names the greater is the one reported.
    std::sort(usados.begin(), usados.end(), std::greater<>());
    // Holds pointers into m_variaveis, which must therefore stay unchanged until the evaluation is
    // over.
    std::vector<const VariavelOperar*> variaveis;
    for (const std::string& alias : usados) {
        const QString a = QString::fromStdString(alias);
        const auto it = std::find_if(m_variaveis.begin(), m_variaveis.end(),
                                     [&a](const VariavelOperar& v) { return v.alias == a; });
        // The comparison minds letter case: "X1" does not find the alias "x1".
        if (it == m_variaveis.end()) {
            fw::AfxMessageBox(fw::FormatMessage(fw::LoadString(IDS_VARIAVEL_NAO_EXISTE), {a}));
            return;
        }
        variaveis.push_back(&*it);
    }

    CModelo& modelo = m_pDocumento->m_Modelo;
    CDadosModelo& dados = m_pDocumento->m_Dados;
    QStringList nomes;
    for (int i = 0; i < modelo.Resultados.Nv && i < int(modelo.Variaveis.Nome.size()); ++i)
        nomes << QString::fromStdWString(modelo.Variaveis.Nome[size_t(i)]);
    // Index -1 excludes no entry, so the new name is checked against the text variables as well as
    // the numeric ones.
    if (const int mensagem = ConferirNome(nomes, -1, nome)) {
        MostrarNomeInvalido(mensagem, nome);
        return;
    }

    // Every value is computed before the model is touched.
    std::vector<double> argumentos(variaveis.size(), 0.0);
    std::vector<double> resultado(dados.Linhas.size(), 0.0);
    int invalidos = 0;
    try {
        // DefineVar keeps the address of each slot and Eval reads through it. That is why
        // `argumentos` gets its full size beforehand: growing it now would leave the parser with
        // stale addresses.
        for (size_t j = 0; j < variaveis.size(); ++j)
            parser.DefineVar(variaveis[j]->alias.toStdString(), &argumentos[j]);
        for (size_t i = 0; i < dados.Linhas.size(); ++i) {
            const Eigen::VectorXd& valores = dados.Linhas[i]->Valores;
            for (size_t j = 0; j < variaveis.size(); ++j) {
                const int k = variaveis[j]->numerica;
                // Refills the bound slots for this row. A value the row does not have counts as 0.
                argumentos[j] = k >= 0 && k < valores.size() ? valores[k] : 0.0;
            }
            resultado[i] = parser.Eval();
            // An infinite or NaN result does not stop the loop. Such rows are counted, and if the
            // user agrees below, their values are stored as they came out.
            if (!std::isfinite(resultado[i]))
                ++invalidos;
        }
    } catch (const mu::Parser::exception_type& e) {
        // The failing path must unbind too: the parser lives as long as the dialog, `argumentos`
        // only as long as this call.
        parser.ClearVar();
        fw::AfxMessageBox(mensagemParser(e, igual + 1), fw::MB_ICONINFORMATION);
        return;
    }
    // The bound addresses die with this call.
    parser.ClearVar();
    if (invalidos > 0 &&
        fw::AfxMessageBox(fw::FormatMessage(fw::LoadString(IDS_VALORES_INVALIDOS), {QString::number(invalidos)}),
                          fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;
    // The model grows by a variable, so what was fitted to it goes: the user decides first.
    const CModeloResultados& r = modelo.Resultados;
    if ((r.Calculado != 0 || modelo.RNA.RNACalculada != 0 || modelo.DEA.DEACalculado != 0 || modelo.RNL.RNLCalculada != 0)
        && fw::AfxMessageBox(IDS_DESCARTA_RESULTADOS, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;

    AnexarVariavel(modelo, dados, nome.toStdWString(), descricao.toStdWString(), resultado);
    // Hands the document over again, as OnInitDialog did, now that the model's contents have been
    // replaced.
    SetDocument(m_pDocumento);
    m_pDocumento->SetModifiedFlag(true);
    // A failed save has shown its message and leaves the model modified; the windows show the
    // new variable either way.
    if (!m_pDocumento->SalvarDocumento())
        m_pDocumento->UpdateAllViews(nullptr, 1);
    EndDialog(fw::IDOK);
}
