#pragma once
// One cell of the program's sample-data grid: a typed value shown with the user's number
// notation and its decimals, read back from what the user typed, drawn with its own alignment,
// merged with its neighbours through the grid, and written to and read from the framework's
// archive form.

#include "widgets/GridColumn.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class QPainter;

namespace fw {
class Archive;
}

class CBCGPGridItemEx {
public:
    // What an item reads of the grid that holds it.
    class Grade {
    public:
        virtual ~Grade() = default;
        // The merged block that holds the cell; invalid when none.
        virtual kit::CellRange MergedRange(int row, int column) const = 0;
        virtual CBCGPGridItemEx* Item(int row, int column) const = 0;
    };

    // Alignment bits: 2 centres, else 1 right-aligns, else left.
    enum : unsigned { AlinharDireita = 1, AlinharCentro = 2 };
    // Flag bits of the vertical place of the text, and of a value too wide for its cell.
    enum : unsigned { FlagCentroVertical = 0x20, FlagBase = 0x40, FlagTruncado = 0x1000 };

    explicit CBCGPGridItemEx(const QVariant& value = QVariant());

    void SetValue(const QVariant& value) { m_value = value; }
    const QVariant& GetValue() const { return m_value; }
    void SetDecimais(int decimais) { m_nDecimais = decimais; }
    int GetDecimais() const { return m_nDecimais; }
    void SetAlinhamento(unsigned alinhamento) { m_nAlinhamento = alinhamento; }
    unsigned GetAlinhamento() const { return m_nAlinhamento; }
    unsigned GetFlags() const { return m_flags; }
    // The item's own flag set-up, then the given bits.
    void AddFlags(unsigned flags);

    // Where the item sits (for merged blocks).
    void SetGrade(const Grade* grade, int row, int column);

    // The text shown: numbers of a real type with the user's notation and the item's decimals,
    // anything else as the grid shows it.
    QString FormatItem() const;
    // What the user typed, read as the value's type: a real with or without the thousands
    // separator; false, with the value kept, for a text that is not such a value.
    bool TextToVar(const QString& text);
    // The first item of the merged block the item belongs to; null when it is not merged, has
    // no grid, or that item does not exist.
    CBCGPGridItemEx* GetMergedMainItem() const;
    // Draws the text (of the merged block's first item when merged) inside the rectangle less
    // 3 pixels at the sides and 6 at the top and bottom, on one line with an ellipsis; marks the
    // item truncated when the text is wider.
    void OnDrawValue(QPainter& painter, const QRect& rect);

    // The archive form: the value, the data word, three texts, the option list and ten
    // numbers. Reading with testOnly checks the form and changes nothing; a short or
    // inconsistent archive throws fw::ArchiveError and leaves the item as it was.
    void WriteToArchive(fw::Archive& ar) const;
    void ReadFromArchive(fw::Archive& ar, bool testOnly);
    void Serialize(fw::Archive& ar);

    quint32 m_dwData = 0;
    QString m_strNome;
    QString m_strDescricao;
    QString m_strMascara;
    QStringList m_opcoes;
    std::array<qint32, 10> m_membros{};

private:
    QVariant m_value;
    int m_nDecimais = 2;
    unsigned m_nAlinhamento = 0;
    unsigned m_flags = 0;
    const Grade* m_pGrade = nullptr;
    int m_nRow = -1;
    int m_nColumn = -1;
};

// The framework's archive form of a text: a length prefix (a byte, or 0xFF and a wider count),
// preceded by the marker 0xFF 0xFFFE for UTF-16 characters; without it the characters are
// 8-bit. Written always as UTF-16; read in either form. A short archive throws.
void EscreverTextoArquivo(fw::Archive& ar, const QString& text);
QString LerTextoArquivo(fw::Archive& ar);
