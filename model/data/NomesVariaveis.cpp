/*
 * Refuses empty and repeated variable names by comparing a reduced key of each name instead of its
 * text, and hands a refusal on as a message id for one shared message box.
 */
#include "NomesVariaveis.h"

#include "DataIds.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"

namespace modeldata {

QString ChaveNome(const QString& nome)
{
    // Form D splits an accented letter into its base letter and a combining mark, and the loop
    // below drops the marks: " Área" and "AREA" both give "area".
    const QString decomposto = nome.trimmed().toLower().normalized(QString::NormalizationForm_D);
    QString chave;
    chave.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            chave.append(c);
    return chave;
}

int ConferirNome(const QStringList& nomes, int indice, const QString& nome)
{
    const QString chave = ChaveNome(nome);
    if (chave.isEmpty())
        return IDS_NOME_VAZIO;
    // The entry at `indice` is skipped, or a name already in the list would count as its own
    // repetition.
    for (int i = 0; i < nomes.size(); ++i)
        if (i != indice && ChaveNome(nomes[i]) == chave)
            return IDS_NOME_REPETIDO;
    return 0;
}

int PrimeiroNomeInvalido(const QStringList& nomes, int* mensagem)
{
    for (int i = 0; i < nomes.size(); ++i) {
        if (const int m = ConferirNome(nomes, i, nomes[i])) {
            if (mensagem)
                *mensagem = m;
            return i;
        }
    }
    return -1;
}

void MostrarNomeInvalido(int mensagem, const QString& nome)
{
    fw::AfxMessageBox(fw::FormatMessage(fw::LoadString(mensagem), {nome.trimmed()}), fw::MB_ICONEXCLAMATION);
}

}  // namespace modeldata
