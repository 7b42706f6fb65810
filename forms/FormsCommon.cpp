/*
 * Holds the record context shared by the open forms, the conversions between numbers and text, and
 * the tool bar texts. Forms find the current record through the two globals, so both have to be
 * set before a form reads them.
 */
#include "FormsCommon.h"
#include "db/TextHelpers.h"

#include "framework/ProgramFolder.h"
#include "framework/StringTable.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// Starts at 0, which is outside the types 1 to 10.
std::int16_t g_TipoImovelAtual = 0;
std::int32_t g_IdRegistroAtual = 0;

QString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
    // leaves args for the second, which writes.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(n > 0 ? std::size_t(n) + 1 : 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return QString::fromUtf8(buffer.data());
}

// The blank takes the place of the minus sign: 12.5 gives " 12.5" and -3 gives "-3". %lg keeps six
// significant digits, so 1234567 becomes " 1.23457e+06".
QString FormatDoubleSignPad(double value)
{
    const QString text = FormatString("%lg", value);
    return value >= 0 ? QStringLiteral(" ") + text : text;
}

double VariantToDouble(const QVariant& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : 0.0;
}

namespace forms {

void RegisterFormStrings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fw::AddStrings({
        {32500, "Primeiro registro"},
        {32501, "Registro anterior"},
        {32502, "Próximo registro"},
        {32503, "Último registro"},
        {32504, "Criar novo registro"},
        {32505, "Duplicar e editar registro corrente"},
        {32506, "Excluir registro corrente"},
        {32507, "Salvar o registro atual"},
        {32508, "Desfazer as alterações"},
        {32509, "Fechar a edição de dados"},
        {32510, "Incluir foto\nIncluir foto do imóvel"},
        {32511, "Excluir foto\nExcluir foto do imóvel"},
        {32512, "Ampliar foto\nMais Zoom"},
    });
}

} // namespace forms
