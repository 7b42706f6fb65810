#pragma once
// The photo side of a property-database document: its photo state, the effect worker with the
// undo history, and the commands of the effects, undo, redo, the preview and the photo editor,
// added to the document's command map. One per document, a child object of the document.

#include "EstadoFotos.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>
#include <thread>

namespace fw {
class Document;
}
class CImageToolView;

class CFotosDoc : public QObject {
    Q_OBJECT
public:
    explicit CFotosDoc(fw::Document* doc);
    // Waits for a running effect: it edits a copy, but its result must not outlive the document.
    ~CFotosDoc() override;

    // The photo side of the document, or null when it has none.
    static CFotosDoc* de(const fw::Document* doc);

    fw::Document* documento() const { return m_pDoc; }
    CEstadoFotos& estado() { return m_estado; }
    const CEstadoFotos& estado() const { return m_estado; }

    // The selected record's photos, as stored, in the folder: the list changes, no photo is
    // current and the history is cleared; the photo view rebuilds its thumbnails.
    void CarregarFotos(const QStringList& names, const QString& folder, const QString& unused);
    // Makes listed photo i current (nothing when it already is).
    void SelecionarFoto(int i);

    // The command handlers.
    void OnEfeito(int efeito);
    void OnGamma();
    void OnPseudoSegmentacao();
    void OnEditUndo();
    void OnEditRedo();
    void OnVisualizarImagem();
    void OnEditarImagem();

    // Waits for the running effect and hands its result over (tests and closing).
    void AguardarEfeito();

    // The document's photo view; set by the view.
    QPointer<CImageToolView> m_pImageToolView;

signals:
    // The current image changed (selection, effect, undo, redo): the preview re-fits.
    void imagemMudou();
    // The listed photos changed: the view rebuilds its thumbnails.
    void listaMudou();

private:
    void registrarComandos();
    void iniciar(int efeito, int parametro);
    void concluir();

    fw::Document* m_pDoc;
    CEstadoFotos m_estado;
    // The running effect's thread, and where it leaves its result.
    std::thread m_worker;
    std::shared_ptr<QImage> m_pResultado;
    quint64 m_nGeracaoTrabalho = 0;
};
