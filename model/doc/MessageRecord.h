#pragma once
// The program's rows and cells of the report control: number items that sort by value (or by
// magnitude), the check and icon items of the variable list, the variable list's row, and the
// plain rows the result views and the geocoding list fill with their own items. A row holds its
// texts, so nothing paints from the model.

#include "framework/Numbers.h"
#include "widgets/ReportRecord.h"

#include <QString>

class CXTPReportRecordItemDouble : public kit::ReportRecordItemDouble {
public:
    // Decimals 1, no percent sign.
    explicit CXTPReportRecordItemDouble(double value = 0.0, int compararModulo = 0);

    // The caption when one is set, else the value with its decimals (and "%" with percent 1);
    // "Erro" for a value that is not finite; blank for a figure without value for a known reason.
    QString GetCaption(const kit::ReportColumn* column = nullptr) const override;
    // A figure without value: its cell is blank and its tooltip gives the reason. An empty
    // reason shows the value again.
    void SetMotivo(const QString& motivo);
    const QString& GetMotivo() const { return m_strMotivo; }
    // By value, or by magnitude with the flag (equal magnitudes: the negative first). NaN sorts
    // first and equals NaN; an item of another kind compares equal, so rows keep their order.
    int Compare(const kit::ReportColumn* column, const kit::ReportRecordItem* other) const override;

    int GetCompararModulo() const { return m_nCompararModulo; }
    void SetCompararModulo(int on) { m_nCompararModulo = on; }
    // The figure's notation: significant digits unless set (a share in percent keeps its decimals).
    void SetDigits(fw::Digits digits) { m_digits = digits; }

private:
    int m_nCompararModulo;
    QString m_strMotivo;
    fw::Digits m_digits = fw::Digits::Significant;
};

class CXTPReportRecordItemInt : public kit::ReportRecordItemInt {
public:
    explicit CXTPReportRecordItemInt(int value = 0);
    int Compare(const kit::ReportColumn* column, const kit::ReportRecordItem* other) const override;
};

// A cell that shows only a check box.
class CMessageRecordItemCheck : public kit::ReportRecordItem {
public:
    CMessageRecordItemCheck();
    // The string ids of a group of unchecked (6064) or checked (6065) items.
    int GetGroupCaptionID() const;
    int Compare(const kit::ReportColumn* column, const kit::ReportRecordItem* other) const override;
};

// A cell that shows one picture of the control's image list, with a read mark used for
// grouping and sorting.
class CMessageRecordItemIcon : public kit::ReportRecordItem {
public:
    explicit CMessageRecordItemIcon(int iconIndex = 0);
    QString GetGroupCaption() const;
    int CompareGroupCaption(const QString& groupCaption) const;
    int Compare(const kit::ReportColumn* column, const kit::ReportRecordItem* other) const override;
    int SetIconIndex(int index) override;

    bool m_bRead = false;

private:
    int m_nIconIndex;
};

// One numeric variable of the variable list: its check box, its kind's picture, its name and
// eight figures; "Sig.(%)" (column 6) is bold, and red above 30%.
class CMessageRecord : public kit::ReportRecord {
public:
    CMessageRecord(bool enabled, int iconIndex, const QString& t1, const QString& t2, const QString& t3,
                   const QString& t4, const QString& t5, const QString& t6, const QString& t7, const QString& t8,
                   const QString& t9, double significancia);

    CMessageRecordItemIcon* GetIconItem() const { return m_pIconItem; }
    // The look of the "Sig.(%)" cell for a significance: bold, red above 30.
    static void AplicarSignificancia(kit::ReportRecordItem* item, double significancia);

private:
    CMessageRecordItemIcon* m_pIconItem;
    int m_nReserva = 0;
};

// Rows whose items the result views add themselves.
class CMessageRecord_Res : public kit::ReportRecord {};
class CMessageRecord_DCook : public kit::ReportRecord {};

// A geocoded address: its number, latitude and longitude with six decimals, and the address.
class CMessageGeoCodeRecord : public kit::ReportRecord {
public:
    CMessageGeoCodeRecord(int index, double latitude, double longitude, const QString& address);

private:
    int m_nReserva1 = 0;
    int m_nReserva2 = 0;
};

namespace kit {
class ReportControl;
}
// One notation for each column of figures of a list (fw::columnDigits over the figures with a
// value, at the column's decimals): no column mixes fixed decimals with exponent notation or
// grows past its width. Shares in percent keep their decimals.
void UmaNotacaoPorColuna(kit::ReportControl& lista);

// Appends a number item to any record, formatted at once, and returns it.
CXTPReportRecordItemDouble* AddDoubleItem(kit::ReportRecord* record, double value, int decimals, int percent,
                                          int compararModulo);
CXTPReportRecordItemInt* AddIntItem(kit::ReportRecord* record, int value);
