// The four rows a valuation report is printed from: the property row of the record, and the
// valuation-report, address and inspection rows that it links to.
//
//   LaudoRows rows;
//   if (ReadLaudoRows(connectionString, tpImovel, id, rows)) { auto v = rows.laudo.value(u"Solicitante"); }
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// One row read whole: its column names in order and their values.
struct LaudoRow {
    QStringList names;
    QVariantList values;

    bool isEmpty() const { return names.isEmpty(); }
    // The column of that name (letter case ignored, as the database compares names); nothing
    // when the row has no such column. A null column gives a null value.
    std::optional<QVariant> value(QStringView name) const;
};

struct LaudoRows {
    LaudoRow imovel;   // the property row, of the type's own table
    LaudoRow laudo;    // TabAux_Laudo_Avaliacao
    LaudoRow endereco; // TabAux_Endereco
    LaudoRow vistoria; // TabAux_Vistoria
};

// The record table of a property type 1 to 10 ("TAB_Apartamentos" ...); "" outside.
QString PropertyTableName(int tpImovel);

// Reads the property row of type `tpImovel` with that Id, then the rows its Id_Laudo,
// Id_Endereco and Id_Vistoria name, each by its key with the Id bound. False, with every row
// empty, when the type is outside 1 to 10, the database cannot be read, a row is missing or a
// link holds no number. Never throws.
bool ReadLaudoRows(const QString& connectionString, int tpImovel, int id, LaudoRows& rows);
