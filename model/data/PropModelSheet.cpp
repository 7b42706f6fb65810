/*
 * Assembles four pages, identification, variable names, variable types and password, into one
 * sheet over a working copy that the caller owns. The constructor gives the pages the same pointer
 * to that copy and to the catalogue, then dresses them for the wizard or the navigation list. Both
 * ways of accepting, OnOK and the wizard's finish command, first let the pages write their data
 * and then run conferirNomes on the copy; the sheet closes only if both succeed.
 */
#include "PropModelSheet.h"

#include "NomesVariaveis.h"
#include "PropNomeVariaveis.h"
#include "PropTipoVariaveis.h"

#include "framework/StringTable.h"
#include "widgets/Icons.h"
#include "widgets/PropertySheet.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Titles of the page headers, and the header image of each page in the wizard and in the list.
struct Cabecalho {
    int titulo;
    int imagemAssistente;
    int imagemLista;
};
// One row per page, in the order of `paginas` in the constructor; kNavegacao follows it too. The
// third page, for example, takes image 2 in the wizard and 3 in the list.
constexpr Cabecalho kCabecalhos[] = {{6331, 0, 0}, {6332, 1, 2}, {6333, 2, 3}, {6334, 3, 0}};
const char* const kNavegacao[] = {"Modelo", "Editar Variáveis", "Tipo Variáveis", "Senhas"};

void registrarTextos()
{
    // Has to run before the constructor's loop and step label, which load these texts by id.
    fw::AddStrings({
        {6331, "Quoral"},
        {6332, "Selecione as variáveis que você irá utilizar"},
        {6333, "Indique os atributos e as restrições de uso"},
        {6334, "Indique se deseja utilizar senha para o modelo"},
        {6335, "Etapa %1/%2"},
        {6336, "Modelo"},
        {6337, "Senhas"},
        {6340, "Tipo Variáveis"},
        {6341, "Editar Variáveis"},
    });
}

}  // namespace

CPropModelSheet::CPropModelSheet(modeldoc::CPropModelSheetDados& dados, QWidget* parent)
    : kit::PropertySheetDialog(QApplication::applicationName(),
                               dados.Aparencia == 6 ? kit::PropertySheet::Wizard : kit::PropertySheet::List, parent),
      m_Dados(dados),
      m_pModelo(std::make_unique<CPropNovoModelo>()),
      m_pNomes(std::make_unique<CPropNomeVariaveis>()),
      m_pTipos(std::make_unique<CPropTipoVariaveis>()),
      m_pSenha(std::make_unique<CPropSenhaModelo>())
{
    registrarTextos();
    const bool assistente = dados.Aparencia == 6;
    SetLook(assistente ? kit::PropertySheet::Wizard : kit::PropertySheet::List, 100);
    // Set before the pages are initialised: without the working copy and the catalogue the names
    // page builds no browser, and without the copy it loads no list.
    m_pModelo->m_pFolha = m_pNomes->m_pFolha = m_pTipos->m_pFolha = m_pSenha->m_pFolha = &m_Dados;
    m_pModelo->m_pCatalogo = m_pNomes->m_pCatalogo = m_pTipos->m_pCatalogo = m_pSenha->m_pCatalogo = dados.Catalogo;
    kit::PropertyPage* paginas[] = {m_pModelo.get(), m_pNomes.get(), m_pTipos.get(), m_pSenha.get()};
    for (int i = 0; i < 4; ++i) {
        kit::PropertyPage* p = paginas[i];
        if (!assistente)
            p->SetCaption(QString::fromUtf8(kNavegacao[i]));
        p->SetHeaderTitle(fw::LoadString(kCabecalhos[i].titulo));
        const int imagem = assistente ? kCabecalhos[i].imagemAssistente : kCabecalhos[i].imagemLista;
        p->SetHeaderImage(kit::imageListIcon(6339, imagem).pixmap(48, 48));
        AddPage(p);
    }
    // Three and a half text lines: a font height of 16 gives 56 pixels.
    EnablePageHeader(7 * fontMetrics().height() / 2);
    // The progress bar and step label exist only in the wizard. In the list look both pointers
    // stay null, which OnActivatePage tests.
    if (assistente) {
        auto* caixa = new QWidget(this);
        auto* layout = new QVBoxLayout(caixa);
        layout->setContentsMargins(0, 0, 10, 0);
        m_pProgresso = new QProgressBar(caixa);
        // Starting the range at 0 makes step 1 of 4 show as a quarter done rather than empty.
        m_pProgresso->setRange(0, GetPageCount());
        m_pProgresso->setValue(1);
        m_pProgresso->setTextVisible(false);
        m_pProgresso->setFixedSize(90, fontMetrics().height() - 2);
        m_pEtapa = new QLabel(caixa);
        m_pEtapa->setAlignment(Qt::AlignCenter);
        m_pEtapa->setText(fw::FormatMessage(fw::LoadString(6335), {QStringLiteral("1"), QString::number(GetPageCount())}));
        layout->addWidget(m_pProgresso);
        layout->addWidget(m_pEtapa);
        GetSheet()->AddHeaderWidget(caixa);
    }
    resize(assistente ? 680 : 760, 520);
    // The finish button does not pass through OnOK, so the name check is repeated here, again
    // after the pages have stored their data.
    onCommand(kit::ID_WIZFINISH, [this] {
        if (GetSheet()->WizardFinish() && conferirNomes())
            EndDialog(kit::ID_WIZFINISH);
    });
}

// Out of line because the header only forward-declares two of the page classes that the
// unique_ptrs delete.
CPropModelSheet::~CPropModelSheet() = default;

bool CPropModelSheet::OnInitDialog()
{
    return kit::PropertySheetDialog::OnInitDialog();
}

void CPropModelSheet::OnOK()
{
    // The pages apply first: a names list the user changed checks itself as it applies.
    if (GetSheet()->Apply() && conferirNomes())
        EndDialog(fw::IDOK);
}

bool CPropModelSheet::conferirNomes()
{
    // Reads the working copy, not the list control, so names from an unedited list are checked as
    // well. The copy and the list rows share one order, which lets the index found select the row.
    // If the sheet refuses to change page, the message is all the user gets.
    QStringList nomes;
    for (const std::wstring& nome : m_Dados.Variaveis.Nome)
        nomes << QString::fromStdWString(nome);
    int mensagem = 0;
    const int errado = modeldata::PrimeiroNomeInvalido(nomes, &mensagem);
    if (errado < 0)
        return true;
    modeldata::MostrarNomeInvalido(mensagem, nomes[errado]);
    if (GetSheet()->SetActivePage(m_pNomes.get()))
        m_pNomes->GetLista()->SelectItem(errado);
    return false;
}

void CPropModelSheet::OnActivatePage(kit::PropertyPage* page)
{
    kit::PropertySheetDialog::OnActivatePage(page);
    // Page indexes start at 0, the steps shown at 1.
    const int posicao = GetSheet()->GetPageIndex(page) + 1;
    if (m_pProgresso)
        m_pProgresso->setValue(posicao);
    if (m_pEtapa)
        m_pEtapa->setText(
            fw::FormatMessage(fw::LoadString(6335), {QString::number(posicao), QString::number(GetPageCount())}));
}

int ExecutarPropModelSheet(modeldoc::CPropModelSheetDados& dados)
{
    // The sheet keeps a reference to `dados`, so pages that applied have already written to it,
    // even if the user cancels afterwards. The returned code tells the caller whether to use it.
    CPropModelSheet sheet(dados);
    return sheet.DoModal();
}
