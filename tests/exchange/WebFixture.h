#pragma once
// The web dialogs' world: a copy of the shipped database with its company, and settings of the
// test's own.

#include "ExchangeSupport.h"

#include "framework/Profile.h"

#include <QTemporaryDir>

namespace exchangetest {

// Each test keeps its settings in a file of its own: tests run side by side in separate
// processes, and a shared file would send one test's requests to another's server.
class WebFixture : public ExchangeDb {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        fw::Profile::setFileName(m_settings.filePath(QStringLiteral("Quoral.conf")));
        ExchangeDb::SetUp();
    }
    void TearDown() override
    {
        fw::Profile::RemoveSection("Web");
        ExchangeDb::TearDown();
        fw::Profile::setFileName(QString());
    }

private:
    QTemporaryDir m_settings;
};

} // namespace exchangetest
