#pragma once
// The year a two-digit year names, wherever the program reads one (a date typed as "7/3/24", an
// Access date literal): 00-29 are 2000-2029 and 30-99 are 1930-1999.

namespace sql {

constexpr int yearOfTwoDigits(int twoDigits)
{
    return twoDigits + (twoDigits < 30 ? 2000 : 1900);
}

} // namespace sql
