#pragma once
// The photo state of a property-database document: the listed photos of the selected record,
// the current photo as edited and its undo history of eight images. A plain class, so the
// rules can be checked without windows; CFotosDoc drives it from the document's commands.

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

class CEstadoFotos {
public:
    static constexpr int kHistorico = 8;

    // Replaces the listed photos: the names as stored (the ones that resolve inside the folder,
    // in order, whether or not their file can be shown), no current photo, an empty history.
    void CarregarLista(const QStringList& names, const QString& folder);
    // The full path of listed photo i, inside the photo folder; "" outside the list.
    QString CaminhoFoto(int i) const;

    // Makes listed photo i the current photo, read afresh from its file, and clears the history;
    // an index outside the list leaves no current photo. False when i is already current.
    bool SelecionarFoto(int i);

    bool TemImagem() const { return !m_pImagemAtual.isNull(); }

    // An effect job: the image to edit, and the photo change it belongs to.
    struct Trabalho {
        QImage imagem;
        int efeito = 0;
        int parametro = 0;
        quint64 geracao = 0;
    };
    // Sets the busy mark and gives the job; false (nothing set) when busy, without a current
    // photo, for an id that is no effect or for a gamma not above 0.
    bool IniciarEfeito(int efeito, int parametro, Trabalho& trabalho);
    // Clears the busy mark. A result of the current photo becomes the current image and the
    // image before it goes onto the history; a null result, or one of a photo no longer
    // current, changes nothing. True when the image changed.
    bool ConcluirEfeito(quint64 geracao, const QImage& resultado);

    // Pushes the current image onto the history: the oldest drops out at the ninth, and what
    // redo could have brought back is discarded.
    void GuardarNoHistorico();
    void GuardarNoHistorico(const QImage& anterior);
    void LimparHistorico();

    // The update rules of the effect, undo, redo and exit commands.
    bool EfeitosHabilitados() const { return TemImagem() && !m_bOcupado; }
    bool PodeDesfazer() const { return EfeitosHabilitados() && m_nHistorico > 0; }
    bool PodeRefazer() const
    {
        return EfeitosHabilitados() && m_nHistorico < kHistorico && !m_pHistorico[m_nHistorico].isNull();
    }
    bool Ocupado() const { return m_bOcupado; }
    // False when the rule disables it.
    bool Desfazer();
    bool Refazer();

    // Changes with every change of the current photo (selection, reload).
    quint64 Geracao() const { return m_nGeracao; }

    // The folder of the listed photos and their names as stored; entry i is list item i.
    QString m_strPastaFotos;
    QStringList m_Fotos;
    // Index of the photo made current last, -1 for none.
    int m_nFotoSelecionada = -1;
    // The current photo as edited (null for none) and the file it was read from.
    QImage m_pImagemAtual;
    QString m_strImagemAtual;
    // The effect of the running or last job, and its parameter (gamma in thousandths, level).
    int m_nEfeito = 0;
    int m_nParametroEfeito = 0;
    // Slots below m_nHistorico: the images before the last effects, oldest first; from
    // m_nHistorico on: what redo brings back.
    std::array<QImage, kHistorico> m_pHistorico;
    int m_nHistorico = 0;

private:
    bool m_bOcupado = false;
    quint64 m_nGeracao = 0;
};
