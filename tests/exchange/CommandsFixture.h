/*
 * Lets the exchange tests drive modal dialogs without a user. SetUp puts the spreadsheet engine in
 * its global and registers the commands before the base opens its part, and TearDown undoes this
 * in the opposite order. The two helpers return hooks that answer dialogs by their type; a test
 * keeps the hook alive while it sends a command, and a dialog the hook does not know is rejected,
 * so it cannot hold the test up.
 */
#pragma once
// The property-database window with the exchange commands registered and the program's
// spreadsheet engine, for the tests of the commands.

#include "ExchangeSupport.h"
#include "app/database/DatabaseFixture.h"

#include "exchange/Comandos.h"
#include "exchange/DialogosImportacao.h"
#include "framework/Dialog.h"
#include "model/MotorPlanilha.h"
#include "widgets/TaskDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

namespace exchangetest {

class CommandsFixture : public dbtest::DatabaseTest {
protected:
    void SetUp() override
    {
        g_pXlsEngine = engine();
        RegistrarTrocaDados();
        dbtest::DatabaseTest::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, while the registered entries and the engine are still in place;
        // both outlive a single test unless removed here.
        dbtest::DatabaseTest::TearDown();
        for (const shell::AnyKey& entry :
             std::initializer_list<shell::AnyKey>{shell::DocumentHandlers, shell::GeoCodificar, shell::ConectWeb})
            shell::windows().Unregister(entry);
        g_pXlsEngine = SpreadsheetEnginePtr();
    }

    // Answers the layout choice: records its radio ids, picks `choice`, keeps or clears "open".
    fw::ModalDialogHook escolher(int choice, bool abrir, QList<int>& radios)
    {
        // The list is captured by reference and must outlive the hook. Ids are appended, so a list
        // used for two exports holds both sets unless cleared between them.
        return fw::ModalDialogHook([choice, abrir, &radios](QDialog* d) {
            auto* task = qobject_cast<kit::TaskDialog*>(d);
            if (!task) {
                d->reject();
                return;
            }
            for (QRadioButton* r : task->findChildren<QRadioButton*>()) {
                radios << r->objectName().toInt();
                if (r->objectName().toInt() == choice)
                    r->setChecked(true);
            }
            task->findChild<QCheckBox*>()->setChecked(abrir);
            for (QAbstractButton* b : task->findChildren<QAbstractButton*>())
                if (b->objectName() == QString::number(fw::IDOK))
                    b->click();
        });
    }

    // Answers the import's dialogs: the workbooks chosen, their review accepted.
    fw::ModalDialogHook escolherPlanilhas(const QStringList& planilhas)
    {
        return fw::ModalDialogHook([planilhas](QDialog* dlg) {
            if (auto* choice = qobject_cast<CImportXlsDlg*>(dlg)) {
                *choice->m_pListaPlanilhas = planilhas;
                choice->EndDialog(fw::IDOK);
            } else if (auto* review = qobject_cast<CImportarDadosDlg*>(dlg)) {
                review->SendCommand(fw::IDOK);
            } else {
                dlg->reject();
            }
        });
    }
};

} // namespace exchangetest
