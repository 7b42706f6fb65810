/*
 * Carries one print job of the valuation report from template files to painted pages. Preparar
 * loads the templates and counts the pages, Iniciar reads the record and builds the field filler
 * on the rows and lookups, and ImprimirPagina fills and draws one page at a time. Encerrar empties
 * all of that, and Preparar runs it first so that nothing of an earlier job remains. Without a
 * loaded record the pages are still drawn, just not filled.
 */
#include "LaudoImpressao.h"

#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTimer>

CLaudoImpressao::CLaudoImpressao() = default;

CLaudoImpressao::~CLaudoImpressao() = default;

QStringList CLaudoImpressao::Modelos(int tpImovel)
{
    const QString prefix = tpImovel == 2 ? QStringLiteral("LAUI") : tpImovel == 3 ? QStringLiteral("LAUIT")
                                                                                  : QStringLiteral("LAUP");
    return {prefix + QStringLiteral("_pag1.rpt"), prefix + QStringLiteral("_pag2.rpt"),
            prefix + QStringLiteral("_pag3.rpt")};
}

bool CLaudoImpressao::Preparar(int tpImovel, const QString& folder)
{
    Encerrar();
    // Set after Encerrar, which leaves the type alone; Iniciar later decides by it whether there
    // are values to read.
    m_nTpImovel = tpImovel;
    const bool comValores = tpImovel >= 1 && tpImovel <= 10;
    QString ausente;
    const QStringList modelos = Modelos(tpImovel);
    // A type outside 1 to 10 loads only the first template, so type 12 gives LAUP_pag1.rpt alone.
    for (int i = 0; i < (comValores ? modelos.size() : 1); ++i) {
        const QString path = QDir(folder).filePath(modelos.at(i));
        // Only the first path that fails is kept, for the message below.
        if (!m_Relatorio.LoadFromPath(path, CReportGenerator::kBody) && ausente.isEmpty())
            ausente = QDir::toNativeSeparators(path);
    }
    m_nPaginas = m_Relatorio.GetSectionCount() > 0 ? m_Relatorio.Paginate() : 0;
    if (m_nPaginas == 0) {
        Avisar(QStringLiteral("Não foi possível ler o modelo do laudo:\n%1").arg(ausente), false);
        Encerrar();
        return false;
    }
    return true;
}

void CLaudoImpressao::Iniciar(const QString& connectionString, int idRegistro, const QString& photoFolder,
                              bool preview)
{
    // The field filler was built on the lookups, so it goes before them.
    m_pCampos.reset();
    m_pLookups.reset();
    m_bRegistroCarregado = false;
    m_bAvisou = false;
    // Returns with m_bRegistroCarregado false, which makes ImprimirPagina skip the filling.
    if (m_nTpImovel < 1 || m_nTpImovel > 10)
        return; // printed without values
    if (idRegistro <= 0) {
        Avisar(QStringLiteral("Nenhum imóvel da lista está selecionado: o laudo será impresso sem dados."), preview);
        return;
    }
    if (!ReadLaudoRows(connectionString, m_nTpImovel, idRegistro, m_Rows)) {
        Avisar(QStringLiteral("Não foi possível ler os dados do imóvel selecionado: o laudo será impresso sem "
                              "eles."),
               preview);
        return;
    }
    m_pLookups = std::make_unique<CLaudoLookups>(connectionString);
    m_pCampos = std::make_unique<CLaudoCampos>(m_Rows, *m_pLookups, m_nTpImovel, photoFolder);
    m_bRegistroCarregado = true;
}

void CLaudoImpressao::ImprimirPagina(QPainter& painter, int page, bool preview)
{
    if (m_bRegistroCarregado && m_pCampos) {
        const QStringList failed = m_pCampos->PreencherCamposLaudo(m_Relatorio, page, preview);
        if (!failed.isEmpty() && !m_bAvisou) {
            // One message per job, however many pages or fields fail; Iniciar clears the mark.
            m_bAvisou = true;
            Avisar(QStringLiteral("Informação não catalogada para %1").arg(failed.front()), true);
        }
    }
    m_Relatorio.DrawPage(painter, page);
}

void CLaudoImpressao::Encerrar()
{
    m_Relatorio.ClearData();
    m_Relatorio.RemoveAll();
    m_pCampos.reset();
    m_pLookups.reset();
    m_Rows = LaudoRows();
    m_bRegistroCarregado = false;
    m_nPaginas = 0;
}

void CLaudoImpressao::Avisar(const QString& text, bool depois)
{
    if (!depois) {
        fw::MessageBox(text, QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    // Painting shows no box: the message waits until the page pass is over.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { fw::MessageBox(text, QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION); });
}
