#pragma once
// The rule every place that names variables follows: a name is not empty and no other variable
// has it, letter case and accents aside.

#include <QString>
#include <QStringList>

namespace modeldata {

// The name as compared: trimmed, lower case, without accents.
QString ChaveNome(const QString& nome);
// The message id that refuses the name at `indice` of the list, 0 when it is fine. An index of
// -1 checks a new name against the whole list.
int ConferirNome(const QStringList& nomes, int indice, const QString& nome);
// The first name of the list that ConferirNome refuses: its index, or -1; *mensagem gets the id.
int PrimeiroNomeInvalido(const QStringList& nomes, int* mensagem = nullptr);
// Shows the refusal of a name (the message id ConferirNome gave).
void MostrarNomeInvalido(int mensagem, const QString& nome);

}  // namespace modeldata
