// What every record form and tab page stands on: the record context that the openers publish,
// the tab-page base with its load and save hooks, the label style, three small conversions and
// the texts of the forms' tool bar.
#pragma once

#include "widgets/LabelStyle.h"
#include "widgets/PropertyPage.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Property type (1..10) and Id of the record a form shows; the forms move the Id as they
// navigate, insert and delete.
extern std::int16_t g_TipoImovelAtual;
extern std::int32_t g_IdRegistroAtual;

// The font of one control; its colours stay with the style.
class CLabelStyle : public kit::LabelStyle {};

// A tab page of a record form: it copies the record buffers the form gave it into its controls
// (CarregarDados) and back (SalvarDados).
class CXTPPropertyPageEx : public kit::PropertyPage {
    Q_OBJECT
public:
    explicit CXTPPropertyPageEx(int templateId, int captionId = 0, QWidget* parent = nullptr)
        : kit::PropertyPage(templateId, captionId, parent)
    {
    }
    virtual bool CarregarDados() { return true; }
    virtual bool SalvarDados() { return true; }
    // Whether the user changed a control since the last load or save.
    virtual bool IsRecordChanged() const { return false; }
};

// printf-style formatting into a new text.
QString FormatString(const char* format, ...);
// "%lg" of the value with one blank in front of a value of 0 or more.
QString FormatDoubleSignPad(double value);
// The value as a double (0 when it does not convert).
double VariantToDouble(const QVariant& value);

namespace forms {

// Tool bar 523 of the record forms.
enum Command : int {
    ID_PRIMEIRO = 32500,
    ID_ANTERIOR = 32501,
    ID_PROXIMO = 32502,
    ID_ULTIMO = 32503,
    ID_NOVO = 32504,
    ID_DUPLICAR = 32505,
    ID_EXCLUIR = 32506,
    ID_SALVAR = 32507,
    ID_DESFAZER = 32508,
    ID_FECHAR = 32509,
    ID_INCLUIR_FOTO = 32510,
    ID_EXCLUIR_FOTO = 32511,
    ID_AMPLIAR_FOTO = 32512,
};

// The texts of 32500..32512 in the string table (done once).
void RegisterFormStrings();

} // namespace forms
