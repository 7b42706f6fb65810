#pragma once
// A note said at a field without taking the keyboard: a small window at the field with a
// warning sign and the text, shown while the user goes on typing there. A message box shown in
// the middle of a typing would take the next keys meant for the field (a space or Enter answers
// it, and what follows is lost); the note takes none, nor any click: it stands under, above or
// beside the field, wherever it hides the least of the window's controls, and a click goes
// through it. It goes at the next click anywhere, when the focus leaves the field, or when the
// field's window goes to the background, moves or hides; a new note at the same field takes its
// place.
//
//   kit::ShowFieldNote(edit, TextLimitMessage(QStringLiteral("Observações"), 255));
//   kit::FieldNoteText(edit);   // what the note at the field says now; empty when none shows

#include <QString>

class QWidget;

namespace kit {

void ShowFieldNote(QWidget* field, const QString& text);
void HideFieldNote(QWidget* field);
QString FieldNoteText(const QWidget* field);
// The note's own window while it shows (for a picture of it), else null.
QWidget* FieldNoteWindow(const QWidget* field);

} // namespace kit
