#pragma once
// The neighbourhoods of a filter: the chosen names (the user adds, edits, deletes and orders
// them) beside a table of the database's neighbourhoods, a double click on which adds one.

#include "framework/Dialog.h"

#include <QStringList>

class QListWidget;

namespace kit {
class Caption;
class EditListBox;
class IconButton;
} // namespace kit

class CBairrosDlg : public fw::Dialog {
    Q_OBJECT
public:
    // names: the chosen names separated by ";"; tabela: the names the table offers.
    explicit CBairrosDlg(const QString& names, const QStringList& tabela = {}, QWidget* parent = nullptr);
    ~CBairrosDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // The names of a text separated by ";": an empty piece counts as a name, and nothing after
    // a last ";" does.
    static QStringList Separar(const QString& names);

    kit::EditListBox* m_lstSelecionados;
    QListWidget* m_lstTabela;
    kit::Caption* m_wndCaption;
    // The names separated by ";": the input on opening, the result after OK.
    QString m_strBairros;

private:
    void onTabelaDoubleClicked();
};
