/*
 * Supplies typed cells for the report list, with their own sort orders, and the records made of
 * them. Records fill themselves in their constructors, whose item order fixes the column numbers,
 * while AddDoubleItem and AddIntItem also serve other callers. A real number's caption is worked
 * out on request from its value, decimals, percent and digits. UmaNotacaoPorColuna therefore runs
 * after a list is filled and changes only the digits setting that GetCaption later reads.
 */
#include "MessageRecord.h"

#include "framework/Numbers.h"
#include "framework/StringTable.h"

#include <QColor>

#include "widgets/ReportControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Compares instead of subtracting, so large integers cannot overflow; an int fits a double
// exactly, so one helper serves both kinds of number.
int sinal(double a, double b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

}  // namespace

CXTPReportRecordItemDouble::CXTPReportRecordItemDouble(double value, int compararModulo)
    : kit::ReportRecordItemDouble(value, 1, 0), m_nCompararModulo(compararModulo)
{
    // The format the item carries; its caption is always built from decimals and percent.
    SetFormatString(QStringLiteral("%0.f"));
}

QString CXTPReportRecordItemDouble::GetCaption(const kit::ReportColumn* column) const
{
    // An explicit caption wins over everything else. Next, a reason set by SetMotivo blanks the
    // cell, leaving the explanation to the tooltip.
    if (!GetCaptionText().isEmpty())
        return kit::ReportRecordItem::GetCaption(column);
    if (!m_strMotivo.isEmpty())
        return QString();
    // A figure keeps its significant digits (a small coefficient never reads as zero); a share
    // in percent keeps its fixed decimals.
    QString text;
    FormatDoublePercent(text, GetDoubleValue(), GetDecimals(), GetPercent(),
                        GetPercent() == 1 ? fw::Digits::Decimals : m_digits);
    return text;
}

void CXTPReportRecordItemDouble::SetMotivo(const QString& motivo)
{
    m_strMotivo = motivo;
    SetTooltip(motivo);
}

int CXTPReportRecordItemDouble::Compare(const kit::ReportColumn*, const kit::ReportRecordItem* other) const
{
    const auto* o = dynamic_cast<const CXTPReportRecordItemDouble*>(other);
    // An item of another kind counts as equal, so it gets no order against this one.
    if (!o)
        return 0;
    const double a = GetDoubleValue();
    const double b = o->GetDoubleValue();
    // NaN first, and all NaNs alike, so that a sort is a strict weak order.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    if (!m_nCompararModulo)
        return sinal(a, b);
    // Sorting by magnitude puts -2, 2 and -3 in that order: 2 is less than 3, and between -2 and 2
    // the sign decides below.
    const int porModulo = sinal(std::fabs(a), std::fabs(b));
    if (porModulo != 0)
        return porModulo;
    // Equal magnitudes: the negative one first.
    return sinal(std::signbit(b) ? 1 : 0, std::signbit(a) ? 1 : 0);
}

CXTPReportRecordItemInt::CXTPReportRecordItemInt(int value) : kit::ReportRecordItemInt(value) {}

int CXTPReportRecordItemInt::Compare(const kit::ReportColumn*, const kit::ReportRecordItem* other) const
{
    const auto* o = dynamic_cast<const CXTPReportRecordItemInt*>(other);
    if (!o)
        return 0;
    return sinal(GetIntValue(), o->GetIntValue());
}

CMessageRecordItemCheck::CMessageRecordItemCheck()
{
    HasCheckbox(true);
    SetChecked(false);
}

int CMessageRecordItemCheck::GetGroupCaptionID() const
{
    return IsChecked() ? 6065 : 6064;
}

int CMessageRecordItemCheck::Compare(const kit::ReportColumn*, const kit::ReportRecordItem* other) const
{
    // Unticked sorts before ticked, and a null other counts as unticked.
    return (IsChecked() ? 1 : 0) - (other && other->IsChecked() ? 1 : 0);
}

CMessageRecordItemIcon::CMessageRecordItemIcon(int iconIndex) : m_nIconIndex(iconIndex)
{
    kit::ReportRecordItem::SetIconIndex(iconIndex);
}

QString CMessageRecordItemIcon::GetGroupCaption() const
{
    return m_bRead ? QStringLiteral("Message status: Read") : QStringLiteral("Message status: Unread");
}

int CMessageRecordItemIcon::CompareGroupCaption(const QString& groupCaption) const
{
    return GetGroupCaption().compare(groupCaption, Qt::CaseSensitive);
}

int CMessageRecordItemIcon::Compare(const kit::ReportColumn*, const kit::ReportRecordItem* other) const
{
    const auto* o = dynamic_cast<const CMessageRecordItemIcon*>(other);
    if (!o)
        return 0;
    // Unread gives 0 and read gives 1, so unread items come first in ascending order.
    return (m_bRead ? 1 : 0) - (o->m_bRead ? 1 : 0);
}

int CMessageRecordItemIcon::SetIconIndex(int index)
{
    const int anterior = m_nIconIndex;
    m_nIconIndex = index;
    // The index is held twice, here and in the base item, and both must change together. The base
    // name is spelled out because a plain call would recurse into this method.
    kit::ReportRecordItem::SetIconIndex(index);
    return anterior;
}

CMessageRecord::CMessageRecord(bool enabled, int iconIndex, const QString& t1, const QString& t2, const QString& t3,
                               const QString& t4, const QString& t5, const QString& t6, const QString& t7,
                               const QString& t8, const QString& t9, double significancia)
{
    AddItem(new CMessageRecordItemCheck)->SetChecked(enabled);
    m_pIconItem = AddItem(new CMessageRecordItemIcon(iconIndex));
    for (const QString* t : {&t1, &t2, &t3, &t4, &t5, &t6, &t7, &t8, &t9})
        AddItem(new kit::ReportRecordItemText(*t));
    // The tick is item 0 and the icon item 1, so the texts start at 2 and item 6 is t5. A new item
    // placed before it would shift this number.
    AplicarSignificancia(GetItem(6), significancia);
}

void CMessageRecord::AplicarSignificancia(kit::ReportRecordItem* item, double significancia)
{
    if (!item)
        return;
    item->SetBold(true);
    // Exactly 30 stays in the default colour, only more turns red. The invalid QColor clears a red
    // left by an earlier call, so the method can be applied again when the figure changes.
    item->SetTextColor(significancia > 30.0 ? QColor(255, 0, 0) : QColor());
}

CMessageGeoCodeRecord::CMessageGeoCodeRecord(int index, double latitude, double longitude, const QString& address)
{
    AddIntItem(this, index);
    // Six decimals, no percent and comparison by signed value, so southern and western coordinates
    // sort below zero.
    AddDoubleItem(this, latitude, 6, 0, 0);
    AddDoubleItem(this, longitude, 6, 0, 0);
    AddItem(new kit::ReportRecordItemText(address));
}

// Works column by column in two steps: it gathers the real-number items and their largest
// decimals, then gives them all the digits chosen from their values together. Values added later
// are not covered until it runs again.
void UmaNotacaoPorColuna(kit::ReportControl& lista)
{
    kit::ReportRecords* registros = lista.GetRecords();
    const int n = registros ? registros->GetCount() : 0;
    int colunas = 0;
    // Records may differ in length, so the longest one sets the number of columns.
    for (int r = 0; r < n; ++r)
        colunas = std::max(colunas, registros->GetAt(r)->GetItemCount());
    for (int c = 0; c < colunas; ++c) {
        std::vector<CXTPReportRecordItemDouble*> itens;
        std::vector<double> valores;
        int decimais = 0;
        for (int r = 0; r < n; ++r) {
            auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(registros->GetAt(r)->GetItem(c));
            // Percent items are left out because GetCaption shows them with fixed decimals
            // whatever their digits setting.
            if (!item || item->GetPercent() == 1)
                continue;
            itens.push_back(item);
            decimais = std::max(decimais, item->GetDecimals());
            // A cell showing a caption or left blank for a reason does not display its number, so
            // that number must not sway the column's notation. The item still receives the common
            // digits.
            if (item->GetMotivo().isEmpty() && item->GetCaptionText().isEmpty())
                valores.push_back(item->GetDoubleValue());
        }
        // Items with 2 and 4 decimals in one column are judged with 4.
        const fw::Digits digitos = fw::columnDigits(valores.data(), valores.size(), decimais);
        for (CXTPReportRecordItemDouble* item : itens)
            item->SetDigits(digitos);
    }
}

CXTPReportRecordItemDouble* AddDoubleItem(kit::ReportRecord* record, double value, int decimals, int percent,
                                          int compararModulo)
{
    auto* item = new CXTPReportRecordItemDouble(value, compararModulo);
    item->SetDecimals(decimals);
    item->SetPercent(percent);
    // Without a record the item comes back unattached, and the caller has to place or delete it.
    return record ? record->AddItem(item) : item;
}

CXTPReportRecordItemInt* AddIntItem(kit::ReportRecord* record, int value)
{
    auto* item = new CXTPReportRecordItemInt(value);
    return record ? record->AddItem(item) : item;
}
