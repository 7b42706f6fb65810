#pragma once
// The "Bairro" item of the filter grid: names separated by ";", typed or chosen in the
// neighbourhoods dialog that its "..." button opens.

#include "widgets/PropertyGridItem.h"

#include <QStringList>

#include <functional>

class CCustomItemBairros : public kit::PropertyGridItem {
public:
    explicit CCustomItemBairros(const QString& caption);

    // Where the dialog's table of names comes from (the document's neighbourhoods).
    void SetFonteTabela(std::function<QStringList()> source) { m_fonte = std::move(source); }

    // Opens the dialog on the item's value; OK makes its result the value.
    void OnExpandButton();

protected:
    void OnInplaceButton(int buttonId) override;

private:
    std::function<QStringList()> m_fonte;
};
