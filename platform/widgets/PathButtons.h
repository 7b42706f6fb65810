#pragma once
// The path of the folder a file list shows, as a row of buttons, one per folder from the root;
// a click (or Enter with the focus) goes to that folder. When the row is too long for the
// control, the first folders fold into a menu button at the start. Left and Right move between
// the buttons; Tab reaches the row once.
//
//   path->SetRelatedList(list);

#include <QWidget>

class QLabel;
class QToolButton;

namespace kit {

class FileList;
class ShellBrowser;

class PathButtons : public QWidget {
    Q_OBJECT
public:
    explicit PathButtons(QWidget* parent = nullptr);
    explicit PathButtons(ShellBrowser* browser, QWidget* parent = nullptr);

    void SetRelatedList(FileList* list);
    void setBrowser(ShellBrowser* browser);
    ShellBrowser* browser() const { return m_browser; }

    // Shows the path (a browser, when there is one, decides it).
    void SetPath(const QString& path);
    const QString& GetPath() const { return m_path; }
    // The folders of the path, root first, as the buttons show them.
    QStringList GetFolders() const;
    // How many of the first folders are folded into the menu now.
    int GetFoldedCount() const { return m_folded; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void folderClicked(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void fold();
    void go(const QString& path);
    void setRovingFocus(QToolButton* button);

    ShellBrowser* m_browser = nullptr;
    QString m_path;
    QStringList m_targets; // the path of each button
    std::vector<QToolButton*> m_buttons;
    std::vector<QLabel*> m_separators; // the one before each button (none before the first)
    QToolButton* m_more;
    int m_folded = 0;
};

} // namespace kit
