/*
 * Builds the page that identifies a model: author, name, creation date, area, typology and
 * description. OnInitDialog fills the combos from the catalogue, OnSetActive loads the other
 * fields from m_pFolha->Identificacao, and gravar writes the controls back on Next or Apply. The
 * two combos also write to that record as soon as the user changes them, since the typologies on
 * offer depend on the area. m_bPreenchendo tells values set by the code from the user's own
 * changes. Without m_pFolha nothing is loaded or stored.
 */
#include "PropModelSheet.h"

#include "model/ListaVariaveis.h"
#include "widgets/DateEdit.h"
#include "widgets/Icons.h"
#include "widgets/PropertySheet.h"
#include "widgets/TextLimit.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// A plain-text edit that takes at most so many characters.
void limitar(QPlainTextEdit* edit, int limite)
{
    // setPlainText emits textChanged again, so this handler re-enters; the text is within the
    // limit by then and the size check ends the recursion.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limite] {
        const QString texto = edit->toPlainText();
        if (texto.size() <= limite)
            return;
        QTextCursor cursor = edit->textCursor();
        // setPlainText sends the cursor back to the start, so its position is kept first and held
        // to the shortened text. With a limit of 200, a paste that leaves the cursor at 215 puts
        // it at 200, while a cursor at 50 stays at 50.
        const int pos = std::min(cursor.position(), limite);
        edit->setPlainText(texto.left(limite));
        cursor = edit->textCursor();
        cursor.setPosition(pos);
        edit->setTextCursor(cursor);
    });
}

// "dd/mm/aaaa" as the model keeps it; an invalid date for a text that holds none.
QDate lerData(const std::wstring& texto)
{
    const QString t = QString::fromStdWString(texto);
    if (t.size() < 7)
        return QDate();
    // Reads digits from the given offset up to the first other character, and gives 0 when there
    // is none, which QDate rejects as a day or month.
    auto numero = [&t](int de) {
        int n = 0;
        for (int i = de; i < t.size() && t[i].isDigit(); ++i)
            n = n * 10 + t[i].digitValue();
        return n;
    };
    // The offsets are fixed, so day and month need two digits: "05/03/2024" gives 5, 3 and 2024,
    // but "5/3/2024" finds a slash at offset 3, reads month 0 and counts as no date. So does a
    // year before 1900.
    const QDate d(numero(6), numero(3), numero(0));
    return d.isValid() && d.year() >= 1900 ? d : QDate();
}

}  // namespace

CPropNovoModelo::CPropNovoModelo(QWidget* parent) : kit::PropertyPage(IDD, 0, parent)
{
    setWindowTitle(QStringLiteral("Criar novo Modelo do Vantro"));
    // A picture down the left side, the fields to its right.
    auto* lados = new QHBoxLayout(this);
    auto* figura = new QLabel(this);
    figura->setPixmap(kit::commandIcon(6294).pixmap(64, 64));
    figura->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    figura->setMinimumWidth(80);
    lados->addWidget(figura);
    auto* layout = new QVBoxLayout;
    lados->addLayout(layout, 1);
    auto campo = [this, layout](const QString& rotulo, QWidget* w) {
        auto* label = new QLabel(rotulo, this);
        label->setBuddy(w);
        layout->addWidget(label);
        layout->addWidget(w);
    };
    m_autor = new QLineEdit(this);
    m_autor->setMaxLength(30);
    kit::TellTextLimit(m_autor);
    setControlId(m_autor, IDC_AUTOR);
    campo(QStringLiteral("Autor do modelo"), m_autor);
    m_nome = new QLineEdit(this);
    m_nome->setMaxLength(50);
    kit::TellTextLimit(m_nome);
    setControlId(m_nome, IDC_NOME);
    campo(QStringLiteral("Nome de referência do modelo"), m_nome);
    m_data = new kit::DateEdit(this);
    m_data->SetNullable(true);
    setControlId(m_data, IDC_DATA);
    campo(QStringLiteral("Data da criação"), m_data);
    m_area = new QComboBox(this);
    setControlId(m_area, IDC_AREA);
    campo(QStringLiteral("Área de concentração:"), m_area);
    m_tipologia = new QComboBox(this);
    setControlId(m_tipologia, IDC_TIPOLOGIA);
    campo(QStringLiteral("Tipologia em estudo:"), m_tipologia);
    m_descricao = new QPlainTextEdit(this);
    m_descricao->setTabChangesFocus(true);
    m_descricao->setMinimumHeight(70);
    limitar(m_descricao, 200);
    setControlId(m_descricao, IDC_DESCRICAO);
    campo(QStringLiteral("Descrição do modelo"), m_descricao);
    layout->addStretch(1);

    // Acts only on the user's choice: the fills in OnInitDialog also change the index and would
    // otherwise reset the stored typology and mark the page modified.
    connect(m_area, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_bPreenchendo || !m_pFolha || i < 0)
            return;
        m_pFolha->Identificacao.AreaConcentracao = m_area->itemData(i).toInt();
        // The old typology belongs to the old area, so the choice restarts at code 1. If the new
        // area has no typology 1, the combo falls back to its first entry, and gravar later stores
        // what the combo shows.
        m_pFolha->Identificacao.Tipologia = 1;
        preencherTipologias(m_pFolha->Identificacao.AreaConcentracao);
        SetModified(true);
    });
    connect(m_tipologia, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_bPreenchendo || !m_pFolha || i < 0)
            return;
        m_pFolha->Identificacao.Tipologia = m_tipologia->itemData(i).toInt();
        SetModified(true);
    });
    // textEdited fires only for typing, not for setText, so these two fields need no
    // m_bPreenchendo check, unlike the description and the date.
    for (QLineEdit* e : {m_autor, m_nome})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(m_descricao, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_bPreenchendo)
            SetModified(true);
    });
    connect(m_data, &kit::DateEdit::valueChanged, this, [this] {
        if (!m_bPreenchendo)
            SetModified(true);
    });
}

bool CPropNovoModelo::OnInitDialog()
{
    kit::PropertyPage::OnInitDialog();
    m_bPreenchendo = true;
    m_area->clear();
    if (m_pCatalogo)
        for (const auto& a : m_pCatalogo->Areas)
            m_area->addItem(QString::fromStdWString(a.Nome), a.Codigo);
    // An area below 1, such as the -1 gravar stores for an empty combo, is taken as 1.
    const int area = m_pFolha ? std::max(1, m_pFolha->Identificacao.AreaConcentracao) : 1;
    const int i = m_area->findData(area);
    m_area->setCurrentIndex(i >= 0 ? i : (m_area->count() > 0 ? 0 : -1));
    // Dropped before the next call because preencherTipologias raises and clears the flag itself;
    // calling it inside a guarded stretch would end the guard early.
    m_bPreenchendo = false;
    preencherTipologias(area);
    return true;
}

// Lists only the typologies whose Pai is the given area, then selects the stored one, or the first
// if it is not among them. The record is not touched, as the combo's handler is held off by the
// flag.
void CPropNovoModelo::preencherTipologias(int area)
{
    m_bPreenchendo = true;
    m_tipologia->clear();
    if (m_pCatalogo)
        for (const auto& t : m_pCatalogo->Tipologias)
            if (t.Pai == area)
                m_tipologia->addItem(QString::fromStdWString(t.Nome), t.Codigo);
    const int i = m_pFolha ? m_tipologia->findData(m_pFolha->Identificacao.Tipologia) : -1;
    m_tipologia->setCurrentIndex(i >= 0 ? i : (m_tipologia->count() > 0 ? 0 : -1));
    m_bPreenchendo = false;
}

bool CPropNovoModelo::OnSetActive()
{
    if (!m_pFolha)
        return kit::PropertyPage::OnSetActive();
    CModeloInfo& info = m_pFolha->Identificacao;
    m_bPreenchendo = true;
    m_autor->setText(QString::fromStdWString(info.Autor));
    m_nome->setText(QString::fromStdWString(info.Nome));
    m_descricao->setPlainText(QString::fromStdWString(info.Descricao));
    // An empty date becomes today's in the record at once, not just on screen, so a date the user
    // cleared comes back as today when the page is shown again.
    if (info.DataCriacao.empty())
        info.DataCriacao = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdWString();
    // A text that holds no date shows today; it is replaced only when the user goes on.
    const QDate d = lerData(info.DataCriacao);
    m_data->SetValue(d.isValid() ? d : QDate::currentDate());
    // No typology chosen yet: the first entry is shown, but it reaches the record only through
    // gravar.
    if (info.Tipologia < 1) {
        if (m_tipologia->count() > 0)
            m_tipologia->setCurrentIndex(0);
    } else if (const int i = m_tipologia->findData(info.Tipologia); i >= 0) {
        m_tipologia->setCurrentIndex(i);
    }
    m_bPreenchendo = false;
    if (GetSheet() && GetSheet()->GetLook() == kit::PropertySheet::Wizard)
        GetSheet()->SetWizardButtons(kit::PropertySheet::ButtonNext);
    return kit::PropertyPage::OnSetActive();
}

// Copies every control into the record. A cleared date is stored as an empty text, and a combo
// with no entry selected as -1.
void CPropNovoModelo::gravar()
{
    if (!m_pFolha)
        return;
    CModeloInfo& info = m_pFolha->Identificacao;
    info.Autor = m_autor->text().toStdWString();
    info.Nome = m_nome->text().toStdWString();
    info.Descricao = m_descricao->toPlainText().toStdWString();
    const QDate d = m_data->IsNull() ? QDate() : m_data->GetValue().date();
    info.DataCriacao = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdWString() : std::wstring();
    info.Tipologia = m_tipologia->currentIndex() >= 0 ? m_tipologia->currentData().toInt() : -1;
    info.AreaConcentracao = m_area->currentIndex() >= 0 ? m_area->currentData().toInt() : -1;
}

// Stores the fields before the base class handles the step, so the record is up to date when the
// wizard moves on.
int CPropNovoModelo::OnWizardNext()
{
    gravar();
    return kit::PropertyPage::OnWizardNext();
}

bool CPropNovoModelo::OnApply()
{
    gravar();
    SetModified(false);
    return true;
}
