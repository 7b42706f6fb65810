#pragma once
// The photo pane below the record list: the selected record's photos as thumbnails of 100 x 90
// pixels, decoded by a loader while the window stays live. A click makes a photo current, a
// double-click shows the floating preview; the context menu offers the preview, the photo
// editor, the effects, undo and redo. The pane also prints the selected record's valuation
// report (print, direct print and preview), through its print job.

#include "framework/View.h"
#include "reports/laudo/LaudoImpressao.h"

#include <QImage>
#include <QPointer>

class CFotosDoc;
class CPreviewDlg;
class QListView;
class QMenu;
class QStandardItemModel;
namespace kit {
class ThumbnailLoader;
}

class CImageToolView : public fw::View {
    Q_OBJECT
public:
    static constexpr int kLargura = 100;
    static constexpr int kAltura = 90;

    explicit CImageToolView(fw::Document* doc, QWidget* parent = nullptr);
    // Stops the loader before the view goes.
    ~CImageToolView() override;

    void OnInitialUpdate() override;

    // Where a photo of the size is drawn in its thumbnail: the side that decides fills the cell,
    // the other is centred.
    static QRect Posicao(const QSize& foto);
    // The thumbnail of the photo file: white where the photo does not reach; the "Sem foto"
    // picture when the file cannot be read.
    static QImage Miniatura(const QString& path);

    // Rebuilds the thumbnails from the document's listed photos.
    void IniciarCarga();
    // Stops a running loader; its pending results are dropped.
    bool PararCarga();
    bool Carregando() const { return m_bCarregando; }

    // Command 32605: shows or hides the preview; 349: the photo in the outside editor.
    void OnVisualizarImagem();
    void OnEditarImagem();
    bool PreviewVisivel() const { return m_bPreviewVisivel; }
    bool PodeEditarImagem() const;

    QListView* lista() const { return m_pLista; }
    QStandardItemModel* modelo() const { return m_pModelo; }
    CPreviewDlg* preview();
    CFotosDoc* fotos() const;
    // The context menu, its actions updated through the command routing.
    QMenu* criarMenuContexto(QWidget* parent);

    // The valuation report of the record selected in the list: the three pages of the frame's
    // current type, filled from the record's rows. A preview keeps the rows until it closes.
    bool OnPreparePrinting(fw::PrintInfo& info) override;
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    // A record another user deleted since the job began (or since the print dialog opened) ends
    // the pass before its first page: nothing is printed, a preview closes, and the user is told.
    void OnPrepareDC(QPainter& painter, fw::PrintInfo* info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;
    CLaudoImpressao& impressao() { return m_Impressao; }

signals:
    // The loader has finished (or was stopped).
    void cargaConcluida();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void mostrarMiniatura(int i, const QImage& img);
    void fimCarga();

    QListView* m_pLista;
    QStandardItemModel* m_pModelo;
    QPointer<CPreviewDlg> m_pPreview;
    bool m_bPreviewVisivel = false;
    bool m_bCarregando = false;
    kit::ThumbnailLoader* m_pCarga;
    CLaudoImpressao m_Impressao;
    bool m_bRegistroExcluido = false; // the job's record was gone as the job began
    bool m_bExclusaoAvisada = false;  // and the user has been told, once a job
};
