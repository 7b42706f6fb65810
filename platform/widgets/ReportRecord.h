#pragma once
// Records and items of the report control: a record is one row of data, an item one cell of
// it. Items show a caption, and may carry a typed value, a check box, an icon of the control's
// image list, bold text and their own colours. The control owns every record added to it, and a
// record owns its items.
//
//   auto* r = new kit::ReportRecord;
//   r->AddItem(new kit::ReportRecordItem)->HasCheckbox(true);
//   r->AddItem(new kit::ReportRecordItemText("Área"))->SetBold(true);
//   r->AddItem(new kit::ReportRecordItemDouble(1234.5, 2));        // "1.234,50"
//   control->AddRecord(r);
//   control->Populate();
//
// Sorting asks the items of the sort column to compare themselves (Compare); an owner that sorts
// its own way derives an item class and overrides it. Changing an item after Populate repaints
// its row on the next pass of the event loop.

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class ReportBoundTable;
class ReportColumn;
class ReportControl;
class ReportRecord;
class ReportRecords;

// The text of a value as the report shows it: numbers with the grouped Brazilian notation
// (decimals < 0: as many as the value needs; whole-number types without grouping), dates as
// dd/MM/yyyy (with the time when it is not midnight), yes/no as "Sim"/"Não", null as "".
QString formatValueCaption(const QVariant& value, int decimals = -1);
// A printf-style pattern ("%i", "%.2f", "x^%3.2f", "%5.1f%%") applied to a number, with the
// Brazilian decimal comma and grouping for fixed-point conversions.
QString formatNumberPattern(const QString& pattern, double value);
// Typed order of two values: nulls first, numbers by value (NaN below every number), dates by
// time, anything else as text folded for case and accents.
int compareValues(const QVariant& a, const QVariant& b);

class ReportRecordItem {
public:
    ReportRecordItem();
    virtual ~ReportRecordItem();
    ReportRecordItem(const ReportRecordItem&) = delete;
    ReportRecordItem& operator=(const ReportRecordItem&) = delete;

    // The text of the cell: the caption when one is set, else the item's own text of its value.
    virtual QString GetCaption(const ReportColumn* column = nullptr) const;
    void SetCaption(const QString& caption);
    const QString& GetCaptionText() const;

    // The cell's tooltip; empty shows the caption as its tooltip.
    void SetTooltip(const QString& tooltip);
    const QString& GetTooltip() const;

    // A printf-style pattern for the value of a number item; empty uses the item's own format.
    void SetFormatString(const QString& format);
    const QString& GetFormatString() const { return m_strFormatString; }

    // The typed value (what sorting and the owner read); invalid when the item has none.
    virtual QVariant GetValue() const;
    // < 0, 0 or > 0: this item against another item of the same column. The default orders
    // typed values (compareValues), then check states, then captions folded for case and
    // accents. Ties keep the rows in their record order.
    virtual int Compare(const ReportColumn* column, const ReportRecordItem* other) const;
    // The user typed a new text into the item; false refuses it and keeps the value.
    virtual bool OnEditChanged(const QString& text);

    void SetBold(bool bold = true);
    bool IsBold() const { return m_bBold; }
    // An invalid colour means the palette's.
    void SetTextColor(const QColor& color);
    QColor GetTextColor() const;
    void SetBackgroundColor(const QColor& color);
    QColor GetBackgroundColor() const;
    // Index into the control's image list; -1 for no icon. Returns the index held before.
    virtual int SetIconIndex(int index);
    int GetIconIndex() const { return m_nIconIndex; }

    void HasCheckbox(bool has = true);
    bool GetHasCheckbox() const { return m_bHasCheckbox; }
    void SetChecked(bool checked = true);
    bool IsChecked() const { return m_bChecked; }

    // Whether the user may change the item (its text, or its check box) where the control
    // allows editing.
    void SetEditable(bool editable = true) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }

    ReportRecord* GetRecord() const { return m_pRecord; }
    // Position of the item in its record.
    int GetIndex() const { return m_nIndex; }

protected:
    // Tells the control that shows the item to repaint it soon.
    void changed();

private:
    friend class ReportRecord;
    friend class ReportRecords;
    // What few cells carry (a caption over the value, a tooltip, colours of their own) lives
    // apart, made on first use: a list of 65 535 rows of ten figures holds 655 350 items.
    struct Look;
    Look& look();
    ReportRecord* m_pRecord = nullptr;
    std::unique_ptr<Look> m_look;
    QString m_strFormatString;
    int m_nIndex = -1;
    int m_nIconIndex = -1;
    bool m_bBold = false;
    bool m_bHasCheckbox = false;
    bool m_bChecked = false;
    bool m_bEditable = true;
};

class ReportRecordItemText : public ReportRecordItem {
public:
    explicit ReportRecordItemText(const QString& text = QString());
    QString GetCaption(const ReportColumn* column = nullptr) const override;
    QVariant GetValue() const override;
    bool OnEditChanged(const QString& text) override;
    void SetValue(const QString& text);

private:
    QString m_strText;
};

// A whole number; its own format is "%i" (digits, no grouping).
class ReportRecordItemInt : public ReportRecordItem {
public:
    explicit ReportRecordItemInt(int value = 0);
    QString GetCaption(const ReportColumn* column = nullptr) const override;
    QVariant GetValue() const override;
    bool OnEditChanged(const QString& text) override;
    void SetValue(int value);
    int GetIntValue() const { return m_nValue; }

private:
    int m_nValue;
};

// A real number shown with a number of decimals and, with percent 1, a "%" after it; a value
// that is not finite shows "Erro".
class ReportRecordItemDouble : public ReportRecordItem {
public:
    explicit ReportRecordItemDouble(double value = 0.0, int decimals = 1, int percent = 0);
    QString GetCaption(const ReportColumn* column = nullptr) const override;
    QVariant GetValue() const override;
    bool OnEditChanged(const QString& text) override;
    void SetValue(double value);
    double GetDoubleValue() const { return m_dValue; }
    void SetDecimals(int decimals);
    int GetDecimals() const { return m_nDecimals; }
    void SetPercent(int percent);
    int GetPercent() const { return m_nPercent; }

private:
    double m_dValue;
    int m_nDecimals;
    int m_nPercent;
};

// Any value (a field of a query): its text follows its type (formatValueCaption). A null of a
// known type stays typed, so an edit reads the text as that type.
class ReportRecordItemVariant : public ReportRecordItem {
public:
    explicit ReportRecordItemVariant(const QVariant& value = QVariant(), int decimals = -1);
    QString GetCaption(const ReportColumn* column = nullptr) const override;
    QVariant GetValue() const override;
    // Reads the text as the value's type: numbers as typed in Brazilian notation, dates as
    // dd/MM/yyyy [hh:mm[:ss]], yes/no as Sim/Não; an empty text gives null.
    bool OnEditChanged(const QString& text) override;
    void SetValue(const QVariant& value);
    int GetDecimals() const { return m_nDecimals; }

private:
    QVariant m_value;
    int m_nDecimals;
};

class ReportRecord {
public:
    ReportRecord();
    virtual ~ReportRecord();
    ReportRecord(const ReportRecord&) = delete;
    ReportRecord& operator=(const ReportRecord&) = delete;

    // Appends the item (the record owns it) and returns it.
    template <class Item>
    Item* AddItem(Item* item)
    {
        addItem(item);
        return item;
    }
    int GetItemCount() const;
    // Null when there is no item at that index.
    ReportRecordItem* GetItem(int index) const;
    // The item the column shows (by the column's item index).
    ReportRecordItem* GetItem(const ReportColumn* column) const;

    // Position of the record in its collection; -1 when it is in none.
    int GetIndex() const { return m_nIndex; }
    ReportRecords* GetRecords() const { return m_pRecords; }

private:
    friend class ReportRecordItem;
    friend class ReportRecords;
    void addItem(ReportRecordItem* item);
    void changed();

    // A record of a bound query makes the item of a field when it is first asked for, so
    // reading one field of every row keeps one item per row.
    mutable std::vector<std::unique_ptr<ReportRecordItem>> m_items;
    ReportRecords* m_pRecords = nullptr;
    int m_nIndex = -1;
    bool m_bBound = false;
};

// The records of a control (its body, its header rows or its footer rows). The body may be
// bound to a query through the data manager: its records then come from the query's rows and
// are built on first use.
class ReportRecords {
public:
    explicit ReportRecords(ReportControl* control = nullptr);
    ~ReportRecords();
    ReportRecords(const ReportRecords&) = delete;
    ReportRecords& operator=(const ReportRecords&) = delete;

    int GetCount() const;
    // Null when out of range.
    ReportRecord* GetAt(int index) const;
    // Appends the record (the collection owns it) and returns it.
    ReportRecord* Add(ReportRecord* record);
    void RemoveAt(int index);
    // False when the record is not in this collection.
    bool RemoveRecord(ReportRecord* record);
    void RemoveAll();

    ReportControl* GetControl() const { return m_pControl; }
    bool IsBound() const { return bool(m_table); }

    // What the control reads to show, sort and filter the records, without building bound
    // records.
    QString captionAt(int index, const ReportColumn& column) const;
    // Whether the caption holds the text (folded for case and accents as sql::foldKey does).
    bool captionContains(int index, const ReportColumn& column, const QString& foldedText) const;
    QVariant valueAt(int index, int itemIndex) const;
    int compareAt(int a, int b, const ReportColumn& column) const;
    // The item at (record, item index) of a record that exists as an object; null for a bound
    // record (bound records have no look of their own).
    ReportRecordItem* itemAt(int index, int itemIndex) const;

    // Binding (the data manager): the rows of the table become the records.
    void bind(std::shared_ptr<ReportBoundTable> table);
    ReportBoundTable* boundTable() const { return m_table.get(); }
    // A row appended to the bound table becomes the last record.
    void appendBoundRow();
    // The item of a field of a bound record, made from the table's row.
    ReportRecordItem* makeBoundItem(const ReportRecord* record, int field) const;
    // Called whenever a record or an item of the collection changes.
    void setChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    friend class ReportRecord;
    void renumberFrom(int index);
    void recordChanged();
    int tableRow(int index) const { return m_tableRows.empty() ? index : m_tableRows[std::size_t(index)]; }
    // The record of an index as an object when there is one (own records always are).
    ReportRecord* object(int index) const
    {
        return std::size_t(index) < m_records.size() ? m_records[std::size_t(index)].get() : nullptr;
    }
    // Bound records that are the table's rows in order need no list of indices; removing or
    // adding a record of its own makes one.
    void makeExplicit();

    ReportControl* m_pControl;
    // Every record of a list; of a bound query only those built so far (shorter than the count).
    mutable std::vector<std::unique_ptr<ReportRecord>> m_records;
    std::shared_ptr<ReportBoundTable> m_table;
    int m_nBound = 0;             // bound records while they are the table's rows in order
    std::vector<int> m_tableRows; // bound: record index -> table row, -1 for an added record
    std::function<void()> m_onChange;
};

} // namespace kit
