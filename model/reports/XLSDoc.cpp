#include "XLSDoc.h"

#include "ConversaoModelo.h"
#include "XLSFrame.h"

#include "model/data/MlkImportSettingsDialog.h"
#include "model/data/PropModelSheet.h"
#include "model/data/XLSGridCtrl.h"
#include "model/data/XLSTipoVar.h"

#include "ShellWindows.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/MotorPlanilha.h"
#include "model/doc/VantroDoc.h"
#include "widgets/SheetTabs.h"

#include "framework/ProgressDialog.h"
#include "platform/threads/Stop.h"
#include "platform/threads/Threads.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

const QString kInsuficiente = QStringLiteral("Número insuficiente de dados e/ou variáveis!");

// The file that is no workbook (or one the engine cannot read): named, with the engine's reason.
void naoLido(const QString& path, const QString& motivo)
{
    fw::AfxMessageBox(QStringLiteral("Não foi possível ler o arquivo \"%1\" como planilha.\n\nMotivo: %2")
                          .arg(QDir::toNativeSeparators(path), motivo),
                      fw::MB_ICONEXCLAMATION);
}

std::filesystem::path caminhoCatalogo()
{
    return QDir(fw::ProgramFolder()).filePath(QStringLiteral("ListaVar.dat")).toStdString();
}

// What the worksheet window takes from the catalogue of standard variables.
struct Catalogo {
    std::vector<CListaVariaveis::CEntradaLista> areas, tipologias;
    std::wstring erro;
};

// Whether two looks at a path found the same file, unchanged.
bool mesmoArquivo(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The catalogue as its file is now: read once, and again only when the file changed, so that an
// opening does not start a second reader for a file that is the same every time.
Catalogo catalogoAtual(ISpreadsheetEngine* motor)
{
    struct Guardado {
        std::mutex m;
        std::optional<Catalogo> catalogo;
        std::string caminho;
        struct stat st {};
    };
    static Guardado guardado;
    const std::filesystem::path caminho = caminhoCatalogo();
    struct stat st {};
    const bool existe = ::stat(caminho.c_str(), &st) == 0;
    if (existe) {
        const std::lock_guard lock(guardado.m);
        if (guardado.catalogo && guardado.caminho == caminho.native() && mesmoArquivo(guardado.st, st))
            return *guardado.catalogo;
    }
    const CListaVariaveis lista(caminho, motor);
    Catalogo lido{lista.Areas, lista.Tipologias, lista.Erro};
    // Only a catalogue read whole, from a file that did not change meanwhile, is kept; a failure
    // (a reader that could not start) is tried again.
    struct stat depois {};
    if (existe && lido.erro.empty() && ::stat(caminho.c_str(), &depois) == 0 && mesmoArquivo(st, depois)) {
        const std::lock_guard lock(guardado.m);
        guardado.catalogo = lido;
        guardado.caminho = caminho.native();
        guardado.st = st;
    }
    return lido;
}

}  // namespace

QString CXLSDoc::AvisoLinhasVazias(const std::vector<int>& linhas)
{
    // A run of three rows or more reads "30 a 45"; a long list ends with how many more there are.
    constexpr int kMaximo = 10;
    QStringList trechos;
    int restantes = 0;
    for (size_t i = 0; i < linhas.size();) {
        size_t j = i;
        while (j + 1 < linhas.size() && linhas[j + 1] == linhas[j] + 1)
            ++j;
        if (j - i < 2)
            j = i;
        if (trechos.size() < kMaximo)
            trechos << (j == i ? QString::number(linhas[i]) : QStringLiteral("%1 a %2").arg(linhas[i]).arg(linhas[j]));
        else
            restantes += int(j - i + 1);
        i = j + 1;
    }
    QString lista = trechos.join(QStringLiteral(", "));
    if (restantes > 0)
        lista += QStringLiteral(" e outras %1").arg(restantes);
    else if (trechos.size() > 1)
        lista = trechos.mid(0, trechos.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + trechos.back();
    return linhas.size() == 1 ? QStringLiteral("A linha %1 da planilha está vazia e fica fora do modelo.").arg(lista)
                              : QStringLiteral("As linhas %1 da planilha estão vazias e ficam fora do modelo.").arg(lista);
}

// The two readings of an opening, each on a thread of its own when the system gives one, or done
// by whoever waits for them. A stop ends both (their reader processes are killed). What the
// readings share lives as long as the last of them: a thread held where no stop reaches it (a file
// on a share that does not answer) is let go when the opening ends, never waited for.
struct CXLSDoc::Leitura {
    struct Estado {
        explicit Estado(const QString& path) : caminho(path.toStdString()), motor(g_pXlsEngine) {}

        // `parado`, when given, is asked at every slice of the readers' waits (it keeps the
        // window alive where the reading runs on the interface thread).
        void lerPasta(const std::function<bool()>& parado)
        {
            const thr::StopScope scope([&] { return verParada(parado); });
            try {
                pasta = motor->Open(caminho);
            } catch (...) {
                falha = std::current_exception();
            }
        }
        void lerCatalogo(const std::function<bool()>& parado)
        {
            const thr::StopScope scope([&] { return verParada(parado); });
            try {
                catalogo = catalogoAtual(motor.get());
            } catch (...) {
                // The windows go on without areas and typologies, as with an unreadable catalogue.
            }
        }
        bool verParada(const std::function<bool()>& parado)
        {
            if (parado && parado())
                parar = true;
            return parar.load();
        }
        void terminou(bool& feita)
        {
            const std::lock_guard lock(m);
            feita = true;
            --emCurso;
            cv.notify_all();
        }

        const std::string caminho;
        // A reading let go may still be in the engine when the program ends: it holds its own.
        const SpreadsheetEnginePtr motor;
        std::atomic<bool> parar{false};
        std::mutex m;
        std::condition_variable cv;
        int emCurso = 0;  // readings on threads of their own that have not ended
        bool pastaComecada = false;  // the workbook's reading thread is running
        bool pastaFeita = false, catalogoFeito = false;
        SpreadsheetWorkbookPtr pasta;
        std::exception_ptr falha;
        std::optional<Catalogo> catalogo;
    };

    explicit Leitura(const QString& path) : e(std::make_shared<Estado>(path)) {}
    ~Leitura()
    {
        e->parar = true;
        std::unique_lock lock(e->m);
        // A stopped reading ends within a slice of its wait; one that does not is let go.
        e->cv.wait_for(lock, std::chrono::milliseconds(500), [this] { return e->emCurso == 0; });
        for (auto [t, feita] : {std::pair{&tPasta, e->pastaFeita}, std::pair{&tCatalogo, e->catalogoFeito}}) {
            if (!t->joinable())
                continue;
            if (feita)
                t->join();
            else
                t->detach();
        }
    }

    void comecar()
    {
        e->emCurso = 2;
        const bool aparte = thr::tryStart(tPasta, [e = e] {
            {
                const std::lock_guard lock(e->m);
                e->pastaComecada = true;
            }
            e->cv.notify_all();
            e->lerPasta({});
            e->terminou(e->pastaFeita);
        });
        if (!aparte) {
            pastaAqui = true;
            e->terminou(e->pastaFeita);
        }
        if (!thr::tryStart(tCatalogo, [e = e] { e->lerCatalogo({}); e->terminou(e->catalogoFeito); })) {
            catalogoAqui = true;
            e->terminou(e->catalogoFeito);
        }
        // The workbook's reading is what the opening waits for: it must begin now, not after the
        // frame. A thread just started often waits for the processor of the thread that started it
        // (the scheduler puts it there), and this one goes on making the frame for milliseconds;
        // waiting here until the reading has begun costs a tenth of a millisecond.
        if (aparte) {
            std::unique_lock lock(e->m);
            e->cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return e->pastaComecada; });
        }
    }
    // On the thread that waits: what no thread could take is read here, then the threads are
    // waited for, `parado` asked between slices.
    void esperar(const std::function<bool()>& parado)
    {
        if (std::exchange(pastaAqui, false))
            e->lerPasta(parado);
        if (std::exchange(catalogoAqui, false) && !e->parar)
            e->lerCatalogo(parado);
        std::unique_lock lock(e->m);
        while (e->emCurso > 0 && !e->parar) {
            e->cv.wait_for(lock, std::chrono::milliseconds(25));
            lock.unlock();
            e->verParada(parado);
            lock.lock();
        }
    }
    bool pronta()
    {
        const std::lock_guard lock(e->m);
        return e->emCurso == 0 && !pastaAqui && !catalogoAqui;
    }

    const std::shared_ptr<Estado> e;
    std::thread tPasta, tCatalogo;
    bool pastaAqui = false, catalogoAqui = false;  // no thread: read by whoever waits
};

CXLSDoc::CXLSDoc() = default;
CXLSDoc::~CXLSDoc() = default;

void CXLSDoc::PrepareOpenDocument(const QString& path)
{
    if (!g_pXlsEngine)
        return;
    m_leitura = std::make_unique<Leitura>(path);
    m_leitura->comecar();
}

CXLSTabView* CXLSDoc::GetTabView() const
{
    for (fw::View* v : views())
        if (auto* t = qobject_cast<CXLSTabView*>(v))
            return t;
    return nullptr;
}

bool CXLSDoc::OnOpenDocument(const QString& path)
{
    // The file is opened by its reading alone, off this thread: a file on a share that does not
    // answer must not hold the window, and one that cannot be read is told with its reason.
    DeleteContents();
    m_nPlanilhas = 0;
    try {
        if (!g_pXlsEngine)
            throw SpreadsheetError(SpreadsheetStatus::InternalError, "no spreadsheet engine");
        if (!m_leitura || m_leitura->e->caminho != path.toStdString()) {
            m_leitura = std::make_unique<Leitura>(path);
            m_leitura->comecar();
        }
        // Opened for reading only: the engine never writes a source workbook back. Most workbooks
        // are read before the window is made; a long reading shows its progress window.
        const std::unique_ptr<Leitura> leitura = std::move(m_leitura);
        // Every workbook shows at least one sheet: its grid is made while the reading runs.
        CXLSTabView* tabs = GetTabView();
        if (!tabs)
            throw SpreadsheetError(SpreadsheetStatus::InternalError, "no sheet tabs");
        tabs->CriarPlanilhas(1);
        bool cancelado = false;
        if (!leitura->pronta()) {
            fw::ProgressDialog progresso(QStringLiteral("Abrir planilha"), fw::modalParent());
            progresso.label()->setText(QStringLiteral("Lendo a planilha \"%1\" ... Aguarde!")
                                           .arg(QFileInfo(path).fileName()));
            progresso.reporter().setRange(0, 0);
            progresso.setShowDelay(300);
            progresso.run([&](fw::ProgressReporter& reporter) {
                leitura->esperar([&] { return reporter.stopRequested(); });
            });
            // A click heard as the reading ended counts too.
            cancelado = progresso.stopRequested();
        }
        // "Cancelar" opens nothing and says nothing.
        if (cancelado || leitura->e->parar)
            return false;
        if (leitura->e->falha)
            std::rethrow_exception(leitura->e->falha);
        m_pWorkbook = std::move(leitura->e->pasta);
        // The catalogue after the workbook: a reader that cannot run is told once, for the workbook.
        if (leitura->e->catalogo) {
            if (!leitura->e->catalogo->erro.empty())
                fw::AfxMessageBox(QString::fromStdWString(leitura->e->catalogo->erro), fw::MB_ICONEXCLAMATION);
            m_areas = std::move(leitura->e->catalogo->areas);
            m_tipologias = std::move(leitura->e->catalogo->tipologias);
        }
        m_nPlanilhas = m_pWorkbook->WorksheetCount();
        if (m_nPlanilhas <= 0) {
            m_pWorkbook->AddWorksheet("Plan1");
            m_nPlanilhas = 1;
        }
        tabs->CriarPlanilhas(m_nPlanilhas);
        // The window opens on the first sheet the workbook shows, as the office suites do.
        int primeira = -1;
        for (int i = 1; i <= m_nPlanilhas; ++i) {
            const SpreadsheetWorksheetPtr planilha = m_pWorkbook->Worksheet(i);
            if (primeira < 0 && !planilha->Hidden())
                primeira = i - 1;
            tabs->AnexarPlanilha(planilha.get(), i);
        }
        tabs->GetTabCtrl()->SetCurSel(std::max(primeira, 0));
        SetModifiedFlag(false);
        // What the reading had to change (a text cut to what a cell holds) is told by sheet and cell.
        if (const QString aviso = QString::fromUtf8(m_pWorkbook->ReadingNotice()); !aviso.isEmpty())
            fw::AfxMessageBox(QStringLiteral("O arquivo \"%1\" foi aberto, mas %2.").arg(QDir::toNativeSeparators(path), aviso),
                              fw::MB_ICONINFORMATION);
        return true;
    } catch (const std::exception& e) {
        naoLido(path, QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        naoLido(path, QStringLiteral("falha desconhecida"));
        return false;
    }
}

QString CXLSDoc::PropostaNomeModelo(const QString& path)
{
    if (path.endsWith(QLatin1String(".vtq"), Qt::CaseInsensitive))
        return path;
    const qsizetype ponto = path.lastIndexOf(u'.');
    // A dot in a folder's name is no extension.
    if (ponto < 0 || ponto < path.lastIndexOf(u'/'))
        return path;
    return path.left(ponto) + QStringLiteral(".vtq");
}

bool CXLSDoc::OnSaveDocument(const QString& path)
{
    CXLSFrame* frame = m_pFrame;
    CXLSTabView* tabs = GetTabView();
    CXLSGridView* view = tabs ? tabs->GetCurrentGridView() : nullptr;
    if (!frame || !view)
        return false;
    CXLSGridCtrl* grade = view->GetGridCtrl();

    const int c = frame->GetColunaInicial();
    const int C = frame->GetColunaFinal();
    const int r = frame->GetLinhaInicial();
    const int R = frame->GetLinhaFinal();
    const bool nomes = frame->GetPrimeiraLinha();
    const int nV = C - c + 1;
    int nD = nomes ? R - r : R - r + 1;
    // The pane's numbers may have been typed: a block outside the sheet's used range is refused too.
    const bool fora = c < std::max(1, grade->m_nPrimeiraColunaUsada) || r < std::max(1, grade->m_nPrimeiraLinhaUsada) ||
                      C > grade->GetColumnCount() || R > grade->GetRowCount();
    if (nV < 2 || nD < nV || fora) {
        fw::AfxMessageBox(kInsuficiente);
        return false;
    }
    // A wholly empty row is no sale: it stays out of the model, and the user hears which it was.
    const std::vector<int> vazias = grade->LinhasVazias(nomes, r, R, c, C);
    if (!vazias.empty()) {
        fw::AfxMessageBox(AvisoLinhasVazias(vazias), fw::MB_ICONINFORMATION);
        nD -= int(vazias.size());
        if (nD < nV) {
            fw::AfxMessageBox(kInsuficiente);
            return false;
        }
    }

    QStringList listaNomes;
    for (int k = c; k <= C; ++k)
        listaNomes << (nomes ? grade->TextoCelula(r, k) : grade->GetColumnHeading(k - 1));

    CXLSTipoVar tipos;
    tipos.m_pTipos = &grade->m_tipos;
    tipos.m_nColunaInicial = c;
    tipos.m_nColunaFinal = C;
    tipos.m_nLinhaInicial = r;
    tipos.m_nLinhaFinal = R;
    tipos.m_bPrimeiraLinha = nomes;
    tipos.m_pNomes = &listaNomes;
    tipos.m_pGradeXLS = grade;
    if (tipos.DoModal() != fw::IDOK)
        return false;
    // A word in a numeric column stops here, before the user fills in the model's properties.
    if (const std::optional<QString> erro = grade->ConferirNumeros(nomes, r, R, c, C)) {
        fw::AfxMessageBox(*erro, fw::MB_ICONEXCLAMATION);
        return false;
    }

    int numericas = 0;
    for (int k = c; k <= C; ++k)
        numericas += grade->ColunaTexto(k) ? 0 : 1;
    CModelo modelo;
    CDadosModelo dados(g_pXlsEngine.get());
    dados.Modelo = &modelo;
    modelo.Inicializar(nV, numericas, nD, 1, 100);
    modelo.Identificacao.AreaConcentracao = frame->GetArea();
    modelo.Identificacao.Tipologia = frame->GetTipologia();
    grade->CriarVariaveis(&modelo, nomes, r, c);

    CListaVariaveis catalogo(caminhoCatalogo(), g_pXlsEngine.get());
    modeldoc::CPropModelSheetDados folha;
    folha.Aparencia = 4;
    folha.Catalogo = &catalogo;
    folha.Identificacao = modelo.Identificacao;
    folha.Variaveis = modelo.Variaveis;
    folha.Senha = modelo.Senha;
    folha.Protegido = modelo.Protegido;
    folha.TipoSenha = modelo.TipoSenha;
    folha.Desbloqueado = modelo.Desbloqueado;
    if (ExecutarPropModelSheet(folha) == fw::IDCANCEL)
        return false;
    // The names page may have added, dropped or moved variables: each kept one still takes the
    // column it came from, a new one has none.
    const int nvNovo = int(folha.Variaveis.Tipo.size());
    std::vector<int> colunas(size_t(std::max(0, nvNovo)), 0);
    for (int j = 0; j < nvNovo; ++j) {
        if (folha.Origens.empty())
            colunas[size_t(j)] = j < nV ? c + j : 0;
        else if (size_t(j) < folha.Origens.size() && folha.Origens[size_t(j)].first == 2 &&
                 folha.Origens[size_t(j)].second >= 0 && folha.Origens[size_t(j)].second < nV)
            colunas[size_t(j)] = c + folha.Origens[size_t(j)].second;
    }
    if (nvNovo < 2) {
        fw::AfxMessageBox(kInsuficiente);
        return false;
    }
    const int numNovo = int((folha.Variaveis.Tipo.array() != 2).count());
    modelo.Inicializar(nvNovo, numNovo, nD, 1, 100);
    modelo.Identificacao = folha.Identificacao;
    modelo.Variaveis = folha.Variaveis;
    modelo.Senha = folha.Senha;
    modelo.Protegido = folha.Protegido;
    modelo.TipoSenha = folha.TipoSenha;
    modelo.Desbloqueado = folha.Desbloqueado;
    // The variable the sheet classified "Dependente" is the model's dependent.
    modelo.DefinirDependente();

    dados.Inicializar(&modelo, true, true);
    std::vector<int> linhas;
    for (int linha = nomes ? r + 1 : r; linha <= R; ++linha)
        if (!std::binary_search(vazias.begin(), vazias.end(), linha))
            linhas.push_back(linha);
    QString erro;
    if (!grade->CopiarDados(&dados, linhas, colunas, &erro)) {
        fw::AfxMessageBox(erro.isEmpty() ? kInsuficiente : erro, fw::MB_ICONEXCLAMATION);
        return false;
    }

    const QString destino =
        fw::GetSaveFileName(fw::LoadString(fw::AFX_IDS_SAVEFILE), PropostaNomeModelo(path),
                            QStringLiteral("Modelos do Vantro (*.vtq)"), QStringLiteral("vtq"));
    if (destino.isEmpty() || !CVantroDoc::ArquivoLivre(destino))
        return false;
    if (!CVantroDoc::GravarModelo(dados, destino)) {
        if (!dados.Erro.Cancelado && !dados.Erro.Texto.empty())
            fw::AfxMessageBox(QString::fromStdWString(dados.Erro.Texto), fw::MB_ICONEXCLAMATION);
        return false;
    }
    if (g_pVantroDocTemplate)
        g_pVantroDocTemplate->OpenDocumentFile(destino, true, true);
    // The workbook is as it was: nothing to save there.
    SetModifiedFlag(false);
    return true;
}

void RegistrarDocumentoPlanilha()
{
    fw::AddStrings({
        {CXLSDoc::IDR_XLSTYPE,
         "\nExcel\nExcel\nPlanilha do Excel (*.xls)\n.xls\nOffice11.Document\nPlanilha do MS Ecel"},
        {CXLSFrame::IDS_BARRA_EDICAO, "Barra de Edição"},
        {CXLSFrame::ID_PANE, "Planilha do Excel"},
    });
    shell::windows().Register(shell::TemplatePlanilha, [] {
        return std::make_unique<fw::DocTemplate>(
            CXLSDoc::IDR_XLSTYPE, fw::LoadString(CXLSDoc::IDR_XLSTYPE), [] { return new CXLSDoc; },
            [] { return new CXLSFrame; }, [](fw::Document* doc) -> fw::View* { return new CXLSTabView(doc); });
    });
}

void RegistrarDialogoImportacaoIrmao()
{
    DefinirDialogoImportacaoIrmao([](const QByteArray& cabecalho, bool bravel) {
        CMlkImportSettingsDialog dlg;
        if (bravel)
            dlg.m_pCabecalhoBravel = &cabecalho;
        else
            dlg.m_pCabecalhoMelkon = &cabecalho;
        return dlg.DoModal();
    });
}
