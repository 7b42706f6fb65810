#pragma once
// The About box: the program's picture down the left, its name, version and maker, three links
// (web page, contact, support) and the legal notice.

#include "framework/Dialog.h"

namespace kit {
class HyperLink;
}

class CAboutDlg : public fw::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 101;
    CAboutDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // The picture "Pictures/about.png" in the program folder.
    static QString PicturePath();

    // The notice of control 1037 (string 285).
    QString m_strNotice;

    kit::HyperLink* m_wndSite = nullptr;    // 6233
    kit::HyperLink* m_wndContact = nullptr; // 1063
    kit::HyperLink* m_wndSupport = nullptr; // 1064
};
