#pragma once
// A static text that shows markup (the warnings of the fitting dialogs).
//
//   aviso->SetMarkupText(QStringLiteral("<Border><TextBlock Foreground='Red'>A variável %1 é constante!"
//                                       "</TextBlock></Border>").arg(nome));

#include "widgets/MarkupLabel.h"

class CMarkupStatic : public kit::MarkupLabel {
    Q_OBJECT
public:
    explicit CMarkupStatic(QWidget* parent = nullptr) : kit::MarkupLabel(parent) {}
};
