// UTF-8 <-> wide text for the model's texts (the spreadsheet engine speaks UTF-8).
#pragma once

#include <string>
#include <string_view>

std::string ParaUtf8(std::wstring_view w);
// Invalid sequences become U+FFFD.
std::wstring DeUtf8(std::string_view s);
