#pragma once
// An edit with a browse button that chooses a folder or a file through the program's file
// dialog service; the chosen path replaces the text. F4 or Alt+Down opens the chooser from the
// keyboard.
//
//   auto* dados = new kit::BrowseEdit;
//   dados->SetBrowseStyle(kit::BrowseEdit::Folder);
//   dados->setText(m_strDados);
//
// It stays a QLineEdit, so the data exchange of dialogs reads and sets its text.

#include <QLineEdit>

class QAction;

namespace kit {

class BrowseEdit : public QLineEdit {
    Q_OBJECT
public:
    enum BrowseStyle { Folder, OpenFile, SaveFile };

    explicit BrowseEdit(QWidget* parent = nullptr);

    void SetBrowseStyle(BrowseStyle style);
    BrowseStyle GetBrowseStyle() const { return m_style; }
    // Caption of the chooser; a default caption for the style when empty.
    void SetDlgTitle(const QString& title) { m_title = title; }
    // Qt's filter form ("Planilhas (*.xlsx *.xls)") or "Text|*.a|Other|*.b||".
    void SetDlgFilter(const QString& filter);
    void SetDefaultSuffix(const QString& suffix) { m_suffix = suffix; }

    // Opens the chooser now; true when the user chose a path.
    bool Browse();
    QAction* browseAction() const { return m_action; }

signals:
    void pathChosen(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();
    QString startPath() const;

    BrowseStyle m_style = Folder;
    QString m_title;
    QString m_filter;
    QString m_suffix;
    QAction* m_action;
};

} // namespace kit
