/*
 * Connects the property document's export and import commands to their handlers and runs the long
 * work behind progress dialogs. RegistrarTrocaDados puts itself into the shell's document hook, so
 * a CQuoralDoc passed there gets each command with a handler and a rule for when it is enabled.
 * The export handlers first collect paths, record Ids and settings into locals, then let exportar
 * run the work, which uses those locals and not the document. The import passes through file
 * choice, header reading and review, and CImportadorPlanilhas starts only when none of them was
 * cancelled.
 */
#include "Comandos.h"

#include "DialogosImportacao.h"
#include "DialogosWeb.h"
#include "ExportarExcelModelo.h"
#include "ImportadorPlanilhas.h"
#include "CurlSession.h"

#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "ShellWindows.h"

#include "framework/Application.h"
#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/TaskDialog.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>

namespace {

constexpr int ID_EXPORTAR_VANTRO = 32514;
constexpr int ID_PANE_MODELO = 34103;
constexpr int ID_EXPORTAR_BANCO_DADOS = 32521;
constexpr int ID_IMPORTAR_DADOS = 32522;

const QString kFalhaExportacao =
    QStringLiteral("Não foi possível exportar os dados! Verifique se o arquivo pode ser criado no local indicado.");

// The pointer is tested before isOpen, so a document without a connection merely leaves its
// commands disabled.
bool conectado(const CQuoralDoc& doc)
{
    return doc.m_pConnection && doc.m_pConnection->isOpen() && doc.m_pXlsEngine;
}

// A number outside 1 to 10 counts as no type chosen; PhotoPrefix accepts the same range.
bool tipoEscolhido(const CQuoralDoc& doc)
{
    return doc.m_nTpImovel >= 1 && doc.m_nTpImovel <= 10;
}

QString pedirArquivo(const QString& nome)
{
    // The documents folder can be unknown to the system; the home folder then stands in, so the
    // dialog still gets a full path to propose.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The export writes a workbook of this kind whatever name is typed: it carries its extension.
    const QString filter = fw::qtFilter(QStringLiteral("Microsoft Excel 2007-2010 (*.xlsx)|*.xlsx||"));
    // The name is cleaned before filePath joins it to the folder, otherwise a slash in a company
    // name would become a subfolder: "Modelo_Avalicao_A/B" is proposed as
    // "Modelo_Avalicao_AB.xlsx". Callers take an empty result as a cancelled dialog.
    return fw::GetSaveFileName(QString(), QDir(folder).filePath(NomeArquivoSeguro(nome) + QStringLiteral(".xlsx")), filter,
                               QStringLiteral("xlsx"));
}

// Runs an export on a worker thread under the progress dialog; true when the workbook was written.
// The work gives, on failure, why its template could not be read: then the target is not to blame.
// "Cancelar" writes nothing and needs no word.
// A file of the export that could not be written is named, with why.
bool exportar(const std::function<bool(fw::ProgressReporter&, QString& erroModelo, QString& motivo)>& work)
{
    fw::ProgressDialog dlg(QStringLiteral("Exportando dados para o formato XLS"), fw::modalParent());
    dlg.label()->setText(QStringLiteral("Exportando dados ... Aguarde!"));
    bool ok = false;
    QString erroModelo, motivo;
    try {
        // The work fills the three locals by reference, so they are read only after run has
        // returned. The callers copy the reasons after Exportar returns; an exception out of it
        // leaves both empty and leads to the plain failure text.
        dlg.run([&](fw::ProgressReporter& p) { ok = work(p, erroModelo, motivo); });
    } catch (const std::exception&) {
        ok = false;
    }
    // Tested before ok, so a stop is not reported as a failure. A work that still finished after
    // the stop was asked also returns false, which keeps the callers from opening its file.
    if (dlg.stopRequested())
        return false;
    if (!ok) {
        if (!erroModelo.isEmpty())
            fw::MessageBox(QStringLiteral("Não foi possível exportar os dados: a planilha-modelo não pôde ser lida.\n\n"
                                          "Motivo: %1")
                               .arg(erroModelo));
        else if (!motivo.isEmpty())
            fw::MessageBox(kFalhaExportacao + QStringLiteral("\n\nMotivo: %1.").arg(motivo));
        else
            fw::MessageBox(kFalhaExportacao);
    }
    return ok;
}

void adicionarComandos(CQuoralDoc& doc)
{
    // The handlers keep this pointer, so they must not outlive the document they are registered
    // on.
    CQuoralDoc* d = &doc;
    doc.onCommand(ID_EXPORTAR_BANCO_DADOS, [d] { OnExportarBancoDados(*d); });
    // With no type chosen yet the export writes the bare template.
    doc.onUpdate(ID_EXPORTAR_BANCO_DADOS, [d](fw::CmdUI& ui) { ui.Enable(conectado(*d) && d->GetReportView()); });
    // Both Ids share one handler and one rule. Unlike the database export they need a chosen type,
    // which OnExportarVantro tests again.
    for (int id : {ID_EXPORTAR_VANTRO, ID_PANE_MODELO}) {
        doc.onCommand(id, [d] { OnExportarVantro(*d); });
        doc.onUpdate(id, [d](fw::CmdUI& ui) { ui.Enable(conectado(*d) && tipoEscolhido(*d) && d->GetReportView()); });
    }
    doc.onCommand(ID_IMPORTAR_DADOS, [d] { OnImportarDados(*d); });
    doc.onUpdate(ID_IMPORTAR_DADOS, [d](fw::CmdUI& ui) { ui.Enable(conectado(*d)); });
}

} // namespace

QString NomeArquivoSeguro(const QString& name)
{
    // The characters are removed, not replaced, and trimming comes last so that blanks laid bare
    // by a removal go too: "/ Casa" becomes "Casa".
    QString out = name;
    for (QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u':'), QChar(0)})
        out.remove(c);
    return out.trimmed();
}

std::vector<int> IdsDaLista(const CReportView* view)
{
    std::vector<int> ids;
    if (!view)
        return ids;
    kit::ReportRows* rows = view->GetRecordsCtrl().GetRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
        kit::ReportRecord* record = rows->GetAt(i)->GetRecord();
        // Item 0 of a record is read as its Id. A row whose item is missing or is no whole number
        // is skipped instead of passing as Id 0: items 7, "x", 3 give {7, 3}.
        kit::ReportRecordItem* item = record ? record->GetItem(0) : nullptr;
        if (!item)
            continue;
        bool ok = false;
        const int id = item->GetValue().toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

bool LerDadosEmpresa(CQuoralDoc& doc, DadosEmpresa& out)
{
    // Month and year are set before anything can fail, so even after false the caller holds a
    // usable date with blank company texts.
    out = {};
    const QDate hoje = QDate::currentDate();
    out.m_nMes = hoje.month();
    out.m_nAno = hoje.year();
    try {
        sql::Recordset* rs = doc.m_pRsEmpresas.get();
        if (!rs)
            return false;
        rs->MoveFirst();
        // A company table without rows is not an error: the texts stay blank and the result is
        // still true.
        if (rs->RecordCount() > 0) {
            out.m_strRazaoSocial = rs->value(u"Razao_Social").toString();
            // m_strCNPJ carries the Nome_Fantasia column; OnExportarBancoDados also appends it to
            // the proposed file name.
            out.m_strCNPJ = rs->value(u"Nome_Fantasia").toString();
            out.m_strCREA = rs->value(u"CREA").toString();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void OnExportarBancoDados(CQuoralDoc& doc)
{
    CReportView* view = doc.GetReportView();
    // The enabling rule asks for the same things, but the handler is public and can be called
    // without passing through it.
    if (!view || !doc.m_pXlsEngine)
        return;
    if (!doc.VerificarCadastroEmpresa())
        return;
    DadosEmpresa empresa;
    // A failed read only warns: the export goes on with blank company texts and today's month and
    // year.
    if (!LerDadosEmpresa(doc, empresa))
        fw::MessageBox(QStringLiteral("Não foi possível acessar os dados da empresa para gerar a planilha."));

    kit::TaskDialog dlg(fw::modalParent());
    dlg.SetWindowTitle(QStringLiteral("Selecione a opção desejada"));
    dlg.SetMainInstruction(QStringLiteral("Escolha uma das opções abaixo:"));
    dlg.SetFooter(QStringLiteral("Você pode abrir o a planilha do Excel após o arquivo ser gerado.\n\nAs variáveis "
                                 "exportadas podem ser utilizadas na modelagem de dados."));
    dlg.SetMainIcon(kit::TaskDialog::Information);
    dlg.SetFooterIcon(kit::TaskDialog::Information);
    dlg.SetVerificationText(QStringLiteral("Abrir a planilha exportada"));
    dlg.SetVerifyCheckState(true);
    dlg.SetCommonButtons(kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton);
    dlg.AddRadioButton(QStringLiteral("Planilha no formato do Quoral, completa com todas as variáveis"), 10000);
    // The second format is offered for types 1 to 3 only, so 10001 cannot be chosen for another
    // type.
    if (doc.m_nTpImovel >= 1 && doc.m_nTpImovel <= 3)
        dlg.AddRadioButton(QStringLiteral("Planilha no formato do Fidora, completa com todas as variáveis"), 10001);
    dlg.AddRadioButton(QStringLiteral("Planilha no formato de modelo estatístico"), 10002);
    if (dlg.DoModal() != fw::IDOK)
        return;
    const bool abrir = dlg.IsVerificationChecked();
    const int escolha = dlg.GetSelectedRadioButtonId();
    // 0 means that no radio button was selected, so there is no format to write.
    if (escolha == 0)
        return;

    const QString path = pedirArquivo((escolha == 10002 ? QStringLiteral("Modelo_Avalicao_") : QStringLiteral("BD_Avalicao_"))
                                      + empresa.m_strCNPJ);
    if (path.isEmpty())
        return;

    // Everything the worker needs is taken here, on the calling thread, so the work reads neither
    // the list nor the document while it runs.
    const std::vector<int> ids = IdsDaLista(view);
    const int tp = doc.m_nTpImovel;
    const QString conn = doc.m_strConnection;
    SpreadsheetEnginePtr engine = doc.m_pXlsEngine;
    bool ok;
    if (escolha == 10002) {
        ok = exportar([&](fw::ProgressReporter& p, QString& erroModelo, QString& motivo) {
            CExportarExcelModelo exp(engine);
            const bool feito = exp.Exportar(path, tp, ids, conn, &p);
            // The reasons belong to the exporter, which is destroyed when the lambda ends, so they
            // are copied out first, on success as well as on failure.
            erroModelo = exp.ErroModelo();
            motivo = exp.Motivo();
            return feito;
        });
    } else {
        // Only 10000 and 10001 reach this branch, so false stands for the second format.
        const bool proprio = escolha == 10000;
        const QString fotos = doc.m_strPastaFotos;
        ok = exportar([&](fw::ProgressReporter& p, QString& erroModelo, QString& motivo) {
            CExportarExcel exp(engine, empresa, proprio, fotos);
            const bool feito = exp.Exportar(path, tp, ids, conn, &p);
            erroModelo = exp.ErroModelo();
            motivo = exp.Motivo();
            return feito;
        });
    }
    if (ok && abrir)
        fw::OpenWrittenFile(path);
}

void OnExportarVantro(CQuoralDoc& doc)
{
    CReportView* view = doc.GetReportView();
    if (!view || !tipoEscolhido(doc) || !doc.m_pXlsEngine)
        return;
    const QString path = pedirArquivo(QStringLiteral("Modelo_Avalicao_") + doc.m_strRazaoSocial);
    if (path.isEmpty())
        return;
    const std::vector<int> ids = IdsDaLista(view);
    const int tp = doc.m_nTpImovel;
    const QString conn = doc.m_strConnection;
    SpreadsheetEnginePtr engine = doc.m_pXlsEngine;
    const bool ok = exportar([&](fw::ProgressReporter& p, QString& erroModelo, QString& motivo) {
        CExportarExcelModelo exp(engine);
        const bool feito = exp.Exportar(path, tp, ids, conn, &p);
        erroModelo = exp.ErroModelo();
        motivo = exp.Motivo();
        return feito;
    });
    // The worksheet document opens only what was written.
    if (ok)
        if (fw::Application* app = fw::Application::instance())
            app->OpenDocumentFile(path, false);
}

void OnImportarDados(CQuoralDoc& doc)
{
    if (!doc.m_pXlsEngine || !doc.VerificarCadastroEmpresa())
        return;
    CImportXlsDlg escolha(fw::modalParent());
    // The dialog works on the document's own list, so the chosen paths remain there after this
    // import.
    escolha.m_pListaPlanilhas = &doc.m_lstImportacao;
    if (escolha.DoModal() != fw::IDOK || doc.m_lstImportacao.isEmpty())
        return;

    // Opening large workbooks takes a while: the headers are read off the interface thread, one
    // workbook at a time, each a step of the bar; "Cancelar" stops before the next one and
    // abandons the import.
    std::vector<DadosPlanilhaImportacao> planilhas;
    {
        // The inner block destroys this dialog before the review opens, while planilhas outlives
        // it.
        fw::ProgressDialog leitura(QStringLiteral("Importar dados"), fw::modalParent());
        leitura.label()->setText(QStringLiteral("Lendo as planilhas ... Aguarde!"));
        SpreadsheetEnginePtr engine = doc.m_pXlsEngine;
        const QStringList paths = doc.m_lstImportacao;
        try {
            leitura.run([&](fw::ProgressReporter& progresso) {
                progresso.setRange(0, int(paths.size()));
                for (int i = 0; i < paths.size() && !progresso.stopRequested(); ++i) {
                    progresso.setText(QStringLiteral("Lendo a planilha %1 de %2: %3")
                                          .arg(i + 1)
                                          .arg(paths.size())
                                          .arg(QFileInfo(paths[i]).fileName()));
                    // One workbook may yield several entries, or none, so planilhas need not have
                    // as many elements as paths.
                    for (DadosPlanilhaImportacao& p : VerificarPlanilhas(*engine, {paths[i]}))
                        planilhas.push_back(std::move(p));
                    progresso.setValue(i + 1);
                }
            });
        } catch (const std::exception&) {
            return;
        }
        if (leitura.stopRequested())
            return;
    }
    CImportarDadosDlg revisao(fw::modalParent());
    // The review gets the vector itself, so what it changes or removes is what gets imported; an
    // empty vector ends the command.
    revisao.m_pPlanilhas = &planilhas;
    if (revisao.DoModal() != fw::IDOK || planilhas.empty())
        return;

    // The separator falls back to a point, and only the first character of the program's setting
    // counts.
    QChar sep = u'.';
    if (CQuoralApp* app = CQuoralApp::instance(); app && !app->m_strThousandSep.isEmpty())
        sep = app->m_strThousandSep.at(0);
    CImportadorPlanilhas importador(doc.m_pXlsEngine, doc.m_strConnection, doc.m_strPastaFotos, sep);
    CRelatorioImpDlg progresso(fw::modalParent());
    progresso.setWindowTitle(QStringLiteral("Importando dados de planilhas no formato XLS"));
    progresso.texto()->setText(QStringLiteral("Importando dados de %1 planilhas ... Aguarde!").arg(planilhas.size()));
    progresso.barraPlanilhas()->setRange(0, int(planilhas.size()));
    // The callbacks and the stop pointer refer to progresso, so Importar may run only while that
    // dialog exists.
    importador.onPlanilha = [&progresso](int i, const QString& name) { progresso.setPlanilha(i, name); };
    importador.onLinha = [&progresso](int row, int total) { progresso.setLinha(row, total); };
    importador.onLog = [&progresso](const QString& line) { progresso.appendLog(line); };
    importador.stop = &progresso.stopFlag();
    ResultadoImportacao res;
    progresso.run([&] { res = importador.Importar(planilhas); });

    doc.m_strImportCelula1 = res.empresa;
    doc.m_strImportCelula2 = res.cnpj;
    doc.m_strImportCelula3 = res.crea;
    // The result is shown while the progress dialog and its log are still on screen; only then is
    // it hidden.
    fw::MessageBox(MensagemImportacao(res));
    progresso.hide();
    // The old rows are dropped before the table is selected again.
    if (CReportView* view = doc.GetReportView())
        view->LimparRegistros();
    doc.OnSelecionaTabela(1);
}

void RegistrarTrocaDados()
{
    InicializarCurl();
    auto& table = shell::windows();
    // The handler found here is called first by the new one, so features registered earlier keep
    // their turn on each document. Calling RegistrarTrocaDados twice would add the commands twice.
    auto anterior = table.Find(shell::DocumentHandlers);
    table.Register(shell::DocumentHandlers, [anterior](fw::Document* d) {
        if (anterior)
            anterior(d);
        // The hook may receive documents of another class; the cast gives null for those and they
        // pass unchanged.
        if (auto* doc = qobject_cast<CQuoralDoc*>(d))
            adicionarComandos(*doc);
    });
    table.Register(shell::GeoCodificar, [](const sql::Connection& c) { return ExecutarGeoCodificar(c); });
    table.Register(shell::ConectWeb, [] { return ExecutarConectWeb(); });
}
