// The page engine: every tab page of the record forms is a constant table of fields read by one
// page class. The table gives each control its id, label, group, kind, column ordinal, digits or
// length, and lookup query; the engine builds the widgets, fills the lists, and copies columns to
// controls and back by ordinal.
//
//   const forms::PageDef kPagina = {503, "&Condomínio", 4417, true, {grupos...}, {
//       {4417, "Localização", 4215, Kind::Number, 3, 15, 2},
//       {4054, "Polos valorizantes", 4215, Kind::ListPos, 4, 0, 0,
//        "SELECT * FROM TabAux_Polos_Valorizantes ORDER BY Id", "Nome do polo"}, ...}};
//   class CFrmCondominio_AbasFrm_Page3 : public forms::CTablePage { ... : CTablePage(kPagina) {} };
//
// Only a control the user changed writes its column; every other column keeps the value read,
// so an unknown code, a position out of range, a NULL date or a fraction in a whole-number column
// is written back as it was. A list shows no selection for a code it does not hold.
#pragma once

#include "FormsCommon.h"

#include "platform/database/Connection.h"
#include "platform/database/RowAccessor.h"

#include <QRect>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CDataComboBox;
class QGridLayout;

namespace forms {

enum class Kind {
    Text,       // line edit, as long as its column holds
    Memo,       // multi-line text, as long as its column holds
    Mask,       // the CEP: digits alone in the column
    Number,     // `whole`.`frac` digits
    Currency,   // amount in reais, stored rounded to 4 decimals
    Check,      // BOOL column
    ListPos,    // lookup list storing the 0-based position of the entry
    ListId,     // lookup list storing the entry's row Id
    EditListId, // lookup list that also takes a typed name (stores its Id)
    Date,       // timestamp; keeps the time of day, empty for NULL
};

struct FieldDef {
    int id;
    const char* label; // nullptr: none (a check box carries its own text)
    int group;
    Kind kind;
    int ordinal;
    int whole = 0;
    int frac = 0;
    const char* sql = nullptr;        // "?" stands for the current property type
    const char* textColumn = nullptr; // shown column of the list's rows
    QRect rect = {};                  // in dialog units; empty: placed by the group's grid
    const char* unit = nullptr;       // shown after the control ("ha", "m² (*)")
};

// A frame of the page: placed on the page's grid, its fields in `columns` label/control pairs.
struct GroupDef {
    int id;
    const char* title; // nullptr: no frame
    int row;
    int column;
    int rowSpan = 1;
    int columnSpan = 1;
    int columns = 1;
    int perColumn = 0; // > 0: fields fill each column top to bottom, this many to a column
};

struct PageDef {
    int dialogId;
    const char* caption;
    int focusId;
    bool selectAll; // OnSetActive selects the focus control's text
    std::vector<GroupDef> groups;
    std::vector<FieldDef> fields;
    int selectFirst = 0; // > 0: OnSetActive selects this many leading characters instead
};

// Characters the text column of the record holds (its buffer less the terminator); 0 for a
// column that is not a text.
int ColumnChars(const sql::RowAccessor& record, int ordinal);

// The name a field goes by in messages: its label, or the title of its frame when it has none
// (a memo under " Observações ").
QString FieldName(const PageDef& page, const FieldDef& field);

// The pages that edit a table in a window of their own (the valuation-report form's), so that
// the record form names their fields by their labels when it writes the table's row.
void RegisterTablePages(const QString& table, std::vector<const PageDef*> pages);
// The label of a table's column among the pages registered for the table; empty when none.
QString RegisteredFieldName(const QString& table, int ordinal);

// One bound control: set without a change signal, read, and whether the user changed it.
class CFieldEditor {
public:
    virtual ~CFieldEditor() = default;
    virtual QWidget* widget() const = 0;
    // An invalid QVariant is NULL.
    virtual void setValue(const QVariant& value) = 0;
    virtual QVariant value() const = 0;
    // Ends what the user is still typing, as leaving the control would: a finished value is
    // taken (true), anything else is refused with its message (false).
    virtual bool finishTyping() { return true; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed)
    {
        m_changed = changed;
        if (!changed)
            changeCleared();
    }
    // The label that messages name the field by.
    void setLabel(const QString& label) { m_label = label; }
    // A stored text longer than the control holds shows cut: the user's first edit then tells
    // that saving keeps only what the control shows. Characters of the stored text and of the
    // control (0, 0: nothing to tell).
    void setStoredText(int storedChars, int controlChars);

protected:
    // The user changed the control.
    void edited();
    // The control now holds what is stored: later edits are judged against what it shows.
    virtual void changeCleared() {}
    bool m_changed = false;

private:
    QString m_label;
    int m_storedChars = 0;
    int m_controlChars = 0;
    bool m_told = false;
};

// What the first edit of a stored text longer than its control tells.
QString TextCutMessage(const QString& label, int storedChars, int controlChars);

class CTablePage : public CXTPPropertyPageEx {
    Q_OBJECT
public:
    explicit CTablePage(const PageDef& def, QWidget* parent = nullptr);
    ~CTablePage() override;

    // Set by the form before the sheet builds the page.
    QString m_strConnection;
    kit::PropertySheet* m_pSheet = nullptr;
    sql::RowAccessor* m_pRecord = nullptr;
    std::int32_t* m_pIdRegistro = nullptr;

    bool OnInitDialog() override;
    // Builds the controls alone, reading nothing: a window that sizes itself to every page
    // calls it before the pages are first shown. The first showing lists and loads as ever.
    void BuildControls();
    bool OnSetActive() override;
    bool CarregarDados() override;
    bool SalvarDados() override;
    bool IsRecordChanged() const override;
    // After the form wrote the rows: the controls hold what is stored.
    virtual void ClearChanged();
    // Ends the typing of every control (a save or a question takes no focus); false when a
    // control refused what was typed (its message is on its way).
    bool FinishTyping();
    // Fills the lists, once: the first showing does it unless the window did it before. A
    // connection or a list that fails is told, or left for the first showing to try again and
    // tell; lists refused are read again at the next call.
    void CarregarListas(bool tellFailure = true);

    const PageDef& definition() const { return m_def; }
    CFieldEditor* editor(int id) const;
    QWidget* control(int id) const;
    CDataComboBox* list(int id) const;
    const sql::Connection& connection() const { return m_conn; }

    // Before the form writes the record: the columns of controls the user did not touch are
    // left out of the write (status ignore), so the row keeps what the database holds. Returns
    // the ordinals to give back their status with RestoreUntouched.
    std::vector<int> IgnoreUntouched();
    void RestoreUntouched(const std::vector<int>& ordinals);
    // A row the page itself wrote while saving its fields (a street typed anew, added to its
    // list) that the database refused; the form stops the save with it. Taken once.
    std::optional<sql::Error> TakeRefusal() { return std::exchange(m_recusa, std::nullopt); }

protected:
    // The address page is loaded by the form, not by its own initialisation.
    virtual bool LoadsOnInit() const { return true; }
    // Fills one list from its query; false when the query failed (the list has told why).
    virtual bool FillList(const FieldDef& field, CDataComboBox& box);
    // Writes one changed control into its column; true when the page handled it.
    virtual bool SaveField(const FieldDef& field, CFieldEditor& editor);
    virtual void AfterBuild(QGridLayout* /*pageLayout*/) {}
    virtual void AfterLoad() {}
    // Tells a refused value (an Id the column cannot hold).
    void ReportRefused(const FieldDef& field, const QVariant& value);
    void setLoading(bool on) { m_loading = on; }
    bool loading() const { return m_loading; }

    sql::Connection m_conn;
    std::optional<sql::Error> m_recusa;

private:
    void build();
    const PageDef& m_def;
    std::map<int, std::unique_ptr<CFieldEditor>> m_editors;
    std::map<int, const FieldDef*> m_fields;
    std::vector<std::unique_ptr<CLabelStyle>> m_styles;
    bool m_built = false;
    bool m_listsLoaded = false;
    bool m_loading = false;
};

} // namespace forms
