// The record-form dispatcher and the openers of the property types.
#pragma once

#include <QString>

// Opens the record form of the property type (1..10; any other code opens apartments) on the
// record whose Id *pId holds (0: a new record). Returns 1.
int AbrirFormularioImovel(int tipo, QString dbPath, QString fotosPath, int* pId, int newRecordValue);

// Each publishes the type and record, builds the connection string of the full database path
// and runs its form; the form's DoModal result.
int AbrirFrmApartamentos(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmEscritorios(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmGaragens(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmArmazens(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmGlebas(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmImoveis_Rurais(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmLojas(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmLotes(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmMoradias(QString dbPath, QString fotosPath, int id, int newRecordValue);
int AbrirFrmSitios_Historicos(QString dbPath, QString fotosPath, int id, int newRecordValue);

// The connection string the openers give their forms.
QString FormConnectionString(const QString& dbPath);

// Enters AbrirFormularioImovel in the property-database document's table of windows.
void RegisterFormWindows();
