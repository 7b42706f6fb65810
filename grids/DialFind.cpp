/*
 * Lets the user type a text and pick the column to search, and hands both back through the data
 * exchange. The caller fills m_arrFind first; OnInitDialog turns it into the entries of the list,
 * and DoDataExchange carries the text and the chosen index between controls and members.
 */
#include "DialFind.h"

#include "framework/DataExchange.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDialFind::CDialFind(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Localizar"));
    m_editText = new QLineEdit(this);
    setControlId(m_editText, IDC_TEXT);
    auto* label = new QLabel(QStringLiteral("&Campo"), this);
    m_cbField = new QComboBox(this);
    m_cbField->setMaxVisibleItems(12);
    setControlId(m_cbField, IDC_FIELD);
    label->setBuddy(m_cbField);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    setControlId(ok, fw::IDOK);
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    setControlId(close, fw::IDCANCEL);
    // Fechar does not become the default button when it gets the focus, so OK keeps that role.
    close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editText);
    layout->addSpacing(6);
    layout->addWidget(label);
    layout->addWidget(m_cbField);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

bool CDialFind::OnInitDialog()
{
    // Entries go in the order of m_arrFind, so the index in m_nField selects the same element
    // there: entry 1 is m_arrFind[1].
    m_cbField->clear();
    for (const CFind& f : m_arrFind)
        m_cbField->addItem(f.m_strCaption);
    // The second column is offered first: the first is the code, rarely what is looked for.
    m_cbField->setCurrentIndex(m_cbField->count() > 1 ? 1 : -1);
    m_editText->setText(m_strText);
    m_editText->selectAll();
    m_editText->setFocus(Qt::OtherFocusReason);
    return true;
}

void CDialFind::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_CBIndex(dx, IDC_FIELD, m_nField);
    fw::DDX_Text(dx, IDC_TEXT, m_strText);
}
