#pragma once
// What the property-database document opens from later parts of the program: one table of
// entries by id, filled at start-up by each part from its own target (main.cpp calls their
// registrations; tests register stand-ins). A command whose entry is empty shows disabled, so
// the shell links none of the windows it opens.

#include "framework/FactoryTable.h"

#include <QString>

#include <functional>

namespace shell {

// Requeries the lists of a document that read the table (an editor changed its rows).
using Requery = std::function<void(const QString& table)>;

// The table of the property-database document.
fw::FactoryTable& windows();

// The entries and the signature each is registered with.
enum Entry : int {
    // The record form of a property type, run modally:
    //   void(int tpImovel, QString dbPath, QString photoFolder, int* id, int extra)
    AbrirFormularioImovel = 1,
    // The photo view, the pane below the record list:  fw::View*(fw::Document*, QWidget* parent)
    PhotoView,
    // Loads the photos of the selected record into the photo view:
    //   void(fw::Document*, QStringList names, QString folder, QString unused)
    CarregarFotos,
    // The editors take the document's connection and a Requery of the document's lists:
    // The companies and professionals editor, modal; first table 0 companies, 1 professionals:
    //   int(const sql::Connection&, int firstTable, Requery)
    EmpresasProfissionais,
    // The lookup-tables editor, modal:  int(const sql::Connection&, Requery)
    TabelasAuxiliares,
    // The address-tables editor, modal:  int(const sql::Connection&, Requery)
    TabelaEnderecos,
    // The geocoding dialog, modal, on the document's connection:  int(const sql::Connection&)
    GeoCodificar,
    // The field-survey download dialog, modal:  int()
    ConectWeb,
    // A sibling product's model file converted into a model of this program:
    //   bool(CModelo* model, CDadosModelo* data, QString path, QString* convertedPath)
    ConverterModeloExterno,
    // Document templates 2 (rich text), 3 (model) and 4 (worksheet):
    //   std::unique_ptr<fw::DocTemplate>()
    TemplateTexto,
    TemplateModelo,
    TemplatePlanilha,
    // Adds command handlers of later parts to each new property-database document:
    //   void(fw::Document*)
    DocumentHandlers,
};

} // namespace shell
