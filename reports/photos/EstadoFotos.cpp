/*
 * Holds the photo list, the edited image and its undo history, and guards them against late effect
 * results. IniciarEfeito hands out a job stamped with the current generation, and ConcluirEfeito
 * accepts its result only if that generation still holds. Loading a list or selecting another
 * photo raises the generation and empties the history.
 */
#include "EstadoFotos.h"

#include "EfeitosFoto.h"

#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"

#include <QImageReader>

#include <utility>

void CEstadoFotos::CarregarLista(const QStringList& names, const QString& folder)
{
    m_strPastaFotos = folder;
    m_Fotos.clear();
    // Only the photos there are: a stored name whose file is gone or is no picture is left out,
    // and so is a name leading out of the folder. A file that waits beside its name is read.
    for (const QString& name : names) {
        const QString path = PhotoFileToRead(folder, name);
        if (!path.isEmpty() && QImageReader(path).canRead())
            m_Fotos << name;
    }
    m_pImagemAtual = QImage();
    m_strImagemAtual.clear();
    LimparHistorico();
    // With -1 here, selecting index 0 of the new list counts as a change and reads the file.
    m_nFotoSelecionada = -1;
    ++m_nGeracao;
}

QString CEstadoFotos::CaminhoFoto(int i) const
{
    if (i < 0 || i >= m_Fotos.size())
        return QString();
    return PhotoFileToRead(m_strPastaFotos, m_Fotos.at(i));
}

bool CEstadoFotos::SelecionarFoto(int i)
{
    // Reselecting the current photo must not reread it, or its edits and history would be lost.
    if (i == m_nFotoSelecionada)
        return false;
    m_nFotoSelecionada = i;
    m_pImagemAtual = QImage();
    m_strImagemAtual.clear();
    LimparHistorico();
    ++m_nGeracao;
    const QString path = CaminhoFoto(i);
    if (!path.isEmpty()) {
        m_strImagemAtual = path;
        QImageReader reader(path);
        // Applies the orientation stored in the file, so the photo is upright before any effect.
        reader.setAutoTransform(true);
        m_pImagemAtual = reader.read();
    }
    return true;
}

bool CEstadoFotos::IniciarEfeito(int efeito, int parametro, Trabalho& trabalho)
{
    if (!EfeitosHabilitados() || !fotos::EhEfeito(efeito))
        return false;
    m_nEfeito = efeito;
    m_nParametroEfeito = parametro;
    m_bOcupado = true;
    trabalho = Trabalho{m_pImagemAtual, efeito, parametro, m_nGeracao};
    return true;
}

bool CEstadoFotos::ConcluirEfeito(quint64 geracao, const QImage& resultado)
{
    // Cleared before the checks, so a stale or failed result also lets the next effect start.
    m_bOcupado = false;
    if (geracao != m_nGeracao || resultado.isNull() || !TemImagem())
        return false;
    GuardarNoHistorico(std::exchange(m_pImagemAtual, resultado));
    return true;
}

void CEstadoFotos::GuardarNoHistorico()
{
    GuardarNoHistorico(m_pImagemAtual.copy());
}

void CEstadoFotos::GuardarNoHistorico(const QImage& anterior)
{
    // When full, the images move down one slot and the oldest is lost. `anterior` must not refer
    // to a slot, as slots change before it is stored.
    if (m_nHistorico >= kHistorico) {
        for (int i = 0; i + 1 < kHistorico; ++i)
            m_pHistorico[i] = std::move(m_pHistorico[i + 1]);
        m_pHistorico[kHistorico - 1] = QImage();
        m_nHistorico = kHistorico - 1;
    }
    // A new edit ends redo: with a count of 3, slots 3 to 7 are emptied, slot 3 takes the image
    // and the count becomes 4.
    for (int i = m_nHistorico; i < kHistorico; ++i)
        m_pHistorico[i] = QImage();
    m_pHistorico[m_nHistorico++] = anterior;
}

void CEstadoFotos::LimparHistorico()
{
    for (QImage& slot : m_pHistorico)
        slot = QImage();
    m_nHistorico = 0;
}

bool CEstadoFotos::Desfazer()
{
    if (!PodeDesfazer())
        return false;
    --m_nHistorico;
    // The swap leaves the undone image in the slot Refazer looks at. Undoing at count 3 exchanges
    // with slot 2, and redoing exchanges with slot 2 again and restores the count.
    std::swap(m_pImagemAtual, m_pHistorico[m_nHistorico]);
    return true;
}

bool CEstadoFotos::Refazer()
{
    if (!PodeRefazer())
        return false;
    std::swap(m_pImagemAtual, m_pHistorico[m_nHistorico]);
    ++m_nHistorico;
    return true;
}
