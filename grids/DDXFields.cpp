/*
 * Carries field values as text between a recordset and a dialog's controls. LoadFromRecordset
 * fills the strings through VariantToString, DoDataExchange moves them to or from the controls,
 * and SaveToRecordset puts them back through StringToVariant. TakeLimits must run before the
 * exchange that fills the controls, or the declared sizes do not reach them. A field with an empty
 * name is skipped throughout, while one with id -1 still loads and saves without a control.
 */
#include "DDXFields.h"

#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "platform/database/Recordset.h"
#include "widgets/MaskEdit.h"
#include "widgets/TextLimit.h"

#include <QDateTime>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

QString VariantToString(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return fw::formatNumber(d, 0);
        // As many decimals as the value has, up to ten.
        int decimals = 0;
        // 2.5 is not whole at zero decimals, but 25 is, so it shows one. The tolerance absorbs
        // binary rounding and grows with values above 1; a magnitude below 1e-9 passes at once and
        // shows no decimals.
        while (decimals < 10) {
            const double scaled = d * std::pow(10.0, decimals);
            if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled)))
                break;
            ++decimals;
        }
        return fw::formatNumber(d, decimals);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const QLocale loc = fw::displayLocale();
        // A time of exactly midnight counts as no time, so only the date is shown.
        return dt.time() == QTime(0, 0) ? loc.toString(dt.date(), QStringLiteral("dd/MM/yyyy"))
                                        : loc.toString(dt, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return fw::displayLocale().toString(value.toDate(), QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}

QVariant StringToVariant(const QString& text)
{
    // Null and the empty string both load as empty text, so both go back as an invalid QVariant.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void CDDXField::Set(const QString& name, int id, const QString& value)
{
    m_strLabel = name;
    // The column name is upper-cased, while the label keeps its spelling for the message in
    // ReportInvalid.
    m_strName = name.toUpper();
    m_nID = id;
    m_strValue = value;
}

void CDDXFields::DoDataExchange(fw::DataExchange& dx)
{
    for (CDDXField& f : *this) {
        if (f.m_nID == -1 || f.m_strName.isEmpty())
            continue;
        // A masked edit holds what its mask holds.
        auto* edit = m_pDlg ? qobject_cast<QLineEdit*>(m_pDlg->GetDlgItem(f.m_nID)) : nullptr;
        if (!dx.m_bSaveAndValidate && f.m_nMaxChars > 0 && edit && !qobject_cast<kit::MaskEdit*>(edit)) {
            // QLineEdit cuts text beyond its maximum length, so a longer stored value raises the
            // limit: 60 characters in a field of 50 give 60.
            edit->setMaxLength(std::max(f.m_nMaxChars, int(f.m_strValue.size())));
            kit::TellTextLimit(edit);
        }
        fw::DDX_Text(dx, f.m_nID, f.m_strValue);
    }
}

void CDDXFields::TakeLimits(const sql::Recordset& rs)
{
    for (CDDXField& f : *this) {
        const int index = f.m_strName.isEmpty() ? -1 : rs.fieldIndex(f.m_strName);
        // Columns of other kinds, and names the recordset lacks, keep the limit they had.
        if (index >= 0 && rs.field(index).kind == sql::ColumnKind::Text)
            f.m_nMaxChars = sql::declaredTextSize(rs.field(index).declaredType);
    }
}

void CDDXFields::LoadFromRecordset(const sql::Recordset& rs)
{
    for (CDDXField& f : *this)
        if (!f.m_strName.isEmpty())
            f.m_strValue = VariantToString(rs.value(f.m_strName));
}

void CDDXFields::ReportInvalid(const CDDXField& field) const
{
    fw::MessageBox(kCampoInvalido + field.m_strLabel, QStringLiteral("Erro no campo"), fw::MB_OK | fw::MB_ICONERROR);
    if (m_pDlg && field.m_nID != -1)
        if (QWidget* control = m_pDlg->GetDlgItem(field.m_nID))
            control->setFocus(Qt::OtherFocusReason);
}

int CDDXFields::CheckValues(const sql::Recordset& rs)
{
    for (const CDDXField& f : *this) {
        if (f.m_strName.isEmpty())
            continue;
        try {
            // Nothing is stored here; the first refused value is reported, takes the focus and
            // ends the check.
            rs.checkValue(f.m_strName, StringToVariant(f.m_strValue));
        } catch (const sql::Error&) {
            ReportInvalid(f);
            return -1;
        }
    }
    return 0;
}

int CDDXFields::SaveToRecordset(sql::Recordset& rs)
{
    // Every value is checked before the first is held, so a refusal leaves the row untouched.
    if (CheckValues(rs) != 0)
        return -1;
    for (const CDDXField& f : *this) {
        if (f.m_strName.isEmpty())
            continue;
        try {
            rs.setValue(f.m_strName, StringToVariant(f.m_strValue));
        } catch (const sql::Error&) {
            ReportInvalid(f);
            return -1;
        }
    }
    return 0;
}
