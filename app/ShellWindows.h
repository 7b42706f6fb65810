#pragma once
// What the property-database document opens from the program's modules: one table of
// entries, filled at start-up by each module from its own target (main.cpp calls their
// registrations; tests register stand-ins). A command whose entry is empty shows disabled, so
// the shell links none of the windows it opens. Each entry's key, with its signature, is
// declared here and nowhere else.

#include "framework/FactoryTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CDadosModelo;
class CModelo;
class QWidget;

namespace fw {
class DocTemplate;
class Document;
class View;
}
namespace sql {
class Connection;
class RowAccessor;
}

namespace shell {

struct WindowsTag;
// The table of the property-database document and its keys.
using Windows = fw::FactoryTable<WindowsTag>;
template <class Signature>
using Key = fw::FactoryKey<WindowsTag, Signature>;
using AnyKey = fw::FactoryAnyKey<WindowsTag>;

Windows& windows();

// Requeries the lists of a document that read the table (an editor changed its rows).
using Requery = std::function<void(const QString& table)>;

// The record form of a property type, run modally.
inline const Key<void(int tpImovel, QString dbPath, QString photoFolder, int* id, int extra)> AbrirFormularioImovel{
    1, "AbrirFormularioImovel"};
// The photo view, the pane below the record list.
inline const Key<fw::View*(fw::Document*, QWidget* parent)> PhotoView{2, "PhotoView"};
// Loads the photos of the selected record into the photo view.
inline const Key<void(fw::Document*, QStringList names, QString folder, QString unused)> CarregarFotos{
    3, "CarregarFotos"};

// The editors take the document's connection and a Requery of the document's lists.
// The companies and professionals editor, modal; first table 0 companies, 1 professionals.
inline const Key<int(const sql::Connection&, int firstTable, Requery)> EmpresasProfissionais{4, "EmpresasProfissionais"};
// The lookup-tables editor, modal.
inline const Key<int(const sql::Connection&, Requery)> TabelasAuxiliares{5, "TabelasAuxiliares"};
// The address-tables editor, modal.
inline const Key<int(const sql::Connection&, Requery)> TabelaEnderecos{6, "TabelaEnderecos"};
// The geocoding dialog, modal, on the document's connection.
inline const Key<int(const sql::Connection&)> GeoCodificar{7, "GeoCodificar"};
// The field-survey download dialog, modal.
inline const Key<int()> ConectWeb{8, "ConectWeb"};

// A sibling product's model file converted into a model of this program.
inline const Key<bool(CModelo* model, CDadosModelo* data, QString path, QString* convertedPath)> ConverterModeloExterno{
    9, "ConverterModeloExterno"};

// Document templates 2 (rich text), 3 (model) and 4 (worksheet).
inline const Key<std::unique_ptr<fw::DocTemplate>()> TemplateTexto{10, "TemplateTexto"};
inline const Key<std::unique_ptr<fw::DocTemplate>()> TemplateModelo{11, "TemplateModelo"};
inline const Key<std::unique_ptr<fw::DocTemplate>()> TemplatePlanilha{12, "TemplatePlanilha"};

// Adds command handlers of the modules to each new property-database document.
inline const Key<void(fw::Document*)> DocumentHandlers{13, "DocumentHandlers"};

// The valuation-report form on a record form's report row, run modally (the event page's
// button).
inline const Key<int(QString connection, int idLaudo, sql::RowAccessor* laudo, QString address)> EditarLaudo{
    14, "EditarLaudo"};

} // namespace shell
