#pragma once
// A text box that stops at what its column holds says so: when what the user types, pastes or
// drops does not go in, in whole or in part, because the text is at its limit, one message
// names the field and the limit. It is told once while the box keeps the focus (the message
// takes the focus and gives it back: that is the same typing), and again after the focus went
// elsewhere and came back.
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

// The limit of the box was told by another message that names it: not again in this typing.
void TextLimitTold(QWidget* box);

// The notice a box keeps: the field's name, and whether this typing was told.
class TextLimitNotice : public QObject {
    Q_OBJECT
public:
    // The box's notice; made when `make` and the box has none.
    static TextLimitNotice* of(QWidget* box, bool make);
    void setFieldName(const QString& name) { m_name = name; }
    // Input did not go in whole because the text holds `limit` characters: told once a typing.
    void refused(int limit);
    void told() { m_told = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextLimitNotice(QWidget* box);
    QWidget* m_box;
    QString m_name;
    bool m_told = false;
};

} // namespace kit
