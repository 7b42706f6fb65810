// The full valuation report of the record selected in the list: a copy of the shipped rich-text
// template, opened as a rich-text document with its placeholders filled (command 414 of the
// property-database document).
#pragma once

#include <QString>
#include <QStringList>

class CQuoralDoc;

// The values the report takes from the selected row of the record list (by column caption).
struct CamposLaudoCompleto {
    QString bairro;
    QString municipio;
    QString tipoLogradouro;
    QString tratamento;
    QString logradouro;
    QString numero;
};

// The template, next to the program.
QString ModeloLaudoCompleto();

// The placeholder, value pairs in the order they are replaced; the company's CNPJ and CREA are
// those of the last imported workbook.
QStringList SubstituicoesLaudoCompleto(const CamposLaudoCompleto& campos, const QString& cnpj, const QString& crea);

// The name proposed for the copy: the user's company in it, without folder separators.
QString NomeSugeridoLaudoCompleto(const QString& razaoSocial);

// The command: asks for the file, writes the copy, opens it and fills it. Every failure shows
// its message and leaves the chosen file as it was.
void GerarLaudoCompleto(CQuoralDoc* doc);
