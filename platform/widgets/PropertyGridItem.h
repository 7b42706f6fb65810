#pragma once
// Items of the property grid: a caption, a value shown as text, a description, an id and item
// data, optional choices, and children. Categories are items too. Typed items (number, date,
// yes/no, password, check list) keep their value typed, so a value the user never touched is
// read back exactly as it was set, whatever the cell shows.

#include "framework/Numbers.h"

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace kit {

class PropertyGrid;
class PropertyStore;

// One choice of an item: its text, a number the program keeps with it, an optional icon and,
// for check lists, its check state.
struct PropertyGridConstraint {
    QString text;
    qint64 data = 0;
    QIcon icon;
    bool checked = false;
};

class PropertyGridItem {
public:
    // Item flags, with the values callers pass as plain numbers.
    enum Flag : unsigned {
        HasEdit = 1,         // the value can be typed
        HasExpandButton = 2, // a "..." button that calls OnInplaceButton
        HasComboButton = 4,  // a drop-down list of the choices
    };
    // The id the "..." button reports.
    static constexpr int ExpandButtonId = 100;

    explicit PropertyGridItem(const QString& caption, const QString& value = QString());
    virtual ~PropertyGridItem();
    PropertyGridItem(const PropertyGridItem&) = delete;
    PropertyGridItem& operator=(const PropertyGridItem&) = delete;

    // Children; an item owns its children. Add and insert return the item they were given.
    PropertyGridItem* AddChildItem(PropertyGridItem* item);
    PropertyGridItem* InsertChildItem(int index, PropertyGridItem* item);
    // Deletes the child and its descendants.
    void RemoveChildItem(PropertyGridItem* item);
    void RemoveAllChildItems();
    // Deletes this item (it leaves its parent first).
    void Remove();
    int GetChildCount() const { return int(m_children.size()); }
    PropertyGridItem* GetChild(int index) const;
    // The position among its siblings; -1 while it has no parent.
    int GetIndex() const;
    // The parent item; null for the top level of a store.
    PropertyGridItem* GetParentItem() const;
    PropertyStore* GetStore() const;
    // The grid that shows the item now, or null.
    PropertyGrid* GetGrid() const;
    bool IsCategory() const { return m_category; }
    // The first descendant (depth first) with the caption or the id.
    PropertyGridItem* FindItem(const QString& caption) const;
    PropertyGridItem* FindItemByID(int id) const;

    QString GetCaption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString& description);
    QString GetTooltip() const { return m_tooltip; }
    void SetTooltip(const QString& tooltip);
    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    qint64 GetItemData() const { return m_itemData; }
    void SetItemData(qint64 data) { m_itemData = data; }

    // The value as text: typed items give and read their own text form (numbers in the
    // display notation). Setting a value from code is not a change by the user: it becomes the
    // stored value and clears the modified mark.
    QString GetValue() const { return valueText(); }
    void SetValue(const QString& value);
    // What the value cell shows.
    virtual QString GetViewValue() const;

    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags);
    bool GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly = true);
    // Whether the user can open an editor on it now.
    bool IsEditable() const;

    // Choices, offered in a drop-down with HasComboButton. The current one is the choice the
    // value names; -1 when none does. A choice's icon shows beside its text (an icon list).
    int AddConstraint(const QString& text, qint64 data = 0, const QIcon& icon = QIcon());
    void RemoveAllConstraints();
    int GetConstraintCount() const { return int(m_constraints.size()); }
    const PropertyGridConstraint& GetConstraint(int index) const;
    int FindConstraint(const QString& text) const;
    int FindConstraintByData(qint64 data) const;
    int GetCurrentIndex() const { return m_current; }
    // -1 empties the value.
    void SetCurrentIndex(int index);
    // The data of the current choice; a value set by data that no choice carries is kept and
    // given back here (and shown as no choice) until the user picks one.
    std::optional<qint64> GetCurrentData() const;
    void SetCurrentData(qint64 data);

    void Expand();
    void Collapse();
    bool IsExpanded() const { return m_expanded; }
    // Makes it the grid's current item (scrolled into view).
    void Select();
    bool IsSelected() const;
    // Selects it and opens its editor with the keyboard focus in it.
    void StartEdit();

    // True after the user changed the value; ResetValue goes back to the value set last by
    // code, ClearModified keeps the current value as the stored one.
    bool IsModified() const { return m_modified; }
    void ResetValue();
    void ClearModified();

protected:
    // A category: made by PropertyGridItemCategory.
    struct CategoryTag {};
    PropertyGridItem(CategoryTag, const QString& caption);

    // After the user changed the value.
    virtual void OnValueChanged() {}
    // After the user ended an edit with Enter or by leaving it, changed or not.
    virtual void OnCommit() {}
    // A button of the cell; by default the grid reports it to its listeners.
    virtual void OnInplaceButton(int buttonId);

    // The value as text and back; typed items override both, and the value state below.
    virtual QString valueText() const { return m_value; }
    virtual void setValueText(const QString& text);
    // The whole value, to tell changes and to go back to the stored value.
    virtual QVariant valueState() const;
    virtual void setValueState(const QVariant& state);

public:
    // Editing, used by the grid's delegate; items of the program may override them. The editor
    // is made for the value cell; applyEditor stores what it holds and returns false when
    // the text is not a valid value (the editor then stays open on Enter).
    virtual QWidget* createEditor(QWidget* parent);
    virtual void setEditorData(QWidget* editor) const;
    virtual bool applyEditor(QWidget* editor);
    // The edit is dropped (Escape): the editor goes without a word about what it held.
    virtual void cancelEditor(QWidget*) {}
    // What a click at the cell's check box, or the space bar, does; false: no such action.
    virtual bool toggle() { return false; }

protected:
    // Repaints the row (after a value change that came from code).
    void refresh();
    // A change the user made (through an editor or a toggle): marks and notifies.
    void userChanged(const QVariant& before);

    std::vector<PropertyGridConstraint> m_constraints;

private:
    friend class PropertyGrid;
    friend class PropertyStore;
    friend class PropertyGridDelegate;
    friend class PropertyGridModel;
    std::unique_ptr<PropertyGridItem> takeChild(PropertyGridItem* item);
    void matchPendingData();

    QString m_caption;
    QString m_value;
    QString m_description;
    QString m_tooltip;
    int m_id = 0;
    qint64 m_itemData = 0;
    unsigned m_flags = HasEdit;
    bool m_readOnly = false;
    bool m_category = false;
    bool m_expanded = false;
    bool m_modified = false;
    int m_current = -1;
    std::optional<qint64> m_pendingData;
    QVariant m_stored;
    std::vector<std::unique_ptr<PropertyGridItem>> m_children;
    PropertyGridItem* m_parent = nullptr;
    PropertyStore* m_rootOf = nullptr; // set on the hidden root of a store
    quint64 m_serial;
};

class PropertyGridItemCategory : public PropertyGridItem {
public:
    explicit PropertyGridItemCategory(const QString& caption) : PropertyGridItem(CategoryTag{}, caption) {}
};

// A number with a fixed count of decimals (0: a whole number), shown in the display
// notation ("1.234,56"); empty when it has no value. The stored double is kept as given.
class PropertyGridItemNumber : public PropertyGridItem {
public:
    PropertyGridItemNumber(const QString& caption, double value = 0, int decimals = 0);

    double GetDouble() const { return m_number.value_or(0.0); }
    void SetDouble(double value);
    qint64 GetNumber() const;
    void SetNumber(qint64 value) { SetDouble(double(value)); }
    bool IsNull() const { return !m_number.has_value(); }
    void SetNull();
    int GetDecimals() const { return m_decimals; }
    void SetDecimals(int decimals);
    // How the value fills its decimals (fw::Digits); exactly the decimals unless set.
    void SetDigits(fw::Digits digits);
    // Edited with a spin box within the range (whole numbers).
    void AddSpinButton(int minimum, int maximum);
    void SetSpinRange(int minimum, int maximum);
    // A typed number may go beyond the spin range, up to this range; the spin keeps its own.
    void SetTypedRange(int minimum, int maximum);
    bool HasSpinButton() const { return m_spin; }
    int GetSpinMinimum() const { return m_min; }
    int GetSpinMaximum() const { return m_max; }

    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) const override;
    bool applyEditor(QWidget* editor) override;

protected:
    QString valueText() const override;
    void setValueText(const QString& text) override;
    QVariant valueState() const override;
    void setValueState(const QVariant& state) override;

private:
    std::optional<double> m_number;
    int m_decimals;
    fw::Digits m_digits = fw::Digits::Decimals;
    bool m_spin = false;
    int m_min = 0;
    int m_max = 0;
    std::optional<std::pair<int, int>> m_typed;
};

// A date (keeping the time of day it was given); "no date" when empty. The display format is
// given as the program's strftime codes ("%d/%m/%Y"); the editor is the kit's date field.
class PropertyGridItemDate : public PropertyGridItem {
public:
    explicit PropertyGridItemDate(const QString& caption, const QDateTime& value = QDateTime());
    PropertyGridItemDate(const QString& caption, const QDate& value);

    QDate GetDate() const { return m_date.date(); }
    QDateTime GetDateTime() const { return m_date; }
    void SetDate(const QDate& date);
    void SetDateTime(const QDateTime& value);
    bool IsNull() const { return !m_date.isValid(); }
    void SetNull() { SetDateTime(QDateTime()); }
    void SetDateFormat(const QString& strftimeFormat);
    // Whether the user may clear the date (Delete in the editor).
    void SetAllowNoDate(bool allow) { m_allowNull = allow; }
    bool GetAllowNoDate() const { return m_allowNull; }

    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) const override;
    bool applyEditor(QWidget* editor) override;
    void cancelEditor(QWidget* editor) override;

protected:
    QString valueText() const override;
    void setValueText(const QString& text) override;
    QVariant valueState() const override;
    void setValueState(const QVariant& state) override;

private:
    QDateTime m_date;
    QString m_format = QStringLiteral("dd/MM/yyyy");
    bool m_allowNull = true;
};

// Yes or no: a check box with "Sim" or "Não"; the space bar or a click on the box toggles it.
class PropertyGridItemBool : public PropertyGridItem {
public:
    explicit PropertyGridItemBool(const QString& caption, bool value = false);

    bool GetBool() const { return m_bool; }
    void SetBool(bool value);
    void SetTrueFalseText(const QString& trueText, const QString& falseText);

    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) const override;
    bool applyEditor(QWidget* editor) override;
    bool toggle() override;

protected:
    QString valueText() const override;
    void setValueText(const QString& text) override;
    QVariant valueState() const override;
    void setValueState(const QVariant& state) override;

private:
    bool m_bool;
    QString m_trueText = QStringLiteral("Sim");
    QString m_falseText = QStringLiteral("Não");
};

// A secret: the cell shows a fixed mask, never the value or its length, and the editor starts
// empty, so a stored value cannot be read off the screen.
class PropertyGridItemPassword : public PropertyGridItem {
public:
    explicit PropertyGridItemPassword(const QString& caption, const QString& value = QString());
    QString GetViewValue() const override;
    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) const override;
};

// Choices with check boxes; the cell lists the checked texts.
class PropertyGridItemCheckList : public PropertyGridItem {
public:
    explicit PropertyGridItemCheckList(const QString& caption);

    bool GetCheck(int index) const;
    void SetCheck(int index, bool checked);
    // The data of the checked choices, in choice order.
    std::vector<qint64> GetCheckedData() const;

    QWidget* createEditor(QWidget* parent) override;
    void setEditorData(QWidget* editor) const override;
    bool applyEditor(QWidget* editor) override;

protected:
    QString valueText() const override;
    void setValueText(const QString& text) override;
    QVariant valueState() const override;
    void setValueState(const QVariant& state) override;
};

} // namespace kit
