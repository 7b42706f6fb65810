#pragma once
// Twelve sales of the model tests: area, rooms, price (the dependent, last).

namespace modeltest {

inline const double kArea[] = {1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980};
inline const double kQuartos[] = {3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4};
inline const double kPreco[] = {310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515};

}  // namespace modeltest
