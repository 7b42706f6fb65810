// The photo position chooser: the position it opens on, what OK and Fechar give back.
#include "reports/photos/FotoEscolherDlg.h"
#include "support/Screenshot.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

struct Case {
    int given;       // m_nPosicao before the run
    int clickRadio;  // radio id to click, 0 for none
    int button;      // 1 OK, 2 Fechar
    int shownIndex;  // radio checked after initialisation (0..3)
    int result;
    int position;    // m_nPosicao after the run
};

TEST(FotoEscolherDlg, OpensConfirmsAndCloses)
{
    const Case cases[] = {
        {0, 0, 1, 0, fw::IDOK, 0},       // default: position 1 shown, confirmed at once
        {7, 0, 1, 0, fw::IDOK, 0},       // out of range opens as 0
        {7, 0, 2, 0, fw::IDCANCEL, 0},   // Fechar leaves what the opening made of it
        {0, 6252, 1, 0, fw::IDOK, 3},    // position 4 chosen
        {2, 0, 1, 2, fw::IDOK, 2},
        {1, 6251, 2, 1, fw::IDCANCEL, 1},
    };
    const int radios[4] = {6361, 6364, 6251, 6252};
    for (const Case& c : cases) {
        CFotoEscolherDlg dlg;
        dlg.m_nPosicao = c.given;
        fw::ModalDialogHook hook([&](QDialog* d) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(d->findChild<QRadioButton*>(QString::number(radios[i]))->isChecked(), i == c.shownIndex)
                    << c.given << " radio " << i;
            if (c.clickRadio)
                d->findChild<QRadioButton*>(QString::number(c.clickRadio))->click();
            d->findChild<QPushButton*>(QString::number(c.button))->click();
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.given;
        EXPECT_EQ(hook.count(), 1);
        EXPECT_EQ(dlg.m_nPosicao, c.position) << c.given;
    }
}

TEST(FotoEscolherDlg, Screenshot)
{
    CFotoEscolherDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Selecione a foto para esta operação"));
    quoraltest::screenshot(&dlg, QStringLiteral("FotoEscolherDlg"));
}

} // namespace
