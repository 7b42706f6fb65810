#pragma once
// What the explorer does, one step a line: a step names its widget by the path from its window
// down (class, object name and place among like siblings at each level) and by what the user
// reads on it, so that a list of steps can be replayed, and shortened, in another run.

#include <QString>
#include <QStringList>

namespace explorer {

struct Step {
    // click, dclick: a point of the widget (a, b in thousandths of its width and height);
    // cell, dcell: the cell at row a, column b of a view; paste: `text` pasted at that cell;
    // edit: `text` typed into that cell and Enter; type: `text` typed into a field;
    // tab: tab a of a tab bar; menu: the entry `label` of the open menu; scroll: a wheel turn of
    // a notches; keys: the keys in `text` (space-separated), each an event of its own;
    // file: `text` typed as the file dialog's name and Enter (empty: cancelled; "$AMOSTRAS" and
    // "$TRABALHO" in it stand for the run's samples and the folder where it writes);
    // cmd: command a given as a menu or an accelerator gives it; close: the window closed from
    // its title bar (Alt+F4); check: the tick box of the cell at row a, column b clicked;
    // wait: the user waits for the job in progress (up to five seconds); date: `text`, a whole
    // date with "/", "-" or ".", typed into a date box from its day (a 0), month (1) or year (2),
    // there (b 0), after Ctrl+A (1) or pasted with Ctrl+V (2), and Tab; stacking: a click on the window `target` (its title bar) while the job window it
    // owns shows (empty: the window that owns it); end: the program ended
    // by `text` ("sigterm": the session's end; "close": its window closed), its questions
    // answered, or "sigterm-unanswered": the session's end while a question stands, nobody
    // answering it or the questions that follow. setup: how the run starts, before the program does ("sem-empresa": on the
    // shipped database, no company registered; "escala-125": the windows at 125 %); the caller reads it, the program never sees it.
    // Two steps no seed chooses, for the explorer's own checks: stall: the event loop held a ms,
    // as a long job on it would hold it; pause: the process stopped from outside for a ms, as a
    // loaded machine may leave it unrun.
    QString kind;
    QString target;
    QString label;
    int a = 0;
    int b = 0;
    QString text;

    QString toLine() const;
    static bool fromLine(const QString& line, Step& step);
};

QStringList readSteps(const QString& path);

} // namespace explorer
