#include "ImageToolView.h"

#include "EfeitosFoto.h"
#include "FotosDoc.h"
#include "PreviewDlg.h"

#include "ChildFrame.h"
#include "QuoralApp.h"
#include "QuoralDoc.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Launcher.h"
#include "framework/MainFrame.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/Profile.h"
#include "db/TextHelpers.h"
#include "framework/ProgramFolder.h"
#include "framework/StringTable.h"
#include "widgets/Icons.h"
#include "widgets/Thumbnail.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_VISUALIZAR_IMAGEM = 32605;
constexpr int ID_EDITAR_IMAGEM = 349;

QImage celulaBranca()
{
    QImage img(CImageToolView::kLargura, CImageToolView::kAltura, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A photo decoded at about the cell's size, in its cell: white where the photo does not reach.
QImage naCelula(const QImage& foto)
{
    QImage celula = celulaBranca();
    if (foto.isNull())
        return celula;
    QPainter p(&celula);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(CImageToolView::Posicao(foto.size()), foto);
    return celula;
}

// The thumbnail of a photo; a photo that could not be read (gone from the folder since it was
// listed) leaves its cell white.
QImage celula(const QImage& foto)
{
    return naCelula(foto);
}

// The image of the active window's document, when it is a property-database document.
QImage imagemAtiva(const QPointer<CFotosDoc>& proprio)
{
    fw::Application* app = fw::Application::instance();
    fw::MainFrame* main = app ? app->mainFrame() : nullptr;
    if (!main)
        return proprio ? proprio->estado().m_pImagemAtual : QImage();
    fw::ChildFrame* frame = main->MDIGetActive();
    CFotosDoc* fotos = frame ? CFotosDoc::de(frame->GetActiveDocument()) : nullptr;
    return fotos ? fotos->estado().m_pImagemAtual : QImage();
}

// The short text of a command ("prompt\nshort"), for the menu.
QString textoMenu(int id)
{
    const QString texto = fw::LoadString(id);
    const int quebra = texto.indexOf(u'\n');
    return quebra >= 0 ? texto.mid(quebra + 1) : texto;
}

} // namespace

CImageToolView::CImageToolView(fw::Document* doc, QWidget* parent)
    : fw::View(doc, parent), m_pLista(new QListView(this)), m_pModelo(new QStandardItemModel(this)),
      m_pCarga(new kit::ThumbnailLoader(this))
{
    setObjectName(QStringLiteral("ListView"));
    connect(m_pCarga, &kit::ThumbnailLoader::thumbnailReady, this,
            [this](int i, const QString&, const QImage& foto) { mostrarMiniatura(i, celula(foto)); });
    connect(m_pCarga, &kit::ThumbnailLoader::finished, this, &CImageToolView::fimCarga);
    m_pLista->setViewMode(QListView::IconMode);
    m_pLista->setIconSize(QSize(kLargura, kAltura));
    m_pLista->setGridSize(QSize(kLargura + 24, kAltura + 36));
    m_pLista->setResizeMode(QListView::Adjust);
    m_pLista->setMovement(QListView::Static);
    m_pLista->setWrapping(true);
    m_pLista->setWordWrap(true);
    m_pLista->setUniformItemSizes(true);
    m_pLista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pLista->setContextMenuPolicy(Qt::NoContextMenu);
    m_pLista->setModel(m_pModelo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pLista);
    setFocusProxy(m_pLista);

    connect(m_pLista->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid())
                    if (CFotosDoc* f = fotos())
                        f->SelecionarFoto(atual.row());
            });
    // Enter on a thumbnail does what a double-click does (a click only makes it current).
    auto* abrir = new QAction(m_pLista);
    abrir->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    abrir->setShortcutContext(Qt::WidgetShortcut);
    m_pLista->addAction(abrir);
    connect(abrir, &QAction::triggered, this, [this] {
        if (!m_bPreviewVisivel && m_pLista->currentIndex().isValid())
            OnVisualizarImagem();
    });
    connect(m_pLista, &QListView::doubleClicked, this, [this] {
        if (!m_bPreviewVisivel)
            OnVisualizarImagem();
    });

    // The framework's print steps, which call the overrides below.
    onCommand(fw::ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(fw::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(fw::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });

    if (CFotosDoc* f = fotos()) {
        f->m_pImageToolView = this;
        connect(f, &CFotosDoc::listaMudou, this, &CImageToolView::IniciarCarga);
        connect(f, &CFotosDoc::imagemMudou, this, [this] {
            if (m_pPreview)
                m_pPreview->refit();
        });
        if (!f->estado().m_Fotos.isEmpty())
            IniciarCarga();
    }
}

CImageToolView::~CImageToolView()
{
    PararCarga();
    delete m_pPreview.data();
}

CFotosDoc* CImageToolView::fotos() const
{
    return CFotosDoc::de(GetDocument());
}

void CImageToolView::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    preview();
    if (CFotosDoc* f = fotos())
        f->m_pImageToolView = this;
}

CPreviewDlg* CImageToolView::preview()
{
    if (m_pPreview)
        return m_pPreview;
    fw::Application* app = fw::Application::instance();
    QWidget* main = app ? app->mainFrame() : nullptr;
    m_pPreview = new CPreviewDlg(main);
    m_pPreview->setGeometry(20, 320, 500, 430);
    QPointer<CFotosDoc> proprio = fotos();
    m_pPreview->setFonte([proprio] { return imagemAtiva(proprio); });
    m_pPreview->onOcultar = [this] { m_bPreviewVisivel = false; };
    if (auto* mf = qobject_cast<fw::MainFrame*>(main))
        connect(mf->mdiArea(), &QMdiArea::subWindowActivated, m_pPreview, &CPreviewDlg::refit);
    return m_pPreview;
}

QRect CImageToolView::Posicao(const QSize& foto)
{
    const int w = foto.width();
    const int h = foto.height();
    if (w <= 0 || h <= 0)
        return QRect();
    const float fx = float(kLargura) / float(w);
    const float fy = float(kAltura) / float(h);
    if (fx > fy) {
        const float s = fy;
        return QRect(int((kLargura - w * s) / 2), 0, int(w * s), int(h * s));
    }
    const float s = fx;
    return QRect(0, int((kAltura - h * s) / 2), int(w * s), int(h * s));
}

QImage CImageToolView::Miniatura(const QString& path)
{
    // Decoded straight at about the cell's size, turned upright.
    return celula(kit::loadThumbnail(path, QSize(kLargura, kAltura)));
}

void CImageToolView::IniciarCarga()
{
    PararCarga();
    m_pModelo->clear();
    CFotosDoc* f = fotos();
    if (!f)
        return;
    const CEstadoFotos& estado = f->estado();
    QStringList caminhos;
    const QIcon branco(QPixmap::fromImage(celulaBranca()));
    for (int i = 0; i < estado.m_Fotos.size(); ++i) {
        auto* item = new QStandardItem(branco, estado.m_Fotos.at(i));
        item->setEditable(false);
        m_pModelo->appendRow(item);
        caminhos << estado.CaminhoFoto(i);
    }
    if (caminhos.isEmpty())
        return;
    // Decoded on the loader's threads, or here a photo at a time when the system refuses them.
    m_bCarregando = true;
    for (int i = 0; i < caminhos.size(); ++i)
        m_pCarga->load(i, caminhos.at(i), QSize(kLargura, kAltura));
}

bool CImageToolView::PararCarga()
{
    // Nothing the loader had queued or under way arrives after this.
    m_pCarga->stop();
    if (m_bCarregando) {
        m_bCarregando = false;
        emit cargaConcluida();
    }
    return true;
}

void CImageToolView::mostrarMiniatura(int i, const QImage& img)
{
    if (i >= m_pModelo->rowCount())
        return;
    // The photo keeps its colours when selected: the label shows the selection.
    QIcon icone;
    const QPixmap pix = QPixmap::fromImage(img);
    icone.addPixmap(pix, QIcon::Normal);
    icone.addPixmap(pix, QIcon::Selected);
    m_pModelo->item(i)->setIcon(icone);
}

void CImageToolView::fimCarga()
{
    m_bCarregando = false;
    emit cargaConcluida();
}

void CImageToolView::OnVisualizarImagem()
{
    CPreviewDlg* dlg = preview();
    if (m_bPreviewVisivel) {
        dlg->hide();
        m_bPreviewVisivel = false;
    } else {
        dlg->show();
        dlg->refit();
        m_bPreviewVisivel = true;
    }
    fw::requestIdleUpdate();
}

bool CImageToolView::PodeEditarImagem() const
{
    const CFotosDoc* f = fotos();
    return m_bPreviewVisivel && f && f->estado().TemImagem();
}

void CImageToolView::OnEditarImagem()
{
    if (!PodeEditarImagem())
        return;
    const QString programa =
        fw::Profile::GetString(QStringLiteral("Settings"), QStringLiteral("EditorFotos"), QStringLiteral("xdg-open"));
    QString motivo;
    if (!fw::StartDetached(programa, {fotos()->estado().m_strImagemAtual}, QString(), &motivo))
        fw::MessageBox(QStringLiteral("Não foi possível iniciar o editor de fotos \"%1\": %2.").arg(programa, motivo),
                       QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
}

QMenu* CImageToolView::criarMenuContexto(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto adicionar = [this, menu](int id) {
        QAction* a = menu->addAction(kit::commandIcon(id), textoMenu(id));
        a->setData(id);
        fw::CmdUI ui(id, a);
        UpdateCommand(ui);
        a->setEnabled(ui.enabled());
        if (ui.check() >= 0) {
            a->setCheckable(true);
            a->setChecked(ui.check() > 0);
        }
        if (ui.textSet())
            a->setText(ui.text());
        connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
    };
    adicionar(ID_VISUALIZAR_IMAGEM);
    adicionar(ID_EDITAR_IMAGEM);
    menu->addSeparator();
    for (int id : fotos::kEfeitos)
        adicionar(id);
    menu->addSeparator();
    adicionar(ID_EDIT_UNDO);
    adicionar(ID_EDIT_REDO);
    return menu;
}

void CImageToolView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = criarMenuContexto(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool CImageToolView::OnPreparePrinting(fw::PrintInfo& info)
{
    // The frame's current type: 0 until a table is chosen, which prints page 1 alone.
    auto* frame = qobject_cast<CChildFrame*>(GetParentFrame());
    const int tipo = frame ? frame->m_nTpImovel : 0;
    // A record another user deleted since the list was read is told, never printed as another.
    if (auto* doc = qobject_cast<CQuoralDoc*>(GetDocument()); doc && !doc->RegistroAindaExiste(tipo, doc->IdSelecionado(tipo)))
        return false;
    if (!m_Impressao.Preparar(tipo, fw::ProgramPath(QStringLiteral("Report"))))
        return false;
    info.SetMinPage(1);
    info.SetMaxPage(m_Impressao.GetPageCount());
    if (!DoPreparePrinting(info)) {
        // A later job starts from an empty generator.
        m_Impressao.Encerrar();
        return false;
    }
    return true;
}

void CImageToolView::OnBeginPrinting(QPainter&, fw::PrintInfo& info)
{
    auto* doc = qobject_cast<CQuoralDoc*>(GetDocument());
    QString pasta;
    if (CQuoralApp* app = CQuoralApp::instance())
        pasta = app->m_strFotosPath;
    else if (CFotosDoc* f = fotos())
        pasta = f->estado().m_strPastaFotos;
    // Only a record of the job's own table: an Id kept from another list names another record.
    const int tipo = m_Impressao.GetTpImovel();
    const int id = doc ? doc->IdSelecionado(tipo) : 0;
    m_bExclusaoAvisada = false;
    // Deleted while the print dialog was open: its rows are not read (OnPrepareDC ends the run).
    m_bRegistroExcluido = doc && !doc->RegistroGuardado(tipo, id);
    if (m_bRegistroExcluido)
        return;
    m_Impressao.Iniciar(doc ? doc->m_strConnection : QString(), id, pasta, info.m_bPreview);
}

void CImageToolView::OnPrepareDC(QPainter& painter, fw::PrintInfo* info)
{
    fw::View::OnPrepareDC(painter, info);
    auto* doc = qobject_cast<CQuoralDoc*>(GetDocument());
    if (!info || !doc || info->m_nCurPage != info->GetFromPage())
        return;
    // Each pass of a preview shows the rows read as it began: a record deleted since is not shown.
    const int tipo = m_Impressao.GetTpImovel();
    const int id = doc->IdSelecionado(tipo);
    if (!m_bRegistroExcluido && doc->RegistroGuardado(tipo, id))
        return;
    m_bRegistroExcluido = true;
    info->m_bContinuePrinting = false;
    if (std::exchange(m_bExclusaoAvisada, true))
        return;
    // Told as every command tells it, with the list read again: after the pass, which shows no box.
    QTimer::singleShot(0, doc, [doc = QPointer<CQuoralDoc>(doc), tipo, id] {
        if (doc)
            doc->RegistroAindaExiste(tipo, id);
    });
}

void CImageToolView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    m_Impressao.ImprimirPagina(painter, info.m_nCurPage, info.m_bPreview);
}

void CImageToolView::OnEndPrinting(QPainter&, fw::PrintInfo&)
{
    m_Impressao.Encerrar();
}
