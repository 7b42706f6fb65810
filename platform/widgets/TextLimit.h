#pragma once
// A text box that stops at what its column holds says so: when what the user types, pastes or
// drops does not go in, in whole or in part, because the text is at its limit, a note under the
// box names the field and the limit (FieldNote.h), and each refused key beeps. The note takes no
// key: the typing goes on in the box, and nothing typed after the limit answers a message.
//
//   edit->setMaxLength(255);
//   kit::TellTextLimit(edit, QStringLiteral("Observações"));   // no name: its label's
//
// A kit::MemoEdit tells the same by itself once it has a limit.

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace kit {

// The message for a text that reached the `limit` characters its field holds.
QString TextLimitMessage(const QString& fieldName, int limit);

// Tells when the line edit refuses the user's input at its maximum length (as set then).
void TellTextLimit(QLineEdit* edit, const QString& fieldName = QString());

// The notice a box keeps: the field's name.
class TextLimitNotice : public QObject {
    Q_OBJECT
public:
    // The box's notice; made when `make` and the box has none.
    static TextLimitNotice* of(QWidget* box, bool make);
    void setFieldName(const QString& name) { m_name = name; }
    // Input did not go in whole because the text holds `limit` characters: a beep, and the note
    // unless one shows at the box already (this one, or another that names the limit).
    void refused(int limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextLimitNotice(QWidget* box);
    QWidget* m_box;
    QString m_name;
};

} // namespace kit
