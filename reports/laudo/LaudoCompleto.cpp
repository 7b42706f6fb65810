#include "LaudoCompleto.h"

#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "ReportView.h"

#include "db/LaudoRows.h"
#include "db/TextHelpers.h"
#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/ProgressDialog.h"
#include "framework/ProgramFolder.h"
#include "framework/StringTable.h"
#include "grids/Mascaras.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/files/Reason.h"
#include "richtext/Placeholders.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "widgets/ReportRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr int IDS_NAO_FOI_POSSIVEL_CRIAR_RELATORIO = 6348;

// The window of the command's waits for the file system.
const QString kTitulo = QStringLiteral("Laudo Completo");

// The template is a small document; anything larger is not the shipped file.
constexpr qint64 kMaxModelo = 16 * 1024 * 1024;

// As the framework tells the file of an open window: a share slow to answer does not hold the window.
bool MesmoArquivo(const QString& a, const QString& b)
{
    return fw::normalizedPath(a) == fw::normalizedPath(b);
}

// An existing file that may not be replaced: a folder, or a folder that lets nothing be renamed
// into it. (A file marked read-only is refused by the writing, with its reason.) Looked at aside,
// as long as the folder takes to answer; nullopt when "Cancelar" gave the look up.
std::optional<bool> NaoSubstituivel(const QString& path)
{
    const auto recusado = std::make_shared<std::atomic<bool>>(false);
    if (!fw::waitAsideShown(kTitulo, QStringLiteral("Verificando o arquivo \"%1\" ... Aguarde!").arg(QFileInfo(path).fileName()),
                            [recusado, path](const std::function<bool()>&) {
                                const QFileInfo info(path);
                                if (info.exists() || info.isSymLink())
                                    *recusado = info.isDir() || !QFileInfo(info.absolutePath()).isWritable();
                            }))
        return std::nullopt;
    return recusado->load();
}

// The rich-text window that shows the file, if one does.
fw::Document* JanelaDoArquivo(const QString& path)
{
    for (fw::Document* aberto : g_pTerDocTemplate->documents())
        if (MesmoArquivo(aberto->GetPathName(), path))
            return aberto;
    return nullptr;
}

// A window shows the file with edits not saved: the user agreed to replace the file, not the
// window's text, so they are asked first, as closing the window would ask. Yes saves the text
// under another name (its own file is the one being replaced), No lets it go, Cancel keeps the
// window and the file as they are. False when the report is not to be written.
bool SalvarAlteracoesAntes(fw::Document& aberto, const QString& destino)
{
    const QString nome = QFileInfo(destino).fileName();
    switch (fw::MessageBox(QStringLiteral("O laudo \"%1\" está aberto com alterações que não foram salvas, e o arquivo "
                                          "será substituído pelo novo laudo.\n\nDeseja salvar as alterações em outro "
                                          "arquivo antes?")
                               .arg(nome),
                           QString(), fw::MB_YESNOCANCEL | fw::MB_ICONEXCLAMATION)) {
    case fw::IDNO:
        return true;
    case fw::IDYES:
        break;
    default:
        return false;
    }
    for (;;) {
        const QString outro = fw::GetSaveFileName(fw::LoadString(fw::AFX_IDS_SAVEFILE), QFileInfo(destino).absolutePath(),
                                                  fw::qtFilter(QStringLiteral("Formato Rich Texto (*.rtf)|*.rtf||")),
                                                  QStringLiteral("rtf"));
        if (outro.isEmpty())
            return false;
        if (!MesmoArquivo(outro, destino))
            return aberto.DoSave(outro); // a failed save says why
        fw::MessageBox(QStringLiteral("Nome de arquivo inválido!"));
    }
}

QByteArray LerModelo(const QString& modelo)
{
    QFile origem(modelo);
    if (!origem.open(QIODevice::ReadOnly) || origem.size() > kMaxModelo)
        return {};
    const QByteArray bytes = origem.readAll();
    return bytes.size() == origem.size() ? bytes : QByteArray();
}

// The report over the target through a private file in its folder, aside, the window answering:
// 0, ECANCELED ("Cancelar", the old file left), or the errno of what failed.
int Gravar(const QString& destino, const QByteArray& bytes)
{
    return fw::writeBytesShown(kTitulo, destino, bytes);
}

QString Texto(const std::optional<QVariant>& v)
{
    return v && !v->isNull() && v->isValid() ? v->toString().trimmed() : QString();
}

std::optional<double> Decimal(const std::optional<QVariant>& v)
{
    if (!v || v->isNull() || !v->isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v->toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<qint64> Codigo(const std::optional<QVariant>& v)
{
    if (!v || v->isNull() || !v->isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QDate Data(const std::optional<QVariant>& v)
{
    if (!v || v->isNull() || !v->isValid())
        return QDate();
    return v->toDateTime().isValid() ? v->toDateTime().date() : v->toDate();
}

QString Formatado(double v, int decimais)
{
    QString out;
    FormatDouble(out, v, decimais);
    return out;
}

// Parts joined by a separator, the empty ones left out with theirs.
QString Juntar(const QStringList& partes, const QString& separador)
{
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.isEmpty())
            cheias << p;
    return cheias.join(separador);
}

// "Rótulo: valor" for a filled value; nothing for an empty one.
QString Rotulado(const char* rotulo, const QString& valor)
{
    return valor.isEmpty() ? QString() : QString::fromUtf8(rotulo) + QStringLiteral(": ") + valor;
}

// Reads the lookups and the people of one record on its own connection.
class Leitor {
public:
    explicit Leitor(const QString& connectionString) { m_conn.Open(connectionString); }

    // The text of a code in its lookup table (the tables whose rows are numbered per property
    // type with `tpImovel`): nothing for no code, an unknown code or the "Não informado" row.
    QString Lookup(const char* tabela, const char* coluna, const std::optional<qint64>& codigo, int tpImovel = 0)
    {
        if (!codigo || *codigo < 0)
            return {};
        QString sqlText = QStringLiteral("SELECT [%1] FROM [%2] WHERE Id = ?").arg(QString::fromUtf8(coluna),
                                                                                  QString::fromUtf8(tabela));
        QVariantList params{*codigo};
        if (tpImovel > 0) {
            sqlText += QStringLiteral(" AND TpImovel = ?");
            params << tpImovel;
        }
        const QString texto = Texto(m_conn.scalar(sqlText, params));
        return NaoInformado(texto) ? QString() : texto;
    }

    // A row of a table by its Id, whole; empty when there is none.
    LaudoRow Linha(const QString& tabela, const std::optional<qint64>& id)
    {
        LaudoRow row;
        if (!id)
            return row;
        sql::Statement st = m_conn.prepare(QStringLiteral("SELECT * FROM [%1] WHERE Id = ?").arg(tabela));
        st.bindInt(1, *id);
        if (st.step())
            for (int i = 0; i < st.columnCount(); ++i) {
                row.names << st.columnName(i);
                row.values << st.value(i);
            }
        return row;
    }

    // The name of a property type.
    QString TipoImovel(int tpImovel)
    {
        return Texto(m_conn.scalar(QStringLiteral("SELECT Tipo_Imovel FROM TabAux_Tipos_Imoveis WHERE Tipo = ?"),
                                   {tpImovel}));
    }

    // The registered company: the first row of its table.
    LaudoRow PrimeiraEmpresa()
    {
        return Linha(QStringLiteral("TabAux_Empresas"),
                     Codigo(m_conn.scalar(QStringLiteral("SELECT MIN(Id) FROM TabAux_Empresas"))));
    }

private:
    sql::Connection m_conn;
};

QString Endereco(const QString& tipo, const QString& tratamento, const QString& logradouro, const QString& numero,
                 const QString& cidade)
{
    return EnderecoEmLinha({{"", tipo}, {" ", tratamento}, {" ", logradouro}, {", ", numero}, {" - ", cidade}});
}

QString Reais(double valor)
{
    QString texto = QStringLiteral("R$ ") + Formatado(valor, 2);
    // The words keep no doubled blank in running text.
    const QString extenso = AmountInWords(valor).simplified();
    if (!extenso.isEmpty() && valor > 0 && valor <= 9999999999.99)
        texto += QStringLiteral(" (") + extenso + u')';
    return texto;
}

} // namespace

QString ModeloLaudoCompleto()
{
    return fw::ProgramPath(QStringLiteral("Laudo_Avaliacao_Completo.rtf"));
}

bool LerCamposLaudoCompleto(const QString& connectionString, int tpImovel, int id, CamposLaudoCompleto& c)
{
    c = CamposLaudoCompleto();
    LaudoRows rows;
    if (!ReadLaudoRows(connectionString, tpImovel, id, rows))
        return false;
    try {
        Leitor db(connectionString);
        const LaudoRow& laudo = rows.laudo;
        const LaudoRow& endereco = rows.endereco;
        const LaudoRow& imovel = rows.imovel;
        const LaudoRow& vistoria = rows.vistoria;
        const LaudoRow evento = db.Linha(QStringLiteral("TabAux_Evento"), Codigo(imovel.value(u"Id_Evento")));

        c.contratante = Texto(laudo.value(u"Solicitante"));
        c.objeto = db.Lookup("TabAux_Tipo_Unidade", "Tipologia", Codigo(laudo.value(u"Tipo")), tpImovel);
        if (c.objeto.isEmpty())
            c.objeto = db.TipoImovel(tpImovel);
        c.tipoNegocio = db.Lookup("TabAux_Tipo_Negocio", "Tipo Negócio", Codigo(evento.value(u"Tipo_Negocio")), tpImovel);
        const auto vistoriado = Codigo(vistoria.value(u"Imovel_Vistoriado"));
        const QDate dataVistoria = Data(vistoria.value(u"Data_Inclusao"));
        if (vistoriado && *vistoriado != 0 && dataVistoria.isValid())
            c.dataVistoria = fw::displayLocale().toString(dataVistoria, QStringLiteral("dd/MM/yyyy"));
        c.registroImoveis = Juntar({Rotulado("Matrícula no RGI", Texto(laudo.value(u"Matricula_RGI"))),
                                    Rotulado("Ofício", Texto(laudo.value(u"Oficio"))),
                                    Rotulado("Comarca", Texto(laudo.value(u"Comarca")))},
                                   QStringLiteral("; "));

        c.bairro = db.Lookup("TabAux_Bairros", "Bairro", Codigo(endereco.value(u"Bairro")));
        c.cidade = db.Lookup("TabAux_Municipios", "Municipio", Codigo(endereco.value(u"Municipio")));
        c.endereco = Endereco(db.Lookup("TabAux_Tipo_Logradouro", "Tipo de Logradouro", Codigo(endereco.value(u"Logradouro_Tipo"))),
                              db.Lookup("TabAux_Tratamento_Logradouro", "Tratamento",
                                        Codigo(endereco.value(u"Logradouro_Tratamento"))),
                              db.Lookup("TabAux_Logradouro", "Logradouro", Codigo(endereco.value(u"Logradouro_Nome"))),
                              Texto(endereco.value(u"Numero")), c.cidade);
        c.cep = mascaras::ComMascara(mascaras::kCEP, Texto(endereco.value(u"CEP")));

        // A fraction or an age of zero is one nobody entered.
        if (const auto f = Decimal(laudo.value(u"Fracao_Ideal")); f && *f > 0)
            c.fracaoIdeal = Formatado(*f, 8);
        if (const auto idade = Decimal(imovel.value(u"Idade_Estimada_Prd")); idade && *idade > 0)
            c.idade = fw::displayLocale().toString(*idade, 'g', QLocale::FloatingPointShortest)
                      + (*idade == 1 ? QStringLiteral(" ano") : QStringLiteral(" anos"));

        const QString mercado =
            Juntar({Rotulado("Desempenho de mercado",
                             db.Lookup("TabAux_Desempenho_Mercado", "Desempenho Mercado", Codigo(laudo.value(u"Desempenho_Mercado")))),
                    Rotulado("Absorção pelo mercado",
                             db.Lookup("TabAux_Absorcao_Mercado", "Absorção Mercado", Codigo(laudo.value(u"Absorcao_Mercado")))),
                    Rotulado("Número de ofertas",
                             db.Lookup("TabAux_Numero_Ofertas", "Numero Ofertas", Codigo(laudo.value(u"Numero_Ofertas")))),
                    Rotulado("Nível de demanda",
                             db.Lookup("TabAux_Nivel_Demanda", "Nivel Demanda", Codigo(laudo.value(u"Nivel_Demanda"))))},
                   QStringLiteral("; "));
        c.dadosMercado = Juntar({mercado.isEmpty() ? QString() : mercado + u'.', Texto(laudo.value(u"Observacoes_Mercado"))},
                                QStringLiteral(" "));
        c.variaveisModelo = Texto(laudo.value(u"Equacao_Estimativa"));
        if (const auto v = Decimal(laudo.value(u"Valor_Avaliacao")); v && *v != 0)
            c.valorAdotado = Reais(*v);

        // A place typed as "Não informado" is none, like the city's "Não informado" row.
        c.localLaudo = Texto(laudo.value(u"Local_Avaliacao"));
        if (c.localLaudo.isEmpty() || NaoInformado(c.localLaudo))
            c.localLaudo = c.cidade;
        if (const QDate data = Data(laudo.value(u"Data_Avaliacao")); data.isValid())
            c.dataLaudo = fw::displayLocale().toString(data, QStringLiteral("d 'de' MMMM 'de' yyyy"));
        c.localData = LocalEData(c.localLaudo, c.dataLaudo);

        // The technical responsible, and the company of the legal representative (else the
        // company registered for the database).
        const LaudoRow rt = db.Linha(QStringLiteral("TabAux_Profissionais"), Codigo(laudo.value(u"Nome_RT")));
        c.rt = Texto(rt.value(u"Nome"));
        c.creaRt = Texto(rt.value(u"CREA"));
        c.cpfRt = mascaras::ComMascara(mascaras::kCPF, Texto(rt.value(u"CPF")));
        const LaudoRow rl = db.Linha(QStringLiteral("TabAux_Profissionais"), Codigo(laudo.value(u"Nome_RL")));
        LaudoRow empresa = db.Linha(QStringLiteral("TabAux_Empresas"), Codigo(rl.value(u"Id_CNPJ")));
        if (empresa.isEmpty())
            empresa = db.PrimeiraEmpresa();
        c.empresa = c.contratada = Texto(empresa.value(u"Razao_Social"));
        c.cnpj = mascaras::ComMascara(mascaras::kCNPJ, Texto(empresa.value(u"CNPJ")));
        c.creaEmpresa = Texto(empresa.value(u"CREA"));
        return true;
    } catch (const sql::Error&) {
        c = CamposLaudoCompleto();
        return false;
    }
}

QString LocalEData(const QString& local, const QString& data)
{
    const QString linha = Juntar({local.trimmed(), data.trimmed()}, QStringLiteral(", "));
    return linha.isEmpty() ? QString() : linha + u'.';
}

QStringList SubstituicoesLaudoCompleto(const CamposLaudoCompleto& c)
{
    return {
        QStringLiteral("{QRL_CONTRATANTE}"),     c.contratante,
        QStringLiteral("{QRL_CONTRATADA}"),      c.contratada,
        QStringLiteral("{QRL_OBJETOAVAL}"),      c.objeto,
        QStringLiteral("{QRL_TIPONEGOCIO}"),     c.tipoNegocio,
        QStringLiteral("{QRL_DATAVISTORIA}"),    c.dataVistoria,
        QStringLiteral("{QRL_REGISTROIMOVEIS}"), c.registroImoveis,
        QStringLiteral("{QRL_BAIRRO}"),          c.bairro,
        QStringLiteral("{QRL_CIDADE}"),          c.cidade,
        QStringLiteral("{QRL_ENDERECO}"),        c.endereco,
        QStringLiteral("{QRL_CEP}"),             c.cep,
        QStringLiteral("{QRL_FRACAOIDEAL}"),     c.fracaoIdeal,
        QStringLiteral("{QRL_IDADE}"),           c.idade,
        QStringLiteral("{QRL_DADOSMERCADO}"),    c.dadosMercado,
        QStringLiteral("{QRL_VARIAVEISMODELO}"), c.variaveisModelo,
        QStringLiteral("{QRL_VALORADOTADO}"),    c.valorAdotado,
        // A template that writes the line as its two parts gets the line whole, without a comma
        // or a point left alone.
        QStringLiteral("{QRL_LOCALLAUDO}, {QRL_DATALAUDO}."), c.localData,
        QStringLiteral("{QRL_LOCALLAUDO}"),      c.localLaudo,
        QStringLiteral("{QRL_DATALAUDO}"),       c.dataLaudo,
        QStringLiteral("{QRL_LOCALDATA}"),       c.localData,
        QStringLiteral("{QRL_EMPRESA}"),         c.empresa,
        QStringLiteral("{QRL_CNPJ}"),            c.cnpj,
        QStringLiteral("{QRL_CREAEMPRESA}"),     c.creaEmpresa,
        QStringLiteral("{QRL_RT}"),              c.rt,
        QStringLiteral("{QRL_CREART}"),          c.creaRt,
        QStringLiteral("{QRL_CPFRT}"),           c.cpfRt,
    };
}

QByteArray PreencherLaudoCompleto(QByteArrayView modelo, const QStringList& pares)
{
    QTextDocument doc;
    if (rtf::read(modelo, doc) != rtf::ReadStatus::Ok)
        return {};
    rtf::replacePlaceholders(doc, pares);
    return rtf::write(doc);
}

QString NomeSugeridoLaudoCompleto(const QString& razaoSocial)
{
    QString nome = QStringLiteral("Laudo_Avalicao_") + razaoSocial;
    nome.replace(u'/', u'_');
    nome.replace(u'\\', u'_');
    return nome;
}

void GerarLaudoCompleto(CQuoralDoc* doc)
{
    if (!doc)
        return;
    // The selection first, so that nothing is asked or created for a report without a record.
    // With several rows selected the last one handed out is the record.
    CReportView* view = doc->GetReportView();
    const kit::ReportSelectedRows selecionadas =
        view ? view->GetRecordsCtrl().GetSelectedRows() : kit::ReportSelectedRows();
    int id = 0;
    int pos = selecionadas.GetFirstSelectedRowPosition();
    while (pos >= 0) {
        kit::ReportRow* row = selecionadas.GetNextSelectedRow(pos);
        if (kit::ReportRecord* record = row ? row->GetRecord() : nullptr)
            id = view->GetRecordsCtrl().GetRecords()->valueAt(record->GetIndex(), 0).toInt();
    }
    if (id <= 0) {
        fw::MessageBox(QStringLiteral("Selecione o(s) registro(s) na tabela para serem exibidos!"));
        return;
    }
    CamposLaudoCompleto campos;
    if (!LerCamposLaudoCompleto(doc->m_strConnection, view->GetTpImovel(), id, campos)) {
        fw::MessageBox(QStringLiteral("Não foi possível ler os dados do imóvel selecionado (registro %1): o laudo "
                                      "não foi gerado.")
                           .arg(id),
                       QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }

    const QString modelo = ModeloLaudoCompleto();
    QString sugerido = NomeSugeridoLaudoCompleto(doc->m_strRazaoSocial);
    QString destino;
    for (;;) {
        destino = fw::GetSaveFileName(QString(), sugerido, fw::qtFilter(QStringLiteral("Formato Rich Texto (*.rtf)|*.rtf||")),
                                      QStringLiteral("rtf"));
        if (destino.isEmpty())
            return;
        // Writing over the template would lose it for every later report.
        if (!MesmoArquivo(destino, modelo))
            break;
        fw::MessageBox(QStringLiteral("Nome de arquivo inválido!"));
        sugerido.clear();
    }

    const std::optional<bool> naoSubstituivel = NaoSubstituivel(destino);
    if (!naoSubstituivel)
        return; // "Cancelar": nothing written
    if (*naoSubstituivel) {
        fw::MessageBox(QStringLiteral("Não foi possível excluir o arquivo!"));
        return;
    }
    // The report is filled before anything is written, so the file holds what the window shows.
    const QByteArray relatorio = PreencherLaudoCompleto(LerModelo(modelo), SubstituicoesLaudoCompleto(campos));
    if (!g_pTerDocTemplate || relatorio.isEmpty()) {
        fw::AfxMessageBox(IDS_NAO_FOI_POSSIVEL_CRIAR_RELATORIO);
        return;
    }
    if (fw::Document* aberto = JanelaDoArquivo(destino); aberto && aberto->IsModified()
        && !SalvarAlteracoesAntes(*aberto, destino))
        return;
    if (const int erro = Gravar(destino, relatorio)) {
        if (erro == ECANCELED)
            return; // "Cancelar": the old file stays
        fw::MessageBox(QStringLiteral("Não foi possível gravar o laudo em \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(destino), QString::fromStdString(files::reasonOf(erro))),
                       QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    // A window that already shows that file shows the new report (its open, read aside, says why it
    // fails; the window then keeps the file it read, and its save asks before replacing the report).
    if (fw::Document* aberto = JanelaDoArquivo(destino)) {
        if (!aberto->OnOpenDocument(destino))
            return;
        aberto->SetModifiedFlag(false);
        if (const auto frames = aberto->frames(); !frames.empty())
            frames.front()->ActivateFrame();
        return;
    }
    // An open that fails says why (the report is written).
    g_pTerDocTemplate->OpenDocumentFile(destino, false, true);
}
