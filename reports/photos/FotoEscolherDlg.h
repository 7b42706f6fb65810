// Dialog 398: which of the record's four photo positions an operation applies to.
//
//   CFotoEscolherDlg dlg;
//   if (dlg.DoModal() == fw::IDOK) usePosition(dlg.m_nPosicao + 1); // 0..3 -> 1..4
#pragma once

#include "framework/Dialog.h"

class QRadioButton;

class CFotoEscolherDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 398 };
    explicit CFotoEscolherDlg(QWidget* parent = nullptr);
    // 0..3; a value outside that range opens as 0.
    int m_nPosicao = 0;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QRadioButton* m_radio[4];
};
