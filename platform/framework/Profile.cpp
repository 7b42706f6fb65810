#include "Profile.h"

#include "MessageBox.h"

#include "platform/files/Reason.h"
#include "platform/files/Replace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <sys/statvfs.h>

#include <cerrno>
#include <memory>

namespace fw {

namespace {
QMutex g_mutex;
QString g_override;

std::unique_ptr<QSettings> open()
{
    if (!g_override.isEmpty())
        return std::make_unique<QSettings>(g_override, QSettings::IniFormat);
    // ~/.config/<maker>/Quoral.conf (XDG_CONFIG_HOME when set), always in INI form.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(QStringLiteral("%1/%2/%3.conf").arg(base, QString::fromLatin1(Profile::kMaker),
                                                                          QString::fromLatin1(Profile::kApplication)),
                                       QSettings::IniFormat);
}

QString key(const QString& section, const QString& entry)
{
    return section + u'/' + entry;
}

bool g_toldFailure = false; // since the last write that went through

// What a change does not need to tell: its values as text, which is how the file keeps them.
QMap<QString, QString> valuesOf(const QSettings& s)
{
    QMap<QString, QString> out;
    for (const QString& k : s.allKeys()) {
        const QVariant v = s.value(k);
        out.insert(k, v.typeId() == QMetaType::QStringList ? v.toStringList().join(u'\n') : v.toString());
    }
    return out;
}

// Writes the settings file with `apply` made to it, as the program writes its other files: the
// file as it is and the change go to a private file beside it, which is read back as a later start
// of the program reads it and only then put in its place. (Qt's own writing of the file takes a
// write the disk refused at its last flush for one that went through, and puts the cut file in
// place.) Returns 0 or the errno of what failed; `format` tells a file it cannot read.
int writeSettings(const QString& file, const std::function<void(QSettings&)>& apply, bool& format)
{
    format = false;
    // A user's first change: the folder that keeps the file may not be there yet. A folder that
    // cannot be made is told by the steps below.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Other copies of the program write the file too: one at a time, as Qt's own writing does.
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return lock.error() == QLockFile::PermissionError ? EACCES : EIO;
    return files::writeFile(QFile::encodeName(file).toStdString(), [&](int fd, const std::string& path) {
        QFile old(file);
        if (old.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = old.readAll();
            if (old.error() != QFileDevice::NoError)
                return EIO;
            if (const int e = files::writeAll(fd, bytes.constData(), std::size_t(bytes.size())))
                return e;
        } else if (old.exists()) {
            return EACCES;
        }
        const QString written = QFile::decodeName(QByteArray::fromStdString(path));
        QMap<QString, QString> wanted;
        {
            QSettings s(written, QSettings::IniFormat);
            if (s.status() == QSettings::FormatError) {
                format = true;
                return EINVAL;
            }
            apply(s);
            errno = 0;
            s.sync();
            const int err = errno;
            if (s.status() != QSettings::NoError)
                return err == ENOSPC || err == EDQUOT || err == EIO ? err : EIO;
            wanted = valuesOf(s);
        }
        // Read back from a copy of a name never read before, so that nothing this process keeps
        // of the file stands in for it. Beside the file, which was just written there: the
        // temporary folder may be one that cannot be used.
        QTemporaryFile copy(QFileInfo(file).absolutePath() + QStringLiteral("/.quoral-conf-XXXXXX"));
        QFile back(written);
        if (!copy.open() || !back.open(QIODevice::ReadOnly) || copy.write(back.readAll()) < 0 || !copy.flush())
            return EIO;
        copy.close();
        const QSettings read(copy.fileName(), QSettings::IniFormat);
        return read.status() == QSettings::NoError && valuesOf(read) == wanted ? 0 : EIO;
    });
}

// Why the settings file could not be written, as a clause.
QString failureReason(const QString& file, int err, bool format)
{
    if (format)
        return QStringLiteral("o arquivo não está no formato que o programa lê");
    if (err == EIO) {
        // A folder or file that became read-only, or a disk full, is told as such.
        const QFileInfo info(file);
        if ((info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable())
            err = EACCES;
        struct statvfs fs;
        if (::statvfs(QFile::encodeName(info.absolutePath()).constData(), &fs) == 0 && fs.f_bavail == 0)
            err = ENOSPC;
    }
    return QString::fromStdString(files::reasonOf(err));
}

// Tells the user, once until a write goes through again, that the settings were not written.
void tell(const QString& file, const QString& reason)
{
    const QString text = QStringLiteral("As configurações do programa não puderam ser gravadas no arquivo \"%1\": %2. "
                                        "O que foi mudado nelas não será lembrado na próxima vez que o programa for "
                                        "aberto.")
                             .arg(QDir::toNativeSeparators(file), reason);
    auto* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return;
    if (QThread::currentThread() == app->thread())
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    else
        QMetaObject::invokeMethod(app, [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }, Qt::QueuedConnection);
}

// Makes the change in the file; false, told to the user, when it could not be written.
bool change(const std::function<void(QSettings&)>& apply, QMutexLocker<QMutex>& lock)
{
    const QString file = open()->fileName();
    bool format = false;
    const int err = writeSettings(file, apply, format);
    if (err == 0) {
        g_toldFailure = false;
        return true;
    }
    const bool told = g_toldFailure;
    g_toldFailure = true;
    const QString reason = failureReason(file, err, format);
    // The box runs an event loop, where another write may come: not under the lock.
    lock.unlock();
    if (!told)
        tell(file, reason);
    return false;
}
} // namespace

QString Profile::GetString(const QString& section, const QString& entry, const QString& def)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    const QVariant v = s->value(key(section, entry));
    if (!v.isValid())
        return def;
    // An unquoted value with commas (a file edited by hand) comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

int Profile::GetInt(const QString& section, const QString& entry, int def)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    const QVariant v = s->value(key(section, entry));
    if (!v.isValid())
        return def;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

QByteArray Profile::GetBinary(const QString& section, const QString& entry)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    return s->value(key(section, entry)).toByteArray();
}

bool Profile::WriteString(const QString& section, const QString& entry, const QString& value)
{
    QMutexLocker lock(&g_mutex);
    return change([&](QSettings& s) { s.setValue(key(section, entry), value); }, lock);
}

bool Profile::WriteInt(const QString& section, const QString& entry, int value)
{
    QMutexLocker lock(&g_mutex);
    return change([&](QSettings& s) { s.setValue(key(section, entry), value); }, lock);
}

bool Profile::WriteBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    QMutexLocker lock(&g_mutex);
    return change([&](QSettings& s) { s.setValue(key(section, entry), value); }, lock);
}

bool Profile::Contains(const QString& section, const QString& entry)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    return s->contains(key(section, entry));
}

void Profile::RemoveEntry(const QString& section, const QString& entry)
{
    QMutexLocker lock(&g_mutex);
    change([&](QSettings& s) { s.remove(key(section, entry)); }, lock);
}

void Profile::RemoveSection(const QString& section)
{
    QMutexLocker lock(&g_mutex);
    change([&](QSettings& s) { s.remove(section); }, lock);
}

QString Profile::fileName()
{
    QMutexLocker lock(&g_mutex);
    return open()->fileName();
}

void Profile::setFileName(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    g_override = path;
}

} // namespace fw
