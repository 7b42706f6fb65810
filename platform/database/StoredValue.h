// A value as the database stores it: its storage class and its bytes.
//
// Whether another connection changed a column since it was read is decided on this, never on
// the text a window shows: a text that is not valid UTF-8 (written by another program) keeps its
// bytes here, so a write can still tell whether it is the same text that was read.
//
//   StoredValue read = st.stored(3);            // as read
//   ...
//   if (!sameForUser(read, now, ColumnKind::Text)) ...   // someone changed it since
//   st.bind(1, read);                            // binds exactly the bytes read
#pragma once

#include "Types.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>

namespace sql {

struct StoredValue {
    enum Class : std::uint8_t { Null, Integer, Real, Text, Blob };
    Class cls = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // a text's bytes as stored (UTF-8, valid or not), or a blob's

    // The value a write stores for a QVariant in storage form (see toStorage): whole numbers and
    // booleans (-1/0) are integers, other numbers reals, texts their UTF-8, dates their stored text,
    // byte arrays blobs. A null or invalid QVariant is NULL.
    static StoredValue of(const QVariant& value);
    static StoredValue text(const QString& s);

    bool isNull() const { return cls == Null; }
    // As a QVariant in storage form (int or qint64, double, QString, QByteArray, null). A text
    // whose bytes are not UTF-8 is made a QString with replacement characters: for showing it,
    // never for deciding on it.
    QVariant toVariant() const;

    // The same storage class and the same bytes.
    friend bool operator==(const StoredValue& a, const StoredValue& b);
    friend bool operator!=(const StoredValue& a, const StoredValue& b) { return !(a == b); }
};

// Whether a user could tell two stored values of a column of this kind apart. They are one value
// when both are NULL or the empty text (a NULL text and '' show alike), when both are numbers of
// equal value (5 and 5.0; reals that agree to the 15 significant digits of SQLite's text form, so
// 0.30000000000000004 and 0.3; in a yes/no column any two yeses, "Sim" and -1), or, in a date column,
// when both texts name the same instant ("2024-03-01", "2024-03-01 00:00:00", "01/03/2024"). A text
// another program stored in a column of numbers is the number the forms read in it ("12,5" and 12.5;
// see numberFromText).
// Texts and blobs are otherwise compared by their bytes, so a text that is not UTF-8 equals only
// itself.
bool sameForUser(const StoredValue& a, const StoredValue& b, ColumnKind kind);

// A short form for messages of tests: NULL, 5, 5.0, 'text' (bytes not UTF-8 as \xNN), X'00ff'.
QString describe(const StoredValue& v);

} // namespace sql
