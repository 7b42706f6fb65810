#pragma once
// The tip of the day: one tip at a time from a text file, "Próxima dica" to go on, and a
// "Mostrar dicas ao iniciar" check. The tips file holds one tip a line (UTF-8); empty lines
// and lines that start with ";" are skipped. With markup on, a tip may be a markup text.
//
//   kit::TipOfTheDay tip;
//   tip.LoadTips();                      // "tips.txt" next to the program
//   tip.EnableMarkup(true);
//   tip.DoModal();
//
// DoModal shows the tip after the one shown last time and remembers, in the settings section
// "Tip", which tip comes next ("Index") and the check ("StartUp", 1 or 0). The dialog itself
// never decides whether to show at start-up: ShowAtStartup() tells the program what the user
// chose.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace kit {

class MarkupLabel;

class TipOfTheDay : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSection = "Tip";
    static constexpr const char* kStartUpEntry = "StartUp";
    static constexpr const char* kIndexEntry = "Index";

    explicit TipOfTheDay(QWidget* parent = nullptr);

    // The tips file next to the program.
    static QString TipsFilePath();
    // Reads the tips (from TipsFilePath when no path is given); false when the file cannot be
    // read (the dialog then says it has none).
    bool LoadTips(const QString& path = QString());
    void SetTips(const QStringList& tips);
    const QStringList& GetTips() const { return m_tips; }
    void EnableMarkup(bool enable = true);

    int GetCurrentTip() const { return m_current; }
    void ShowTip(int index);
    void NextTip();

    // Runs modally (fw::execModal) on the tip after the last one shown; keeps the position and
    // the check in the settings. Returns the dialog's result.
    int DoModal();
    // The user's choice of the check; shown at start-up when never chosen.
    static bool ShowAtStartup();

private:
    void showCurrent();

    QStringList m_tips;
    bool m_markup = false;
    int m_current = 0;
    QStackedWidget* m_views;
    QLabel* m_plain;
    MarkupLabel* m_rich;
    QCheckBox* m_startUp;
};

} // namespace kit
