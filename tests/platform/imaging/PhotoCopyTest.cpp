// Copying a photo over the one a record had: the old photo survives every failed copy.
#include "platform/imaging/PhotoShrink.h"
#include "support/Prazo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <thread>

namespace {

class ImagingCopyPhotoFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Nothing but the files the test made: no temporary copy left behind.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    static QByteArray photoBytes(int size)
    {
        QByteArray b(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 131) % 251);
        return b;
    }

    QTemporaryDir dir;
    const QByteArray oldPhoto = QByteArray("the photo the record had");
};

TEST_F(ImagingCopyPhotoFile, ReplacesTheTargetWhenTheCopySucceeds)
{
    const QString target = write(QStringLiteral("1234_Apto_F1.jpg"), oldPhoto);
    const QByteArray fresh = photoBytes(600 * 1024);
    const QString source = write(QStringLiteral("nova.jpg"), fresh);
    ASSERT_TRUE(img::CopyPhotoFile(source, target));
    EXPECT_EQ(read(target), fresh);
    EXPECT_EQ(read(source), fresh);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("1234_Apto_F1.jpg"), QStringLiteral("nova.jpg")}));

    // A target that did not exist yet; the same file as source and target stays as it is.
    const QString other = dir.filePath(QStringLiteral("1234_Apto_F2.jpg"));
    ASSERT_TRUE(img::CopyPhotoFile(source, other));
    EXPECT_EQ(read(other), fresh);
    ASSERT_TRUE(img::CopyPhotoFile(other, other));
    EXPECT_EQ(read(other), fresh);
}

TEST_F(ImagingCopyPhotoFile, ASourceThatCannotBeReadLeavesTheOldPhoto)
{
    const QString target = write(QStringLiteral("1234_Apto_F1.jpg"), oldPhoto);
    QDir(dir.path()).mkdir(QStringLiteral("pasta.jpg"));
    const QString sources[] = {dir.filePath(QStringLiteral("pasta.jpg")), dir.filePath(QStringLiteral("falta.jpg"))};
    for (const QString& source : sources) {
        EXPECT_FALSE(img::CopyPhotoFile(source, target)) << source.toStdString();
        EXPECT_EQ(read(target), oldPhoto);
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("1234_Apto_F1.jpg")});
    EXPECT_FALSE(img::CopyPhotoFile(target, dir.filePath(QStringLiteral("sem/pasta/foto.jpg"))));
}

TEST_F(ImagingCopyPhotoFile, ACopyFailingHalfwayLeavesTheOldPhoto)
{
    const QString target = write(QStringLiteral("1234_Apto_F1.jpg"), oldPhoto);
    const QString source = write(QStringLiteral("grande.jpg"), photoBytes(1024 * 1024));
    // Files of this process may not grow past 256 KiB: the write fails in the middle of the copy
    // (the limit holds for every user, root included).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = img::CopyPhotoFile(source, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(copied);
    EXPECT_EQ(read(target), oldPhoto);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("1234_Apto_F1.jpg"), QStringLiteral("grande.jpg")}));
}

// A job stopped while a large photo is copied: the copy gives up between its pieces, the old
// photo stays and no temporary file is left beside it.
TEST_F(ImagingCopyPhotoFile, ACopyStoppedBetweenItsPiecesLeavesTheOldPhoto)
{
    const QString target = write(QStringLiteral("1234_Apto_F1.jpg"), oldPhoto);
    const QString source = write(QStringLiteral("grande.jpg"), photoBytes(1024 * 1024));
    int asked = 0;
    // Not stopped before the first piece, stopped from then on.
    EXPECT_FALSE(img::CopyPhotoFile(source, target, [&] { return ++asked > 1; }));
    EXPECT_EQ(asked, 2) << "heard after the first piece, before the second";
    EXPECT_EQ(read(target), oldPhoto);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("1234_Apto_F1.jpg"), QStringLiteral("grande.jpg")}));
    // A photo that did not exist yet is not left half there either.
    asked = 0;
    EXPECT_FALSE(img::CopyPhotoFile(source, dir.filePath(QStringLiteral("1234_Apto_F2.jpg")), [&] { return ++asked > 1; }));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("1234_Apto_F1.jpg"), QStringLiteral("grande.jpg")}));
}

// A photo another program holds a lease on (a share's client still writing it): the copy's
// opening waits for the lease, up to the system's 45 s. A job stopped meanwhile (the export's and
// the import's "Cancelar") gives the copy up. The lease goes once the copy has returned: the copy
// must not need it.
TEST_F(ImagingCopyPhotoFile, ACopyStoppedWhileItsSourceIsUnderALeaseEnds)
{
    const QString source = write(QStringLiteral("arrendada.jpg"), QByteArray(1024, 'x'));
    const QString target = write(QStringLiteral("alvo.jpg"), QByteArray("antiga"));
    struct sigaction ignorar{}, antes{};
    ignorar.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGIO, &ignorar, &antes), 0);
    const int fd = ::open(source.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
        ::close(fd);
        ::sigaction(SIGIO, &antes, nullptr);
        GTEST_SKIP() << "this file system gives no leases";
    }
    // An opening that waits for the lease's end gets it at the bound, before the system's own 45 s.
    quoraltest::Soltura lease([&] { ::fcntl(fd, F_SETLEASE, F_UNLCK); }, quoraltest::antesDaQuebraDoLease());
    // Stopped once the copy waits at the source's opening: the lease was asked to break (a SIGIO
    // we ignore, seen as the lease going to F_UNLCK's pending state).
    std::atomic<bool> esperando{false};
    const bool copiada = img::CopyPhotoFile(source, target, [&] {
        if (::fcntl(fd, F_GETLEASE) != F_WRLCK)
            esperando = true;
        return esperando.load();
    });
    lease.agora();
    ::close(fd);
    ::sigaction(SIGIO, &antes, nullptr);
    EXPECT_TRUE(esperando) << "the copy never waited at the source's opening";
    EXPECT_FALSE(copiada);
    EXPECT_EQ(read(target), QByteArray("antiga"));
    EXPECT_FALSE(lease.peloPrazo()) << "the stop was heard only when the lease went";
}

} // namespace
