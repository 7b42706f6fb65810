// Schema facts shared by the shipped-database tool, the upgrade and the tests.
#pragma once

#include "platform/database/Catalog.h"

#include <QStringList>

namespace db {

// The schema version that this program writes and expects in TabAux_Versao.
inline constexpr int kCurrentVersion = 4;
inline constexpr int kCurrentSubversion = 3;

// The stored query of schema 4.3 that the duplicates list reads.
inline constexpr const char* kConsultaDadosName = "TAB_Apartamentos Consulta Dados";

// Its SQL text, kept byte for byte as the schema defines it: nine segments joined by
// nine tabs and three blanks (636 characters in all).
#define QUORAL_RUN "\t\t\t\t\t\t\t\t\t   "
inline constexpr const char kConsultaDadosSql[] =
    "SELECT TAB_Apartamentos.Id, TAB_Apartamentos.Id_Evento, " QUORAL_RUN
    "TAB_Apartamentos.Id_Endereco, TAB_Apartamentos.Id_Condominio, " QUORAL_RUN
    "TAB_Apartamentos.Id_Vistoria, TAB_Apartamentos.Id_Laudo, " QUORAL_RUN
    "TabAux_Evento.Data_Evento, TabAux_Endereco.Municipio, " QUORAL_RUN
    "TabAux_Endereco.Logradouro_Nome, TabAux_Endereco.Numero, " QUORAL_RUN
    "TAB_Apartamentos.Area_Privativa_Coberta_Un, TabAux_Evento.Preco_total" QUORAL_RUN
    "FROM TabAux_Evento INNER JOIN (TabAux_Endereco INNER JOIN TAB_Apartamentos ON " QUORAL_RUN
    "TabAux_Endereco.[Id] = TAB_Apartamentos.[Id_Endereco]) ON " QUORAL_RUN
    "TabAux_Evento.[Id] = TAB_Apartamentos.[Id_Evento]";
#undef QUORAL_RUN
static_assert(sizeof(kConsultaDadosSql) - 1 == 636, "stored query text must keep its exact length");

// Column names of the stored query, given with the view: SQLite would otherwise name the first
// column "Id:1", as the nested join brings two columns named Id.
inline constexpr const char* kConsultaDadosColumns[] = {
    "Id",         "Id_Evento", "Id_Endereco",     "Id_Condominio", "Id_Vistoria",               "Id_Laudo",
    "Data_Evento", "Municipio", "Logradouro_Nome", "Numero",        "Area_Privativa_Coberta_Un", "Preco_total"};

// Stores the stored query with its column names (the shipped database and the upgrade to 4.3).
inline void createConsultaDadosView(sql::Catalog& cat)
{
    QStringList columns;
    for (const char* c : kConsultaDadosColumns)
        columns << QString::fromLatin1(c);
    cat.createView(QString::fromLatin1(kConsultaDadosName), QString::fromLatin1(kConsultaDadosSql), columns);
}

} // namespace db
