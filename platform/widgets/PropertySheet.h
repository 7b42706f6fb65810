#pragma once
// A property sheet: pages shown one at a time under tabs, beside a navigation list, or as the
// steps of a wizard, with an optional header (title and picture) over the page. A page is
// built the first time it is shown. Leaving a page asks it first (OnKillActive), so a page can
// refuse to be left while its values are not valid.
//
// The sheet does not own its pages: they belong to whoever added them (a form keeps them as
// members) and may outlive it or die before it.
//
// Keyboard: Ctrl+Tab and Ctrl+PgDown go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the
// one before (tabs and list); the tabs and the list also follow the arrow keys.

#include <QWidget>

#include <vector>

class QFrame;
class QHBoxLayout;
class QListWidget;
class QStackedWidget;
class QTabBar;

namespace kit {

class PropertyPage;
class PropertySheetHeader;

class PropertySheet : public QWidget {
    Q_OBJECT
public:
    enum Look { Tabs, List, Wizard };
    // Buttons a wizard page asks for.
    enum WizardButton : unsigned {
        ButtonBack = 1,
        ButtonNext = 2,
        ButtonFinish = 4,
        ButtonDisabledFinish = 8,
    };

    explicit PropertySheet(QWidget* parent = nullptr);
    ~PropertySheet() override;

    void AddPage(PropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage* page) const;
    int GetActiveIndex() const { return m_active; }
    PropertyPage* GetActivePage() const { return GetPage(m_active); }
    // Leaves the page shown (which may refuse) and shows the other, building it the first
    // time; false when refused.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page);

    // Places the sheet in its window and shows the first page.
    bool Create(QWidget* parent = nullptr);

    void SetLook(Look look, int navigationWidth = 100);
    Look GetLook() const { return m_look; }
    // A header of the given height over the page (0 hides it); widgets added to it sit at its
    // right end.
    void EnablePageHeader(int height);
    QWidget* GetPageHeader() const;
    void AddHeaderWidget(QWidget* widget);
    QTabBar* GetTabBar() const { return m_tabs; }
    QListWidget* GetNavigationList() const { return m_list; }

    void SetWizardButtons(unsigned buttons);
    unsigned GetWizardButtons() const { return m_wizardButtons; }

    bool IsAnyPageModified() const;

    // What the buttons of the window do. Apply: the page shown checks its values, then every
    // page built applies; every page is then unmodified. Cancel: the page shown may refuse,
    // then every page built is told. Back and Next move through the wizard; Finish asks the
    // page shown. Each returns false when refused.
    bool Apply();
    bool Cancel();
    bool WizardBack();
    bool WizardNext();
    bool WizardFinish();

signals:
    void pageActivated(int index);
    void wizardButtonsChanged(unsigned buttons);
    void modifiedChanged(bool anyModified);

protected:
    // Paints the header of the page shown: by default its picture and title.
    virtual void OnDrawPageHeader(QPainter& painter, int pageIndex, const QRect& rect);
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class PropertyPage;
    friend class PropertySheetHeader;
    void pageDestroyed(PropertyPage* page);
    void pageCaptionChanged(PropertyPage* page);
    void pageModifiedChanged();
    void navigate(int index);
    void step(int delta);
    void syncNavigation();
    void updateLook();
    int indexOfTemplate(int templateId) const;

    std::vector<PropertyPage*> m_pages;
    int m_active = -1;
    Look m_look = Tabs;
    int m_navigationWidth = 100;
    unsigned m_wizardButtons = 0;
    bool m_syncing = false;
    QTabBar* m_tabs;
    QListWidget* m_list;
    QFrame* m_frame;
    PropertySheetHeader* m_header;
    QHBoxLayout* m_headerLayout;
    QStackedWidget* m_stack;
};

} // namespace kit
