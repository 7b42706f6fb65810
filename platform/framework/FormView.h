#pragma once
// A view laid out like a dialog: controls with numeric ids and data exchange with members.

#include "View.h"

namespace fw {

class DataExchange;

class FormView : public View {
    Q_OBJECT
public:
    explicit FormView(Document* doc, QWidget* parent = nullptr);

    virtual void DoDataExchange(DataExchange& dx);
    // As in a dialog: true stores the controls into the members with checks.
    bool UpdateData(bool saveAndValidate = true);
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* item(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }

    // Loads the controls from the members.
    void OnInitialUpdate() override;
};

} // namespace fw
