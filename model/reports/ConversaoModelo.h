#pragma once
// A sibling product's model file (Bravel or Melkon) turned into a new model of this program,
// saved as a .vtq file where the user chooses.

#include <QByteArray>
#include <QString>

#include <functional>

class CDadosModelo;
class CModelo;

// Recognises the file, asks to convert, fills the model and its data, asks where to save and
// saves. True when a new model was saved (its path in *convertido). A file that cannot be
// converted shows its message and saves nothing.
bool ConverterModeloExterno(CModelo* modelo, CDadosModelo* dados, const QString& path, QString* convertido);

// cancelado is set when the conversion ended with its own word: the user declined the import
// dialog, or the save failed and said why.
int ConverterModeloBravel(CModelo& modelo, CDadosModelo& dados, const QString& path, QString& convertido,
                          int& cancelado);
int ConverterModeloMelkon(CModelo& modelo, CDadosModelo& dados, const QString& path, QString& convertido,
                          int& cancelado);

// The dialog that shows the file's model data before the import ("Importar" answers IDOK); the
// model-data windows register it. While none is registered the conversion goes on.
using DialogoImportacaoIrmao = std::function<int(const QByteArray& cabecalho, bool bravel)>;
void DefinirDialogoImportacaoIrmao(DialogoImportacaoIrmao dialogo);
