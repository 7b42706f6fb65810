/*
 * Reads the fixed-layout header of a model file and shows it in a dialog before the import.
 * LerCabecalho turns the raw bytes into a Cabecalho or refuses them; OnInitDialog picks the
 * buffer, keeps the result in m_Cabecalho and builds the property grid from it. Author and date
 * are filled in, and the import button enabled, by OnDesbloquear alone, which OnInitDialog calls
 * directly for an unlocked file and the ID_DESBLOQUEAR command calls for a locked one. The buffer
 * pointers must be set before the dialog initialises.
 */
#include "MlkImportSettingsDialog.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "framework/Windows1252.h"
#include "model/doc/Property.h"
#include "model/reports/LayoutIrmaos.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

// A zero-terminated text that never runs past its field.
QString texto(const QByteArray& b, const irmaos::Campo& c)
{
    // The view copies nothing and checks no bounds, so the caller must have compared the buffer's
    // size with the header's length first.
    const QByteArrayView campo(b.constData() + c.offset, c.largura);
    // In a field 10 bytes wide holding "Ana", a zero and leftovers, fim is 3 and the text is
    // "Ana"; without a zero, all 10 bytes are text.
    const qsizetype fim = campo.indexOf('\0');
    return fw::fromWindows1252(fim < 0 ? campo : campo.first(fim));
}

// Assembles four little-endian bytes whatever the host's byte order or the field's alignment: 05
// 01 00 00 gives 261.
qint32 inteiro(const QByteArray& b, int de)
{
    return qFromLittleEndian<qint32>(b.constData() + de);
}

}  // namespace

std::optional<CMlkImportSettingsDialog::Cabecalho> CMlkImportSettingsDialog::LerCabecalho(const QByteArray& b,
                                                                                         bool melkon)
{
    const irmaos::Layout& c = melkon ? irmaos::kMelkon : irmaos::kBravel;
    // Comes before any field is read, because the helpers and the index on c.protegido rely on it.
    if (b.size() < c.cabecalho)
        return std::nullopt;
    Cabecalho h;
    h.Autor = texto(b, c.autor);
    h.DataCriacao = texto(b, c.data);
    h.Protegido = b[c.protegido] != 0;
    // An unprotected header yields an empty password, whatever bytes its field holds.
    h.Senha = h.Protegido ? texto(b, c.senha) : QString();
    h.TipoSenha = inteiro(b, c.tipoSenha);
    h.Variaveis = inteiro(b, c.nvNum);
    h.Dados = inteiro(b, c.nd);
    // The counts are signed, so FF FF FF FF reads as -1 and is refused; zero passes.
    if (h.Variaveis < 0 || h.Dados < 0)
        return std::nullopt;
    return h;
}

CMlkImportSettingsDialog::CMlkImportSettingsDialog(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Importar modelo do Melkon Windows"));
    auto* layout = new QVBoxLayout(this);
    m_pGrade = new kit::PropertyGrid(this);
    setControlId(m_pGrade, IDC_GRADE);
    m_pGrade->setMinimumSize(380, 220);
    layout->addWidget(m_pGrade, 1);
    auto* campos = new QGridLayout;
    auto* primeiro = new QLineEdit(this);
    auto* quantidade = new QLineEdit(this);
    setControlId(primeiro, IDC_PRIMEIRO);
    setControlId(quantidade, IDC_QUANTIDADE);
    auto* rotulo1 = new QLabel(QStringLiteral("Selecionar dados a paritr de:"), this);
    auto* rotulo2 = new QLabel(QStringLiteral("Quantidade de dados:"), this);
    rotulo1->setBuddy(primeiro);
    rotulo2->setBuddy(quantidade);
    campos->addWidget(rotulo1, 0, 0);
    campos->addWidget(primeiro, 0, 1);
    campos->addWidget(rotulo2, 1, 0);
    campos->addWidget(quantidade, 1, 1);
    layout->addLayout(campos);
    auto* botoes = new QDialogButtonBox(this);
    m_pImportar = botoes->addButton(QStringLiteral("Importar"), QDialogButtonBox::AcceptRole);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    setControlId(m_pImportar, fw::IDOK);
    setControlId(cancelar, fw::IDCANCEL);
    layout->addWidget(botoes);
    // Connected before the grid items exist, which is why OnDesbloquear tests each item pointer.
    onCommand(ID_DESBLOQUEAR, [this] { OnDesbloquear(); });
}

bool CMlkImportSettingsDialog::OnInitDialog()
{
    // With neither buffer set, lido stays empty and the dialog ends with the same message as for a
    // short header.
    const QByteArray* buffer = m_pCabecalhoMelkon ? m_pCabecalhoMelkon : m_pCabecalhoBravel;
    const auto lido = buffer ? LerCabecalho(*buffer, m_pCabecalhoMelkon != nullptr) : std::nullopt;
    if (!lido) {
        fw::AfxMessageBox(QStringLiteral("O arquivo não é um modelo válido: o cabeçalho está incompleto."),
                          fw::MB_ICONEXCLAMATION);
        EndDialog(fw::IDCANCEL);
        return false;
    }
    m_Cabecalho = *lido;
    // Proposes the whole sample: with 250 records, the first is 1 and the quantity 250. Set before
    // the base initialisation, after the header has been accepted.
    m_nPrimeiro = 1;
    m_nQuantidade = m_Cabecalho.Dados;
    fw::Dialog::OnInitDialog();

    m_pGrade->ShowStoreChooser(false);
    m_pGrade->ResetContent();
    kit::PropertyGridItem* modelo = m_pGrade->AddCategory(QStringLiteral("Modelo"));
    modelo->SetDescription(QStringLiteral("Descrição do modelo"));
    // Both conditions are needed: a protected header whose TipoSenha is 1, say, shows its details
    // at once and gets no password item.
    const bool bloqueado = m_Cabecalho.Protegido && m_Cabecalho.TipoSenha == 2;
    if (bloqueado) {
        m_pSenha = modelo->AddChildItem(new CProperty_Password(QStringLiteral("Senha"),
                                                               m_Cabecalho.Senha.toStdWString(), this));
        m_pImportar->setEnabled(false);
    }
    m_pAutor = modelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Autor")));
    m_pData = modelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Data de criação")));
    m_pAutor->SetReadOnly(true);
    m_pData->SetReadOnly(true);
    kit::PropertyGridItem* variaveis = m_pGrade->AddCategory(QStringLiteral("Variáveis"));
    variaveis->SetDescription(QStringLiteral("Descrição das variáveis"));
    m_pVariaveis = variaveis->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Número de variáveis")));
    m_pVariaveis->SetReadOnly(true);
    // The number of variables is shown even while the file is locked; only author and date wait.
    m_pVariaveis->SetValue(QString::number(m_Cabecalho.Variaveis));
    m_pGrade->ExpandAll();
    if (!bloqueado)
        OnDesbloquear();
    else
        m_pSenha->Select();
    return true;
}

void CMlkImportSettingsDialog::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_PRIMEIRO, m_nPrimeiro);
    fw::DDX_Text(dx, IDC_QUANTIDADE, m_nQuantidade);
}

void CMlkImportSettingsDialog::OnDesbloquear()
{
    if (m_pAutor)
        m_pAutor->SetValue(m_Cabecalho.Autor);
    if (m_pData)
        m_pData->SetValue(m_Cabecalho.DataCriacao);
    if (m_pVariaveis)
        m_pVariaveis->SetValue(QString::number(m_Cabecalho.Variaveis));
    m_pImportar->setEnabled(true);
}
