/*
 * Opens the record form for a property type and waits until it closes. A call through the shell's
 * window table reaches AbrirFormularioImovel, which picks the opener, and the opener names the
 * form class and type code for abrir. There the type and record Id go into globals that outlive
 * the call, and the form gets its paths and connection string before it runs.
 */
#include "Openers.h"

#include "FrmGlebas.h"
#include "FrmImoveis_Rurais.h"
#include "FrmLojas.h"
#include "FrmLotes.h"
#include "FrmMoradias.h"
#include "FrmSitios_Historicos.h"
#include "RecordForm.h"

#include "app/ShellWindows.h"

#include <QFileInfo>

QString FormConnectionString(const QString& dbPath)
{
    // A relative path is resolved against the working directory at this call: base.mdb in C:/app
    // gives Dbq=C:/app/base.mdb.
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + QFileInfo(dbPath).absoluteFilePath() +
           QStringLiteral(";Uid=;Pwd=;");
}

namespace {

template <class Form>
int abrir(int tipo, const QString& dbPath, const QString& fotosPath, int id, int newRecordValue)
{
    // Set before the form runs, because FillList passes this code to each list query that has a ?.
    g_TipoImovelAtual = std::int16_t(tipo);
    g_IdRegistroAtual = id;
    Form form;
    form.m_strDBPath = QFileInfo(dbPath).absoluteFilePath();
    form.m_strFotosPath = fotosPath;
    form.m_strConnection = FormConnectionString(dbPath);
    form.m_nNewRecordValue = newRecordValue;
    return form.DoModal();
}

} // namespace

int AbrirFrmApartamentos(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmApartamentos>(1, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmEscritorios(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmEscritorios>(5, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmGaragens(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmGaragens>(8, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmArmazens(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmArmazens>(9, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmGlebas(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmGlebas>(6, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmImoveis_Rurais(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmImoveis_Rurais>(7, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmLojas(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmLojas>(4, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmLotes(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmLotes>(3, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmMoradias(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    // The code must agree with the switch in AbrirFormularioImovel and with the type in
    // kFormMoradias.
    return abrir<CFrmMoradias>(2, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFrmSitios_Historicos(QString dbPath, QString fotosPath, int id, int newRecordValue)
{
    return abrir<CFrmSitios_Historicos>(10, dbPath, fotosPath, id, newRecordValue);
}

int AbrirFormularioImovel(int tipo, QString dbPath, QString fotosPath, int* pId, int newRecordValue)
{
    // Null counts as 0, a new record. The pointer is only read, so the caller's Id stays as it
    // was.
    const int id = pId ? *pId : 0;
    switch (tipo) {
    case 5: AbrirFrmEscritorios(dbPath, fotosPath, id, newRecordValue); break;
    case 8: AbrirFrmGaragens(dbPath, fotosPath, id, newRecordValue); break;
    case 9: AbrirFrmArmazens(dbPath, fotosPath, id, newRecordValue); break;
    case 6: AbrirFrmGlebas(dbPath, fotosPath, id, newRecordValue); break;
    case 2: AbrirFrmMoradias(dbPath, fotosPath, id, newRecordValue); break;
    case 3: AbrirFrmLotes(dbPath, fotosPath, id, newRecordValue); break;
    case 4: AbrirFrmLojas(dbPath, fotosPath, id, newRecordValue); break;
    case 7: AbrirFrmImoveis_Rurais(dbPath, fotosPath, id, newRecordValue); break;
    case 10: AbrirFrmSitios_Historicos(dbPath, fotosPath, id, newRecordValue); break;
    // Type 1 has no case of its own and shares this branch with unknown codes; code 12 also ends
    // with g_TipoImovelAtual set to 1, not 12.
    default: AbrirFrmApartamentos(dbPath, fotosPath, id, newRecordValue); break;
    }
    // The openers' DoModal results are dropped, so 1 says nothing about how the form was closed.
    return 1;
}

void RegisterFormWindows()
{
    // The extra argument becomes newRecordValue, and the id pointer is handed on as it came, null
    // included.
    shell::windows().Register(shell::AbrirFormularioImovel,
                              [](int tipo, QString db, QString fotos, int* id, int extra) {
                                  AbrirFormularioImovel(tipo, db, fotos, id, extra);
                              });
}
