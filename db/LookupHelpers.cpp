/*
 * Finds the Id of a text in a lookup table, or of a professional, and can add the row when it is
 * missing. The lookup functions return 0 for nothing found, the professional ones -1. For
 * professionals, control runs from FindOrAddEmpProf to AddEmpProf, which finds or creates the
 * company, and on to AddProfessional, which stores that company's Id. The recordsets belong to the
 * caller and are left on whichever row the search or insertion reached.
 */
#include "db/LookupHelpers.h"

#include "db/TabAuxAccessor.h"
#include "platform/database/Error.h"
#include "platform/database/Recordset.h"
#include "platform/database/Types.h"

#include <cstdio>
#include <exception>

namespace {

const QString kNotInformed = QStringLiteral("Não informado");

// Id of the first company whose CNPJ, read without its punctuation, contains `cleanCnpj`;
// 0 when none. The companies editor stores the CNPJ as its mask shows it ("00.000.000/0000-00")
// and imports store the digits, so both forms must find the same company.
std::int32_t findCompanyByCnpj(sql::Recordset* companies, const QString& cleanCnpj);

} // namespace

// "00.000.000/0000-00" becomes "00000000000000". Blanks and other characters stay, which is why
// AddEmpProf trims the result as well.
QString StripDocumentPunctuation(const QString& text)
{
    QString out = text;
    out.remove(u'.');
    out.remove(u'-');
    out.remove(u'/');
    return out;
}

std::int32_t FindOrAddAuxValue(const QString& connectionString, int tableNumber, const QString& text, bool add)
{
    CTabAuxAccessor aux;
    // A database that cannot be opened gives 0, the same answer as a text that was not found.
    if (aux.OpenAll(connectionString, tableNumber) != sql::S_OK)
        return 0;
    // FindText folds accents itself, so the accent-free spelling needs no second search.
    if (aux.FindText(text) == sql::S_OK)
        return aux.m_Id;
    if (!add)
        return 0;
    return aux.InsertText(text, tableNumber);
}

std::int32_t FindIdByFieldValue(sql::Recordset* rs, const QString& field, const QString& text, bool add, bool exact)
{
    if (!rs || text.isEmpty())
        return 0;
    try {
        const QString wanted = text.trimmed().toUpper();
        // A text of blanks only would match any row by containment: treat it as empty.
        if (wanted.isEmpty())
            return 0;
        const long count = rs->RecordCount();
        QString stored = text;
        if (count > 0) {
            // The search runs forward from the current row, so without this rows ahead of a
            // position left by an earlier call would be missed.
            rs->MoveFirst();
            stored = wanted;
            if (exact) {
                const QString name = QLatin1Char('[') + field + QLatin1Char(']');
                rs->Find(name + QStringLiteral(" = ") + sql::quoteText(wanted), 0, sql::adSearchForward);
            } else {
                // Compared in code: in a like pattern "%", "_", "*" and "?" of an imported text would
                // be wildcards and link the record to the wrong row.
                const QString key = sql::foldKey(wanted);
                // The first row that contains the key wins, so table order matters: with "NORMAL /
                // ALTO" ahead of "ALTO", a search for "ALTO" stops at the longer one. Callers that
                // need the whole text to match pass `exact`.
                while (!rs->EndOfFile()) {
                    const QVariant v = rs->value(field);
                    if (!v.isNull() && sql::foldKey(v.toString()).contains(key))
                        break;
                    rs->MoveNext();
                }
            }
            // Serves both searches: the position is 1 or more when one stopped on a row, and below
            // 1 when it ran off the end.
            if (rs->AbsolutePosition() >= 1)
                return rs->value(u"Id").toInt();
        }
        if (!add)
            return 0;
        try {
            rs->AddNew();
            rs->setValue(field, stored);
            rs->Update();
        } catch (const sql::Error&) {
            // Drops the half-made row before the error goes on, so that the recordset is not left
            // in the middle of an addition.
            rs->CancelUpdate();
            throw;
        }
        // After Update the recordset stands on the row just added, so this reads the Id the
        // database gave it.
        return rs->value(u"Id").toInt();
    } catch (const sql::Error&) {
        // Not found or not added (another user writing, a full disk): the caller tells why.
        if (add)
            throw;
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Two kinds of blank answer: "Não informado" when there is no recordset, no rows or no such Id,
// and an empty string when the row exists with a null text or reading fails.
QString LookupAuxText(sql::Recordset* rs, const QString& field, std::uint32_t id)
{
    if (!rs)
        return kNotInformed;
    try {
        if (rs->RecordCount() <= 0)
            return kNotInformed;
        rs->MoveFirst();
        rs->Find(QStringLiteral("Id = %1").arg(id), 0, sql::adSearchForward);
        if (rs->AbsolutePosition() < 1)
            return kNotInformed;
        const QVariant value = rs->value(field);
        return value.isNull() ? QString() : value.toString();
    } catch (const std::exception&) {
        return QString();
    }
}

std::int32_t FindOrAddEmpProf(sql::Recordset* professionals, sql::Recordset* companies,
                              const QString& searchField, const QString& name, bool add,
                              bool technicalResponsible, const QString& cpf, const QString& crea,
                              const QString& cnpj, const QString& tradeName, const QString& companyName,
                              const QString& companyCrea)
{
    if (!professionals || name.isEmpty())
        return -1;
    const int category = technicalResponsible ? 2 : 1;
    try {
        const QString trimmed = name.trimmed();
        professionals->MoveFirst();
        if (professionals->RecordCount() > 0) {
            // With the filter on, RecordCount counts only rows of this name and category, so the
            // same person may be registered once as legal representative and once as technical
            // responsible.
            professionals->setFilter(QLatin1Char('[') + searchField + QStringLiteral("] = ") + sql::quoteText(trimmed)
                                     + QStringLiteral(" AND [Categoria] = %1").arg(category));
            std::int32_t found = -1;
            if (professionals->RecordCount() > 0)
                found = professionals->value(u"Id").toInt();
            // The Id was copied to `found` first, because lifting the filter changes the set of
            // rows. It is lifted before either way out, so the caller sees every professional
            // again.
            professionals->setFilter(QString());
            if (found != -1)
                return found;
        }
        if (!add)
            return -1;
        // An sql::Error that AddEmpProf lets through is caught below and becomes -1; code that
        // calls AddEmpProf directly receives the exception.
        return AddEmpProf(professionals, companies, trimmed, technicalResponsible, cpf, crea, cnpj, tradeName,
                          companyName, companyCrea);
    } catch (const std::exception&) {
        return -1;
    }
}

std::int32_t AddEmpProf(sql::Recordset* professionals, sql::Recordset* companies, const QString& name,
                        bool technicalResponsible, const QString& cpf, const QString& crea, const QString& cnpj,
                        const QString& tradeName, const QString& companyName, const QString& companyCrea)
{
    if (!professionals || !companies || name.trimmed().isEmpty())
        return -1;
    try {
        // Stored as digits and searched as digits, so a company added here is found again on the
        // next call.
        const QString cleanCnpj = StripDocumentPunctuation(cnpj).trimmed();
        std::int32_t companyId = findCompanyByCnpj(companies, cleanCnpj);
        // A company is known by its CNPJ alone: without one, every professional would add one more.
        if (companyId == 0 && !cleanCnpj.isEmpty()) {
            companies->AddNew();
            companies->setValue(u"CNPJ", cleanCnpj);
            companies->setValue(u"Nome_Fantasia", tradeName);
            companies->setValue(u"Razao_Social", companyName);
            companies->setValue(u"CREA", companyCrea);
            companies->Update();
            companyId = companies->value(u"Id").toInt();
        }
        // The company is saved first because the professional's row needs its Id. Without a CNPJ
        // the Id stays 0, and that 0 is stored as the link.
        return AddProfessional(professionals, companyId, name, technicalResponsible, cpf, crea);
    } catch (const sql::Error&) {
        throw;
    } catch (const std::exception&) {
        return -1;
    }
}

std::int32_t AddProfessional(sql::Recordset* professionals, std::int32_t companyId, const QString& name,
                             bool technicalResponsible, const QString& cpf, const QString& crea)
{
    if (!professionals || name.trimmed().isEmpty())
        return -1;
    try {
        professionals->AddNew();
        professionals->setValue(u"Id_CNPJ", companyId);
        professionals->setValue(u"CPF", StripDocumentPunctuation(cpf));
        professionals->setValue(u"Nome", name.trimmed());
        professionals->setValue(u"CREA", crea);
        professionals->setValue(u"Categoria", technicalResponsible ? 2 : 1);
        professionals->Update();
        return professionals->value(u"Id").toInt();
    } catch (const sql::Error&) {
        // sql::Error derives from std::exception, so its handler has to come first; otherwise
        // database errors would end as -1 instead of reaching the caller.
        throw;
    } catch (const std::exception&) {
        return -1;
    }
}

namespace {

std::int32_t findCompanyByCnpj(sql::Recordset* companies, const QString& cleanCnpj)
{
    const QString wanted = cleanCnpj.trimmed().toUpper();
    // Every string contains the empty one, so a blank CNPJ would match the first company if it
    // were not turned away here.
    if (wanted.isEmpty() || companies->RecordCount() <= 0)
        return 0;
    // Containment also accepts part of a number, and the first company in recordset order is
    // taken. A null CNPJ reads as an empty text and cannot match.
    for (companies->MoveFirst(); !companies->EndOfFile(); companies->MoveNext())
        if (StripDocumentPunctuation(companies->value(u"CNPJ").toString()).toUpper().contains(wanted))
            return companies->value(u"Id").toInt();
    return 0;
}

} // namespace

void TraceHResult(int line, std::int32_t hr)
{
    // The code is printed as a signed decimal, so the HRESULT 0x80004005 shows as -2147467259.
    // Flushing at once keeps the line even if the program ends abruptly afterwards.
    std::printf("error: line= %d  HR= %d\n", line, static_cast<int>(hr));
    std::fflush(stdout);
}
