#include "Profile.h"

#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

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

bool finish(QSettings& s)
{
    s.sync();
    return s.status() == QSettings::NoError;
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
    auto s = open();
    s->setValue(key(section, entry), value);
    return finish(*s);
}

bool Profile::WriteInt(const QString& section, const QString& entry, int value)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    s->setValue(key(section, entry), value);
    return finish(*s);
}

bool Profile::WriteBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    s->setValue(key(section, entry), value);
    return finish(*s);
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
    auto s = open();
    s->remove(key(section, entry));
    finish(*s);
}

void Profile::RemoveSection(const QString& section)
{
    QMutexLocker lock(&g_mutex);
    auto s = open();
    s->remove(section);
    finish(*s);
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
