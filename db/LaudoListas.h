// The lists of the valuation-report form: each lookup table it shows, those that depend on the
// property type filtered by it, and the professionals of one category. Values are bound, never
// written into the text.
//
//   LaudoListQuery q = LaudoLookupList(u"TabAux_Superficie", tpImovel);
//   box.FillFromQuery(conn, q.sql, QStringLiteral("Superficie"), QStringLiteral("Id"), sql::adCmdText, q.params);
#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

struct LaudoListQuery {
    QString sql;
    QVariantList params;
    bool isValid() const { return !sql.isEmpty(); }
};

// The rows of a lookup table the form lists, in Id order; the tables that hold rows per
// property type give those of `tpImovel`. Invalid for a table the form does not list.
LaudoListQuery LaudoLookupList(QStringView table, int tpImovel);

// The professionals of a category (1 legal representative, 2 technical responsible), by name.
LaudoListQuery LaudoProfessionalsList(int categoria);
// Every professional, for their CPF and CREA.
LaudoListQuery LaudoProfessionals();
