/*
 * Passes loading and saving on to the first view, which holds the text; without a CTerView there,
 * serializing throws.
 */
#include "TerDoc.h"

#include "TerView.h"

#include "framework/Archive.h"

CTerDoc::CTerDoc() = default;

CTerView* CTerDoc::GetTerView() const
{
    return views().empty() ? nullptr : dynamic_cast<CTerView*>(views().front());
}

void CTerDoc::Serialize(fw::Archive& ar)
{
    if (CTerView* view = GetTerView())
        view->SerializeText(ar);
    else
        throw fw::ArchiveError {QStringLiteral("no view")};
}
