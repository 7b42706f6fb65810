#pragma once
// The two parameter dialogs of the photo effects: the gamma factor and the threshold level.

#include "framework/Dialog.h"

class CGammaDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 109, IDC_GAMMA = 1001 };
    explicit CGammaDlg(QWidget* parent = nullptr);
    void DoDataExchange(fw::DataExchange& dx) override;

    // Read as a number in the user's format; no range check here (the command refuses 0 and
    // below).
    float m_fGammaFactor = 0.f;
};

class CThresholdDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 110, IDC_LEVEL = 6358 };
    explicit CThresholdDlg(QWidget* parent = nullptr);
    void DoDataExchange(fw::DataExchange& dx) override;

    // 0 to 255.
    quint8 m_nLevel = 0;
};
