#pragma once
// The program's settings, by section and value name, in an INI file where QSettings keeps
// user settings (~/.config/<maker>/Quoral.conf). A change that cannot be written to the file (a
// read-only folder, a full disk) returns false and is told to the user, once until a change goes
// through again.

#include <QByteArray>
#include <QString>

namespace fw {

class Profile {
public:
    // The maker's key under which the settings file lives.
    static constexpr const char* kMaker = "Quoral";
    static constexpr const char* kApplication = "Quoral";

    static QString GetString(const QString& section, const QString& entry, const QString& def = QString());
    static int GetInt(const QString& section, const QString& entry, int def);
    static QByteArray GetBinary(const QString& section, const QString& entry);
    static bool WriteString(const QString& section, const QString& entry, const QString& value);
    static bool WriteInt(const QString& section, const QString& entry, int value);
    static bool WriteBinary(const QString& section, const QString& entry, const QByteArray& value);
    static bool Contains(const QString& section, const QString& entry);
    static void RemoveEntry(const QString& section, const QString& entry);
    static void RemoveSection(const QString& section);

    // The settings file in use.
    static QString fileName();
    // Uses the given file instead of the user's (tests); an empty path returns to the default.
    static void setFileName(const QString& path);
};

} // namespace fw
