// The masks of the codes the records keep (CPF, CNPJ, CEP, O.S.): one definition for every form
// and dialog that edits them, so a code looks the same wherever it is typed.
//
//   edit->SetEditMask(mascaras::kCPF.mascara(), mascaras::kCPF.modelo(), mascaras::kCPF.mascara());
#pragma once

#include <QString>

namespace mascaras {

struct Mascara {
    const char* mask;   // "0" a digit, any other character a literal
    const char* prompt; // what the empty places show
    QString mascara() const { return QString::fromLatin1(mask); }
    QString modelo() const { return QString::fromLatin1(prompt); }
};

inline constexpr Mascara kCPF = {"000.000.000/00", "___.___.___/__"};
inline constexpr Mascara kCNPJ = {"00.000.000/0000-00", "__.___.___/____-__"};
inline constexpr Mascara kCEP = {"00.000-000", "__.___-___"};
inline constexpr Mascara kOS = {"0000.0000.000000/0000.00.00.00", "____.____.______/____.__.__.__"};

// A masked code as it is stored and printed: what was typed, never the empty places of the mask.
// The text ends at its last filled place and loses every prompt character, so a partly typed
// O.S. "1234.5678.______/____.__.__.__" gives "1234.5678"; a text without them is returned as is.
inline QString TextoPreenchido(const QString& text)
{
    if (!text.contains(u'_'))
        return text;
    qsizetype end = text.size();
    while (end > 0 && !text[end - 1].isLetterOrNumber())
        --end;
    QString out = text.left(end);
    out.remove(u'_');
    return out;
}

// A code as a report prints it: the digits of the stored text (typed with or without the mask's
// characters) placed in the mask's digit places, "12345678" under kCEP giving "12.345-678". A
// text whose digits do not fill the mask exactly prints as typed (TextoPreenchido).
inline QString ComMascara(const Mascara& m, const QString& text)
{
    QString digitos;
    for (QChar c : text)
        if (c.isDigit())
            digitos += c;
    const QString mascara = m.mascara();
    if (digitos.isEmpty() || digitos.size() != mascara.count(u'0'))
        return TextoPreenchido(text).trimmed();
    QString out;
    qsizetype d = 0;
    for (QChar c : mascara)
        out += c == u'0' ? digitos[d++] : c;
    return out;
}

} // namespace mascaras
