#pragma once
// Locales passed explicitly: the user's texts show numbers the Brazilian way; files, SQL
// and URLs use the C locale. The process locale is never changed.

#include <QLocale>

namespace fw {

// pt_BR without group separators in output ("1234,5").
QLocale displayLocale();

} // namespace fw
