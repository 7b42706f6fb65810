#pragma once
// Locales passed explicitly: the user's texts show numbers the Brazilian way; files, SQL
// and URLs use the C locale. The process locale is never changed.

#include <QLocale>

namespace fw {

// pt_BR: comma decimals, thousands grouped with points ("1.234,5"). Numbers typed by the user
// are read with or without the grouping.
QLocale displayLocale();

} // namespace fw
