#pragma once
// The find dialog of the record grids: the text to find and the column to look in.

#include "framework/Dialog.h"

#include <vector>

class QComboBox;
class QLineEdit;

struct CFind {
    QString m_strCaption;
    int m_nColumn = -1; // index in the grid's columns
};

class CDialFind : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 103, IDC_TEXT = 1012, IDC_FIELD = 1014 };

    explicit CDialFind(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;

    std::vector<CFind> m_arrFind; // the searchable columns, filled before DoModal
    int m_nField = 0;             // chosen entry, -1 for none
    QString m_strText;

private:
    QLineEdit* m_editText;
    QComboBox* m_cbField;
};
