#pragma once
// The exports of a model to the sibling products' files. The model document's commands check the
// limits and ask for the target and the text fields; these only write the file, and leave the
// model and its data as they found them (the selected model's matrices rebuilt at the end).

#include <QString>

#include <vector>

class CDadosModelo;
class CModelo;

// mapeamento: six entries, each -1 or the ordinal of a text variable, for the record texts
// "Endereço", "Complemento", "Bairro", "Informante", "Telefone" (the sixth unused). A protected
// model asks for its password, which the file carries as typed. False when the file was not
// written (the old file then stays), the password was not given or does not fit in 12 bytes.
bool ExportarModeloMelkon(CModelo& modelo, CDadosModelo& dados, const QString& path,
                          const std::vector<int>& mapeamento);
bool ExportarModeloTordivex(CModelo& modelo, CDadosModelo& dados, const QString& path,
                            const std::vector<int>& mapeamento);
