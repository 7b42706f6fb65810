/*
 * Edits a grid value in place or through a modal dialog, which gets an empty name list while no
 * source is set; cancelling keeps the value.
 */
#include "CustomItemBairros.h"

#include "BairrosDlg.h"

#include "widgets/PropertyGrid.h"

CCustomItemBairros::CCustomItemBairros(const QString& caption) : kit::PropertyGridItem(caption)
{
    SetFlags(HasEdit | HasExpandButton);
}

void CCustomItemBairros::OnInplaceButton(int buttonId)
{
    if (buttonId == ExpandButtonId)
        OnExpandButton();
}

void CCustomItemBairros::OnExpandButton()
{
    CBairrosDlg dlg(GetValue(), m_fonte ? m_fonte() : QStringList(), GetGrid());
    if (dlg.DoModal() == fw::IDOK)
        SetValue(dlg.m_strBairros);
}
