// The full valuation report of the record selected in the list: the shipped rich-text template
// filled with the record's data from the database, written to the file the user names and opened
// in the rich-text window (command 414 of the property-database document).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class CQuoralDoc;

// The texts of the report's placeholders. An empty code, a code no row of its table has and a
// table's "Não informado" row give an empty text; codes print with their masks.
struct CamposLaudoCompleto {
    QString contratante;     // the valuation's requester
    QString contratada;      // the company, as below
    QString objeto;          // the unit's type, else the property type
    QString tipoNegocio;     // the kind of deal of the record's event
    QString dataVistoria;    // the inspection row's date, when the property was inspected
    QString registroImoveis; // registration, registry office and district
    QString bairro;
    QString cidade;
    QString endereco;        // street type, treatment, street, ", " number, " - " city; empty parts left out
    QString cep;
    QString fracaoIdeal;
    QString idade;
    QString dadosMercado;    // the four market codes and the market notes
    QString variaveisModelo; // the estimating equation
    QString valorAdotado;    // the value with its amount in words
    QString localLaudo;      // the valuation's place, else the city
    QString dataLaudo;       // the valuation's date, written out
    QString localData;       // "place, date." with what of them is informed; "" for neither
    QString empresa;         // the legal representative's company, else the registered company
    QString cnpj;
    QString creaEmpresa;
    QString rt;              // the technical responsible
    QString creaRt;
    QString cpfRt;
};

// The template, next to the program.
QString ModeloLaudoCompleto();

// Reads the texts for the record `id` of property type `tpImovel` (1 to 10) from the database.
// False when the record or one of its linked rows cannot be read. Never throws.
bool LerCamposLaudoCompleto(const QString& connectionString, int tpImovel, int id, CamposLaudoCompleto& campos);

// The line of place and date that closes the report: "Brasília, 3 de abril de 2025.", the place or
// the date alone when the other is not informed, nothing when neither is.
QString LocalEData(const QString& local, const QString& data);

// The placeholder, value pairs in the order they are replaced.
QStringList SubstituicoesLaudoCompleto(const CamposLaudoCompleto& campos);

// The template with its placeholders replaced, as RTF; empty when the template is no RTF.
QByteArray PreencherLaudoCompleto(QByteArrayView modelo, const QStringList& pares);

// The name proposed for the report: the user's company in it, without folder separators.
QString NomeSugeridoLaudoCompleto(const QString& razaoSocial);

// The command: reads the selected record, asks for the file, writes the filled report there and
// opens it. Every failure shows its message and leaves the chosen file as it was.
void GerarLaudoCompleto(CQuoralDoc* doc);
