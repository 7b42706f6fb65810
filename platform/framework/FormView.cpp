/*
 * Ties a view's controls to its members through the shared data exchange functions.
 */
#include "FormView.h"

#include "DataExchange.h"

namespace fw {

FormView::FormView(Document* doc, QWidget* parent) : View(doc, parent) {}

void FormView::DoDataExchange(DataExchange&) {}

bool FormView::UpdateData(bool saveAndValidate)
{
    return runDataExchange(this, saveAndValidate);
}

QWidget* FormView::GetDlgItem(int id) const
{
    return findControl(this, id);
}

void FormView::OnInitialUpdate()
{
    // Loads first, so the base class's step finds the controls filled.
    UpdateData(false);
    View::OnInitialUpdate();
}

} // namespace fw
