#pragma once
// The two outside controls that work on a report control's header: the column chooser (every
// column with a check box: checked columns are shown) and the filter box (the list shows only
// the records that contain its text). A frame places them where it likes (a tool bar, a pane)
// and attaches them:
//
//   auto* chooser = new kit::ReportSubListControl(bar);
//   control->GetReportHeader()->SetSubListCtrl(chooser);
//   auto* filter = new kit::ReportFilterEditControl(bar);
//   control->GetReportHeader()->SetFilterEditCtrl(filter);

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

class QTimer;

namespace kit {

class ReportControl;

class ReportSubListControl : public QListWidget {
    Q_OBJECT
public:
    explicit ReportSubListControl(QWidget* parent = nullptr);
    ~ReportSubListControl() override;

    // Same as control->GetReportHeader()->SetSubListCtrl(this); null detaches.
    void SetReportCtrl(ReportControl* control);
    ReportControl* GetReportCtrl() const { return m_control; }
    // Reads the columns again (the control calls it when they change).
    void UpdateList();

private:
    friend class ReportControl;
    void attach(ReportControl* control);
    void onItemChanged(QListWidgetItem* item);

    QPointer<ReportControl> m_control;
    bool m_bUpdating = false;
};

class ReportFilterEditControl : public QLineEdit {
    Q_OBJECT
public:
    explicit ReportFilterEditControl(QWidget* parent = nullptr);
    ~ReportFilterEditControl() override;

    // Same as control->GetReportHeader()->SetFilterEditCtrl(this); null detaches.
    void SetReportCtrl(ReportControl* control);
    ReportControl* GetReportCtrl() const { return m_control; }
    // Applies the typed text now instead of after the short pause that follows typing.
    void applyFilter();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class ReportControl;
    void attach(ReportControl* control);

    QPointer<ReportControl> m_control;
    QTimer* m_timer;
};

} // namespace kit
