/*
 * Lets the user compose the model's variable list and turns it into the sheet's working copy. Each
 * row carries a pair, origin kind and index: 1 is a catalogue entry, 2 a variable the model
 * already had, 3 a new text variable and 4 a new numeric one. Additions, removals and renames
 * raise `alterada`, which marks the page modified. Applying or moving on in the wizard runs
 * montarVariaveis, which checks the names and rebuilds the variables' attributes from each row's
 * origin, then stores the origins beside them.
 */
#include "PropNomeVariaveis.h"

#include "NomesVariaveis.h"

#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "model/ListaVariaveis.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/PropertySheet.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTreeView>
#include <QKeySequence>
#include <QStringList>

#include <functional>

namespace {

// Indexed by classification minus 1, so 7 gives "Dependente".
const char* const kNomesNumericas[] = {"Quantitativa",        "Qualitativa (Códigos Alocados)",
                                       "Proxy",               "Dicotomica",
                                       "Codificação Binária", "Códigos Ajustados",
                                       "Dependente"};

QString nomeClassificacao(int tipo, int classificacao)
{
    // Text variables have a classification of their own, 8. Any other combination outside the
    // table shows a blank.
    if (tipo == 2)
        return classificacao == 8 ? QStringLiteral("Texto") : QStringLiteral(" ");
    if (classificacao >= 1 && classificacao <= 7)
        return QString::fromUtf8(kNomesNumericas[classificacao - 1]);
    return QStringLiteral(" ");
}

template <class V>
void zerar(V& v, int n)
{
    // Eigen's setZero(n) resizes as well as clears, so vectors of any earlier length end up with n
    // zeros.
    v.setZero(n);
}

}  // namespace

// ---- The list

CCustomEditListBox::CCustomEditListBox(QWidget* parent) : kit::EditListBox(parent)
{
    atualizarTitulo();
}

void CCustomEditListBox::atualizarTitulo()
{
    SetCaption(QStringLiteral("Variáveis: %1").arg(GetCount()));
}

int CCustomEditListBox::AddItem(const QString& text, qint64 data, int pos)
{
    // The caption is updated directly and the change is announced by a signal, so blocking signals
    // during loading hides the change but keeps the count right.
    const int linha = kit::EditListBox::AddItem(text, data, pos);
    atualizarTitulo();
    emit alterada();
    return linha;
}

bool CCustomEditListBox::RemoveItem(int index)
{
    // A refused removal must not mark the page as modified.
    if (!kit::EditListBox::RemoveItem(index))
        return false;
    atualizarTitulo();
    emit alterada();
    return true;
}

void CCustomEditListBox::OnAfterRenameItem(int)
{
    emit alterada();
}

std::vector<std::pair<int, int>> CCustomEditListBox::Origens() const
{
    // Pairs come out in row order: position j is also the index the variable will have in the
    // rebuilt model.
    std::vector<std::pair<int, int>> o;
    for (int i = 0; i < GetCount(); ++i)
        o.push_back(Decodificar(GetItemData(i)));
    return o;
}

// ---- The page

CPropNomeVariaveis::CPropNomeVariaveis(QWidget* parent) : kit::PropertyPage(IDD, 0, parent)
{
    setWindowTitle(QStringLiteral("Variáveis do modelo"));
    auto* layout = new QHBoxLayout(this);
    m_pLista = new CCustomEditListBox(this);
    setControlId(m_pLista, IDC_LISTA);
    m_pLista->AddButton(6292, QStringLiteral("Texto"), QKeySequence(Qt::CTRL | Qt::Key_T), ID_TEXTO);
    m_pLista->AddButton(6291, QStringLiteral("Númerica"), QKeySequence(Qt::CTRL | Qt::Key_N), ID_NUMERICA);
    m_pLista->SetStandardButtons(kit::EditListBox::BtnDelete | kit::EditListBox::BtnUp | kit::EditListBox::BtnDown);
    layout->addWidget(m_pLista, 1);
    m_pNavegador = new kit::PropertyGrid(this);
    setControlId(m_pNavegador, IDC_NAVEGADOR);
    m_pNavegador->setMinimumWidth(260);
    layout->addWidget(m_pNavegador, 1);

    // The list reports its added buttons by id, while the browser's button arrives as a command,
    // handled further down.
    connect(m_pLista, &kit::EditListBox::buttonClicked, this, [this](int id) {
        if (id == ID_TEXTO)
            IncluirTexto();
        else if (id == ID_NUMERICA)
            IncluirNumerica();
    });
    connect(m_pLista, &CCustomEditListBox::alterada, this, [this] {
        m_bModificado = true;
        SetModified(true);
    });
    m_pNavegador->SetOwner(this);
    onCommand(ID_INCLUIR, [this] { IncluirPadrao(); });
    onUpdate(ID_INCLUIR, [this](fw::CmdUI& ui) {
        // Without a selection, or on a category, there is nothing to add; IncluirPadrao makes the
        // same test because a double click does not pass through here.
        kit::PropertyGridItem* item = m_pNavegador->GetSelectedItem();
        ui.Enable(item && !item->IsCategory());
    });
    // A double click on a standard variable adds it too.
    connect(m_pNavegador->treeView(), &QAbstractItemView::doubleClicked, this, [this] { IncluirPadrao(); });
}

CPropNomeVariaveis::~CPropNomeVariaveis()
{
    // The grid refers to stores that m_stores owns. As a child widget it is destroyed after the
    // members, so it has to let go of them first.
    m_pNavegador->RemoveAllStores();
}

bool CPropNomeVariaveis::OnInitDialog()
{
    kit::PropertyPage::OnInitDialog();
    const bool assistente = GetSheet() && GetSheet()->GetLook() == kit::PropertySheet::Wizard;
    if (m_pFolha && !assistente) {
        // A private copy, since montarVariaveis overwrites the sheet's variables. Rows of kind 2
        // keep their index into this copy, so the list can be applied more than once.
        m_Antigas = m_pFolha->Variaveis;
        m_bAntigas = true;
    }
    m_pNavegador->ShowStoreChooser(true);
    m_pNavegador->ShowHelp(true);
    m_pNavegador->SetViewDivider(0.7);
    m_pNavegador->AddToolBarSeparator();
    m_pNavegador->AddToolBarButton(ID_INCLUIR);
    m_pNavegador->ShowToolBar(true);
    m_nArea = -1;
    montarNavegador(true);
    const bool bloquear = m_pLista->signalsBlocked();
    if (assistente) {
        // A new model starts with the address of the sale and its informant, in the order the
        // browser shows them.
        const QStringList endereco = {QStringLiteral("Endereço"), QStringLiteral("Complemento"), QStringLiteral("Bairro"),
                                      QStringLiteral("Informante"), QStringLiteral("Telefone do informante")};
        // Remembers captions already added, so a name that occurs in several places of the browser
        // enters the list once.
        QStringList incluidas;
        const QAbstractItemModel* linhas = m_pNavegador->treeView()->model();
        // A std::function because the lambda calls itself to go down into each row's children.
        const std::function<void(const QModelIndex&)> percorrer = [&](const QModelIndex& pai) {
            for (int r = 0; r < linhas->rowCount(pai); ++r) {
                const QModelIndex linha = linhas->index(r, 0, pai);
                kit::PropertyGridItem* item = kit::PropertyGrid::itemOf(linha);
                if (item && !item->IsCategory() && endereco.contains(item->GetCaption()) &&
                    !incluidas.contains(item->GetCaption())) {
                    // The item data is the entry's index in the catalogue, which montarVariaveis
                    // uses to fetch its attributes.
                    m_pLista->AddItem(item->GetCaption(), CCustomEditListBox::Codificar(1, int(item->GetItemData())));
                    incluidas << item->GetCaption();
                }
                percorrer(linha);
            }
        };
        percorrer(QModelIndex());
        m_bModificado = !incluidas.isEmpty();
    } else if (m_pFolha) {
        // Signals are blocked because filling the list from existing variables is no change by the
        // user.
        m_pLista->blockSignals(true);
        for (size_t i = 0; i < m_pFolha->Variaveis.Nome.size(); ++i)
            m_pLista->AddItem(QString::fromStdWString(m_pFolha->Variaveis.Nome[i]),
                              CCustomEditListBox::Codificar(2, int(i)));
        m_pLista->blockSignals(bloquear);
        m_bModificado = false;
    }
    SetModified(m_bModificado);
    return true;
}

void CPropNomeVariaveis::montarNavegador(bool forcar)
{
    if (!m_pFolha || !m_pCatalogo)
        return;
    const int area = m_pFolha->Identificacao.AreaConcentracao;
    // The browser depends on the area chosen on the first page. Coming back with the same area
    // keeps it as it is, expansion and selection included.
    if (!forcar && area == m_nArea)
        return;
    m_nArea = area;
    // The grid must drop its stores before m_stores deletes them.
    m_pNavegador->RemoveAllStores();
    m_stores.clear();
    std::vector<int> codigos;
    for (const auto& t : m_pCatalogo->Tipologias) {
        if (t.Pai != area)
            continue;
        auto store = std::make_unique<kit::PropertyStore>(QString::fromStdWString(t.Nome));
        // The order of the two categories counts: GetAt below takes 0 for text and 1 for numeric.
        store->AddCategory(QStringLiteral("Variável texto"));
        store->AddCategory(QStringLiteral("Variável numérica"));
        codigos.push_back(t.Codigo);
        m_stores.push_back(std::move(store));
    }
    kit::PropertyGridItem* primeiro = nullptr;
    for (size_t k = 0; k < m_pCatalogo->Variaveis.size() && !m_stores.empty(); ++k) {
        const auto& v = m_pCatalogo->Variaveis[k];
        if (v.Folha != area)
            continue;
        // A variable whose typology has no store in this area goes to the first one. The loop
        // condition has made sure there is one.
        size_t s = 0;
        for (size_t j = 0; j < codigos.size(); ++j)
            if (codigos[j] == v.Tipologia)
                s = j;
        auto* item = new kit::PropertyGridItem(QString::fromStdWString(v.Nome), nomeClassificacao(v.Tipo, v.Classificacao));
        item->SetDescription(QString::fromStdWString(v.Descricao));
        item->SetReadOnly(true);
        item->SetItemData(qint64(k));
        m_stores[s]->GetAt(v.Tipo == 2 ? 0 : 1)->AddChildItem(item);
        if (!primeiro)
            primeiro = item;
    }
    // Shows the store of the model's typology, or the first when none matches.
    int escolhida = 0;
    for (size_t j = 0; j < m_stores.size(); ++j) {
        m_pNavegador->AddStore(m_stores[j].get(), codigos[j]);
        if (codigos[j] == m_pFolha->Identificacao.Tipologia)
            escolhida = int(j);
    }
    if (!m_stores.empty()) {
        m_pNavegador->SetStore(m_stores[size_t(escolhida)].get());
        m_pNavegador->ExpandAll();
    }
    // The first item created may belong to a store that is not on display, and then it is not
    // selected.
    if (primeiro && primeiro->GetStore() == m_pNavegador->GetStore())
        primeiro->Select();
}

bool CPropNomeVariaveis::OnSetActive()
{
    const bool r = kit::PropertyPage::OnSetActive();
    // The area may have changed on the first page since the last visit.
    montarNavegador(false);
    if (GetSheet() && GetSheet()->GetLook() == kit::PropertySheet::Wizard)
        GetSheet()->SetWizardButtons(kit::PropertySheet::ButtonBack | kit::PropertySheet::ButtonNext);
    return r;
}

void CPropNomeVariaveis::incluir(const QString& nome, int tipo, int indice)
{
    // The limit is tested before adding, so the list stops at exactly kMaxVariaveis rows.
    if (m_pLista->GetCount() >= kMaxVariaveis) {
        fw::AfxMessageBox(QStringLiteral("Número máximo de variáveis = %1 !").arg(kMaxVariaveis), fw::MB_ICONINFORMATION);
        return;
    }
    const int linha = m_pLista->AddItem(nome, CCustomEditListBox::Codificar(tipo, indice));
    // New variables get a stock name, so their row is selected and brought into view. Catalogue
    // entries leave the selection alone.
    if (tipo >= 3) {
        m_pLista->SelectItem(linha);
        m_pLista->listWidget()->scrollToItem(m_pLista->listWidget()->item(linha));
    }
}

void CPropNomeVariaveis::IncluirPadrao()
{
    kit::PropertyGridItem* item = m_pNavegador->GetSelectedItem();
    if (!item || item->IsCategory())
        return;
    incluir(item->GetCaption(), 1, int(item->GetItemData()));
}

void CPropNomeVariaveis::IncluirTexto()
{
    // Adding twice gives two rows of the same name. The list accepts that, but applying refuses it
    // until one is renamed. The index is -1 because nothing stands behind the row.
    incluir(QStringLiteral("varTexto"), 3, -1);
}

void CPropNomeVariaveis::IncluirNumerica()
{
    incluir(QStringLiteral("varNum"), 4, -1);
}

bool CPropNomeVariaveis::montarVariaveis()
{
    if (!m_pFolha)
        return false;
    // The count and the names are checked before anything is written, so a refused list leaves the
    // working copy as it was.
    const int n = m_pLista->GetCount();
    if (n < 2) {
        fw::AfxMessageBox(QStringLiteral("O modelo necessita de pelo menos duas variáveis."), fw::MB_ICONINFORMATION);
        return false;
    }
    QStringList nomes;
    for (int i = 0; i < n; ++i)
        nomes << m_pLista->GetItemText(i).trimmed();
    int mensagem = 0;
    if (const int errado = modeldata::PrimeiroNomeInvalido(nomes, &mensagem); errado >= 0) {
        modeldata::MostrarNomeInvalido(mensagem, nomes[errado]);
        m_pLista->SelectItem(errado);
        return false;
    }
    CModeloVariaveis& v = m_pFolha->Variaveis;
    const std::vector<std::pair<int, int>> origens = m_pLista->Origens();
    v.Nome.assign(size_t(n), std::wstring());
    v.Descricao.assign(size_t(n), std::wstring());
    // Gives these vectors the new length at once; the branches below then write just the entries
    // that differ from the defaults.
    for (Eigen::VectorXi* vec : {&v.Crescimento, &v.Tipo, &v.Classificacao, &v.Continua, &v.Decimais, &v.Reserva,
                                 &v.Habilitada, &v.VarVinculada, &v.Unitario, &v.LarguraColuna, &v.TransformacaoRL})
        zerar(*vec, n);
    v.Habilitada.setOnes(n);
    v.Crescimento.setOnes(n);
    // Links to a variable that went, or from a new variable, point at none.
    v.VarVinculada.setConstant(n, -1);
    // Translates an old index into a new one. If A, B and C lose A, the rows hold (2,1) and (2,2):
    // a link to B, once 1, becomes 0, and a link to A becomes -1. An old value of -1 finds no row
    // and stays -1.
    auto novaPosicao = [&origens](int antiga) {
        for (size_t j = 0; j < origens.size(); ++j)
            if (origens[j].first == 2 && origens[j].second == antiga)
                return int(j);
        return -1;
    };
    for (int i = 0; i < n; ++i) {
        v.Nome[size_t(i)] = nomes[i].toStdWString();
        const auto [tipo, k] = origens[size_t(i)];
        // An index outside the catalogue, or no catalogue at all, drops through to the last
        // branch, and the row is treated as a new numeric variable.
        if (tipo == 1 && m_pCatalogo && k >= 0 && k < int(m_pCatalogo->Variaveis.size())) {
            const auto& e = m_pCatalogo->Variaveis[size_t(k)];
            v.Descricao[size_t(i)] = e.Descricao;
            v.Tipo[i] = e.Tipo;
            v.Classificacao[i] = e.Classificacao;
            v.Decimais[i] = e.Decimais;
            v.Reserva[i] = e.Reserva;
            v.Continua[i] = e.Continua;
            v.LarguraColuna[i] = e.LarguraColuna;
        } else if (tipo == 2 && m_bAntigas && k >= 0 && k < int(m_Antigas.Nome.size())) {
            const CModeloVariaveis& a = m_Antigas;
            // Vectors of the old model may be shorter than its list of names; missing entries take
            // the default given.
            auto de = [k](const Eigen::VectorXi& x, int padrao) { return k < x.size() ? x[k] : padrao; };
            v.Descricao[size_t(i)] = size_t(k) < a.Descricao.size() ? a.Descricao[size_t(k)] : std::wstring();
            v.Crescimento[i] = de(a.Crescimento, 1);
            v.Tipo[i] = de(a.Tipo, 1);
            v.Classificacao[i] = de(a.Classificacao, 1);
            v.Continua[i] = de(a.Continua, 0);
            v.Decimais[i] = de(a.Decimais, 2);
            v.Reserva[i] = de(a.Reserva, 0);
            v.Habilitada[i] = de(a.Habilitada, 1);
            v.VarVinculada[i] = novaPosicao(de(a.VarVinculada, -1));
            v.Unitario[i] = de(a.Unitario, 0);
            v.LarguraColuna[i] = de(a.LarguraColuna, -1);
        } else if (tipo == 3) {
            v.Tipo[i] = 2;
            v.Reserva[i] = 42;
            v.LarguraColuna[i] = -1;
        } else {
            // Defaults of a new numeric variable: type 1, first classification, two decimals.
            v.Tipo[i] = 1;
            v.Classificacao[i] = 1;
            v.Continua[i] = 1;
            v.Decimais[i] = 2;
            v.Reserva[i] = 18;
            v.LarguraColuna[i] = -1;
        }
    }
    return true;
}

bool CPropNomeVariaveis::aplicar()
{
    if (!montarVariaveis())
        return false;
    // Stored together with the variables just built from the same rows, so entry i of both speaks
    // of the same variable.
    m_pFolha->Origens = m_pLista->Origens();
    m_bModificado = false;
    SetModified(false);
    return true;
}

int CPropNomeVariaveis::OnWizardNext()
{
    // Builds even when nothing was changed, so the wizard cannot get past this page with fewer
    // than two variables or a bad name; -1 keeps it here.
    if (!montarVariaveis())
        return -1;
    m_pFolha->Origens = m_pLista->Origens();
    m_bModificado = false;
    return kit::PropertyPage::OnWizardNext();
}

bool CPropNomeVariaveis::OnApply()
{
    // An untouched list is accepted unchecked, leaving the sheet's own name check to catch bad
    // names that came with the model.
    if (!m_bModificado)
        return true;
    return aplicar();
}

bool CPropNomeVariaveis::OnKillActive()
{
    // Leaving with changes applies them (the types page must see the new list); a refused list
    // keeps the page.
    if (m_bModificado && !(GetSheet() && GetSheet()->GetLook() == kit::PropertySheet::Wizard)) {
        // Cancelling keeps the page active with the edits still in the list; the changes are
        // neither applied nor dropped. The wizard skips this question because its Next button
        // stores the list.
        if (fw::AfxMessageBox(QStringLiteral("Deseja salvar as alterações ?"), fw::MB_OKCANCEL | fw::MB_ICONQUESTION) !=
            fw::IDOK)
            return false;
        if (!aplicar())
            return false;
    }
    return kit::PropertyPage::OnKillActive();
}
