#pragma once
// A frame for the docking tests: the application object (commands, settings in a temporary
// folder), a child frame with a client and a pane manager installed in it, shown and active.

#include "support/AppFixture.h"
#include "widgets/DockingPane.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Profile.h"
#include "support/Prazo.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace docktest {

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A frame with one text client; panes are added by the tests.
struct Frame {
    explicit Frame(QSize size = QSize(1000, 700))
    {
        frame = std::make_unique<fw::ChildFrame>();
        client = new QPlainTextEdit(frame.get());
        client->setObjectName(QStringLiteral("client"));
        auto* box = new QVBoxLayout(frame.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(client);
        manager = new kit::DockingPaneManager(frame.get());
        manager->setAnimationDuration(0);
        manager->InstallDockingPanes(frame.get());
        // Content built on first show, counted per pane.
        QObject::connect(manager, &kit::DockingPaneManager::showWindow, manager, [this](kit::DockingPane* pane) {
            ++built[pane->GetID()];
            auto* edit = new QPlainTextEdit;
            edit->setObjectName(QStringLiteral("content%1").arg(pane->GetID()));
            pane->Attach(edit);
        });
        frame->resize(size);
    }

    void show()
    {
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get(), quoraltest::limiteMs(5000)));
        settle();
    }

    std::unique_ptr<fw::ChildFrame> frame;
    QPlainTextEdit* client;
    kit::DockingPaneManager* manager;
    std::map<int, int> built;
};

// Settings in a temporary folder and an application object for the command routing.
using DockingTest = quoraltest::AppTest;

} // namespace docktest
