#pragma once
// A task dialog: a main instruction over a short content text, a choice among radio buttons
// that carry ids, a verification check box, common buttons and a footer with its icon.
//
//   kit::TaskDialog dlg(this);
//   dlg.SetWindowTitle(QStringLiteral("Selecione a opção desejada"));
//   dlg.SetMainInstruction(QStringLiteral("Escolha uma das opções abaixo:"));
//   dlg.SetMainIcon(kit::TaskDialog::Information);
//   dlg.AddRadioButton(QStringLiteral("Foto na posição 1"), 10000);
//   dlg.SetVerificationText(QStringLiteral("Excluir a foto da pasta do Quoral"));
//   dlg.SetCommonButtons(kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton);
//   if (dlg.DoModal() == fw::IDOK) { dlg.GetSelectedRadioButtonId(); dlg.IsVerificationChecked(); }
//
// The first radio button starts selected unless SetDefaultRadioButton names another id (or one
// that no button has, for none). Escape and the title bar's close button answer IDCANCEL when
// there is a Cancel button, else IDCLOSE. Radio buttons and common buttons carry their id as
// objectName, as dialog controls do.

#include "framework/Ids.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;

namespace kit {

class TaskDialog : public QDialog {
    Q_OBJECT
public:
    enum CommonButton : unsigned {
        OkButton = 0x01,
        YesButton = 0x02,
        NoButton = 0x04,
        CancelButton = 0x08,
        RetryButton = 0x10,
        CloseButton = 0x20
    };
    enum Icon { NoIcon, Information, Warning, Error, Question };
    // The answer of the Close button.
    static constexpr int IDCLOSE = fw::IDCLOSE;

    explicit TaskDialog(QWidget* parent = nullptr);
    ~TaskDialog() override;

    void SetWindowTitle(const QString& title) { setWindowTitle(title); }
    void SetMainInstruction(const QString& text) { m_instruction = text; }
    void SetContent(const QString& text) { m_content = text; }
    // Plain text; "\n" breaks lines.
    void SetFooter(const QString& text) { m_footer = text; }
    void SetMainIcon(Icon icon) { m_mainIcon = icon; }
    void SetFooterIcon(Icon icon) { m_footerIcon = icon; }
    void SetCommonButtons(unsigned buttons) { m_buttons = buttons; }
    void AddRadioButton(const QString& text, int id) { m_radios.push_back({text, id}); }
    void SetDefaultRadioButton(int id)
    {
        m_defaultRadio = id;
        m_defaultRadioSet = true;
    }
    void SetVerificationText(const QString& text) { m_verification = text; }
    void SetVerifyCheckState(bool checked) { m_verified = checked; }

    // Builds the dialog and runs it modally (fw::execModal); returns the id of the button that
    // ended it: IDOK, IDYES, IDNO, IDCANCEL, IDRETRY or IDCLOSE.
    int DoModal();
    // After DoModal: the chosen radio button's id (0 when none), the check box.
    int GetSelectedRadioButtonId() const { return m_selectedRadio; }
    bool IsVerificationChecked() const { return m_verified; }

    void reject() override;

private:
    struct Radio {
        QString text;
        int id;
    };
    void build();
    void finish(int result);
    QIcon iconOf(Icon icon) const;

    QString m_instruction;
    QString m_content;
    QString m_footer;
    QString m_verification;
    Icon m_mainIcon = NoIcon;
    Icon m_footerIcon = NoIcon;
    unsigned m_buttons = OkButton;
    std::vector<Radio> m_radios;
    int m_defaultRadio = 0;
    bool m_defaultRadioSet = false;
    bool m_verified = false;
    int m_selectedRadio = 0;
    QButtonGroup* m_group = nullptr;
    QCheckBox* m_check = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace kit
