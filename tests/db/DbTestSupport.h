// A copy of the shipped database in a temporary folder, for tests that write.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ShippedCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString connectionString() const
    {
        return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;");
    }
    QTemporaryDir m_dir;
    QString m_path;
};
