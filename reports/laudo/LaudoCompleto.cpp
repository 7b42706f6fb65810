#include "LaudoCompleto.h"

#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "ReportView.h"

#include "framework/DocTemplate.h"
#include "framework/FileDialog.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "grids/Mascaras.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "widgets/ReportRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int IDS_NAO_FOI_POSSIVEL_CRIAR_RELATORIO = 6348;

// The template is a small document; anything larger is not the shipped file.
constexpr qint64 kMaxModelo = 16 * 1024 * 1024;

// An item of the list as text: nothing for a null, numbers as the user reads them.
QString TextoDoItem(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fw::displayLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

bool MesmoArquivo(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    const QString ca = fa.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath() || (!ca.isEmpty() && ca == fb.canonicalFilePath());
}

// An existing file that may not be replaced: a folder, a protected file, or a folder that lets
// nothing be renamed into it.
bool NaoSubstituivel(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    return info.isDir() || !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable();
}

// The template copied over the target through a temporary file in its folder.
bool CopiarModelo(const QString& modelo, const QString& destino)
{
    QFile origem(modelo);
    if (!origem.open(QIODevice::ReadOnly) || origem.size() > kMaxModelo)
        return false;
    const QByteArray bytes = origem.readAll();
    if (bytes.size() != origem.size())
        return false;
    QSaveFile copia(destino);
    if (!copia.open(QIODevice::WriteOnly))
        return false;
    if (copia.write(bytes) != bytes.size()) {
        copia.cancelWriting();
        return false;
    }
    return copia.commit();
}

} // namespace

QString ModeloLaudoCompleto()
{
    return fw::ProgramPath(QStringLiteral("Laudo_Avaliacao_Completo.rtf"));
}

QStringList SubstituicoesLaudoCompleto(const CamposLaudoCompleto& c, const QString& cnpj, const QString& crea)
{
    const QString endereco = c.tipoLogradouro + u' ' + c.tratamento + u' ' + c.logradouro + QStringLiteral(", ") +
                             c.numero + QStringLiteral(" - ") + c.municipio;
    return {
        QStringLiteral("{QRL_CONTRATANTE}"),     QString(),
        QStringLiteral("{QRL_CONTRATADA}"),      QString(),
        QStringLiteral("{QRL_OBJETOAVAL}"),      QString(),
        QStringLiteral("{QRL_TIPONEGOCIO}"),     QString(),
        QStringLiteral("{QRL_DATAVISTORIA}"),    QString(),
        QStringLiteral("{QRL_REGISTROIMOVEIS}"), QString(),
        QStringLiteral("{QRL_BAIRRO}"),          c.bairro,
        QStringLiteral("{QRL_CIDADE}"),          c.municipio,
        QStringLiteral("{QRL_ENDERECO}"),        endereco,
        QStringLiteral("{QRL_FRACAOIDEAL}"),     QString(),
        QStringLiteral("{QRL_IDADE}"),           QString(),
        QStringLiteral("{QRL_DADOSMERCADO}"),    QString(),
        QStringLiteral("{QRL_VARIAVEISMODELO}"), QString(),
        QStringLiteral("{QRL_VALORADOTADO}"),    QString(),
        QStringLiteral("{QRL_DATALAUDO}"),       QString(),
        QStringLiteral("{QRL_EMPRESA}"),         QString(),
        QStringLiteral("{QRL_CNPJ}"),            mascaras::TextoPreenchido(cnpj),
        QStringLiteral("{QRL_CREAEMPRESA}"),     crea,
        QStringLiteral("{QRL_RT}"),              QString(),
        QStringLiteral("{QRL_CREART}"),          QString(),
        QStringLiteral("{QRL_CPFRT}"),           QString(),
    };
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
    // The selection first, so that nothing is created for a report without a record.
    CReportView* view = doc->GetReportView();
    const kit::ReportSelectedRows selecionadas =
        view ? view->GetRecordsCtrl().GetSelectedRows() : kit::ReportSelectedRows();
    if (selecionadas.GetCount() == 0) {
        fw::MessageBox(QStringLiteral("Selecione o(s) registro(s) na tabela para serem exibidos!"));
        return;
    }
    // With several rows selected the last one handed out gives the values.
    CamposLaudoCompleto campos;
    CRecordsReportControl& lista = view->GetRecordsCtrl();
    int pos = selecionadas.GetFirstSelectedRowPosition();
    while (pos >= 0) {
        kit::ReportRow* row = selecionadas.GetNextSelectedRow(pos);
        kit::ReportRecord* record = row ? row->GetRecord() : nullptr;
        if (!record)
            continue;
        const int r = record->GetIndex();
        campos.bairro = TextoDoItem(lista.ValorCampo(r, QStringLiteral("Bairro")));
        campos.municipio = TextoDoItem(lista.ValorCampo(r, QStringLiteral("Municipio")));
        campos.tipoLogradouro = TextoDoItem(lista.ValorCampo(r, QStringLiteral("Tipo de Logradouro")));
        campos.tratamento = TextoDoItem(lista.ValorCampo(r, QStringLiteral("Tratamento")));
        campos.logradouro = TextoDoItem(lista.ValorCampo(r, QStringLiteral("Logradouro")));
        campos.numero = TextoDoItem(lista.ValorCampo(r, QStringLiteral("Numero")));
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

    if (NaoSubstituivel(destino)) {
        fw::MessageBox(QStringLiteral("Não foi possível excluir o arquivo!"));
        return;
    }
    if (!g_pTerDocTemplate || !CopiarModelo(modelo, destino)) {
        fw::AfxMessageBox(IDS_NAO_FOI_POSSIVEL_CRIAR_RELATORIO);
        return;
    }
    auto* texto = qobject_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(destino, false, true));
    CTerView* terView = texto ? texto->GetTerView() : nullptr;
    if (!terView) {
        fw::AfxMessageBox(IDS_NAO_FOI_POSSIVEL_CRIAR_RELATORIO);
        return;
    }
    terView->ReplacePlaceholders(
        SubstituicoesLaudoCompleto(campos, doc->m_strImportCelula2, doc->m_strImportCelula3));
}
