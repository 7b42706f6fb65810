// The model's sibling files and its report workbook written on the disk as it is: a full or
// failing disk at each write in turn, and a folder the user may only read. After each the model
// says why, naming the file, the earlier file is whole, and nothing private stays beside it.
#include "ModeloTeste.h"

#include "model/reports/RegisterModelReports.h"

#include "framework/Launcher.h"
#include "framework/ProgramFolder.h"
#include "model/doc/ModelWindows.h"
#include "support/DiskFaultSpread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reportstest;

namespace {

class ModelFilesDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        RegisterModelReports();
        pasta = dir.filePath(QStringLiteral("saida"));
        QDir().mkpath(pasta);
        montar(m, d);
    }
    void TearDown() override { fw::setProgramFolder(QString()); }
    QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    void antigo(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("antigo") == 6);
    }
    QStringList folder() { return QDir(pasta).entryList(QDir::Files | QDir::Hidden); }
    // What a run left: the new file, or the old one with the reason naming the file.
    void whole(bool written, const QString& path, const QString& reason = QString())
    {
        EXPECT_EQ(folder(), QStringList{QFileInfo(path).fileName()});
        if (written) {
            EXPECT_NE(bytes(path), "antigo");
            return;
        }
        EXPECT_EQ(bytes(path), "antigo");
        const QString texto = QString::fromStdWString(d.Erro.Texto);
        EXPECT_TRUE(texto.contains(path)) << texto.toStdString();
        if (!reason.isEmpty())
            EXPECT_TRUE(texto.contains(reason)) << texto.toStdString();
        else
            EXPECT_TRUE(texto.contains(QStringLiteral("o disco está cheio")) ||
                        texto.contains(QStringLiteral("erro de leitura ou gravação")))
                << texto.toStdString();
    }
    QTemporaryDir dir;
    QString pasta;
    SpreadsheetEnginePtr engine = motor();
    CModelo m;
    CDadosModelo d{engine.get()};
    fw::LaunchResponder launches;
};

TEST_F(ModelFilesDisk, ASiblingFileTheDiskRefusesKeepsTheOldFile)
{
    const auto exportar = modeldoc::windows().Find(modeldoc::ExportarModeloMelkon);
    ASSERT_TRUE(exportar);
    const QString path = QDir(pasta).filePath(QStringLiteral("m.mlk"));
    bool ok = false;
    forEachDiskFault(
        pasta.toStdString(), [&] { antigo(path); },
        [&](const DiskFaultRun&) { ok = exportar(m, d, path, std::vector<int>(6, -1)); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            whole(ok, path);
        });
    antigo(path);
    {
        ReadOnlyPath somenteLeitura(pasta.toStdString());
        ok = exportar(m, d, path, std::vector<int>(6, -1));
    }
    whole(ok, path, QStringLiteral("não há permissão para gravar"));
}

TEST_F(ModelFilesDisk, AReportWorkbookTheDiskRefusesKeepsTheOldFile)
{
    const QString path = QDir(pasta).filePath(QStringLiteral("relatorio.xlsx"));
    bool ok = false;
    forSpreadDiskFaults(
        pasta.toStdString(), [&] { antigo(path); },
        [&] { ok = d.ExportarExcel(path.toStdString()) != 0; },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            whole(ok, path);
        });
    antigo(path);
    {
        ReadOnlyPath somenteLeitura(pasta.toStdString());
        ok = d.ExportarExcel(path.toStdString()) != 0;
    }
    whole(ok, path, QStringLiteral("não há permissão para gravar"));
}

} // namespace
