// Lookup helpers: texts of lookup codes, codes of texts, and adding missing lookup values,
// companies and professionals. They never throw and show nothing.
//
//   int id = FindOrAddAuxValue(connectionString, 6, u"Vila Nova"_s, true); // TabAux_Bairros
//   QString uf = LookupAuxText(&rsUF, u"UF"_s, 5);
#pragma once

#include <QString>

#include <cstdint>

namespace sql { class Recordset; }

// Id of the row of lookup table `tableNumber` whose text equals `text` (case and accents
// folded; then the text with its accents removed); when there is none and `add` is set, the
// text is inserted and its new Id returned. 0 when nothing was found or added.
std::int32_t FindOrAddAuxValue(const QString& connectionString, int tableNumber, const QString& text, bool add);

// On an open lookup recordset: Id of the first row whose `field` equals (exact) or contains the
// text, trimmed and in capitals (case and accents folded; "%", "_", "*" and "?" are plain characters); with `add`, a row holding that text is added when none matches.
// The recordset is left on the row found or added. 0 when none, or on any error without `add`;
// with `add`, a database error (another user writing, a full disk) throws its sql::Error, for
// the caller to tell why.
std::int32_t FindIdByFieldValue(sql::Recordset* rs, const QString& field, const QString& text, bool add, bool exact);

// Text of `field` in the row whose Id is `id`: "Não informado" without a recordset, on an empty
// one or for an Id that no row has; "" when the value is Null or reading fails.
QString LookupAuxText(sql::Recordset* rs, const QString& field, std::uint32_t id);

// Id of the professional `name` in category 2 (technical responsible) or 1 (legal
// representative); when missing and `add` is set, adds the company (found by its CNPJ with the
// punctuation ignored, stored as digits only) when it is missing too, then the professional. -1 when not found and not added, or on
// any error. Without a CNPJ no company is found or added: the professional's Id_CNPJ is 0.
std::int32_t FindOrAddEmpProf(sql::Recordset* professionals, sql::Recordset* companies,
                              const QString& searchField, const QString& name, bool add,
                              bool technicalResponsible, const QString& cpf, const QString& crea,
                              const QString& cnpj, const QString& tradeName, const QString& companyName,
                              const QString& companyCrea);

// Adds the professional `name` in category 2 (technical responsible) or 1 (legal representative),
// without looking for a namesake first, and the company as FindOrAddEmpProf does; the new Id, or
// -1 on an error of the recordsets. The database's own refusal (a full disk, a lock) passes out as
// sql::Error, for the caller to tell with its reason. For a person the caller has told apart from
// the namesakes already stored.
std::int32_t AddEmpProf(sql::Recordset* professionals, sql::Recordset* companies, const QString& name,
                        bool technicalResponsible, const QString& cpf, const QString& crea, const QString& cnpj,
                        const QString& tradeName, const QString& companyName, const QString& companyCrea);

// Adds the professional `name` to the company `companyId` (0 for none) in category 2 (technical
// responsible) or 1 (legal representative), without looking for anyone first; the new Id, or -1
// on an error of the recordset, the database's refusal passing out as AddEmpProf's does. The CPF
// is stored without its punctuation.
std::int32_t AddProfessional(sql::Recordset* professionals, std::int32_t companyId, const QString& name,
                             bool technicalResponsible, const QString& cpf, const QString& crea);

// Writes "error: line= %d  HR= %d\n" to the standard output.
void TraceHResult(int line, std::int32_t hr);

// A CNPJ or CPF as stored: without ".", "-" and "/".
QString StripDocumentPunctuation(const QString& text);
