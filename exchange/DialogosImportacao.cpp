/*
 * Lets the user pick workbooks, review their headers and watch the import run. The first two
 * windows work on containers the caller owns, reached through plain pointers: the choice fills a
 * list of paths, and the review trims and reorders a vector of records, both when "Importar" is
 * pressed. In the review, a list row carries the index of its record, and that index links the
 * list, the property grid and the final vector. The progress window runs a job off the interface
 * thread; the job's reports come back as queued calls, and an atomic flag carries the user's
 * cancel to it.
 */
#include "DialogosImportacao.h"

#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "framework/Worker.h"
#include "platform/threads/Stop.h"
#include "widgets/FileList.h"
#include "widgets/FolderTree.h"
#include "widgets/Icons.h"
#include "widgets/PathButtons.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ShellBrowser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Sent by the workbook list to its dialog after a selection change; the dialog answers by
// refilling the property grid.
constexpr int ID_ATUALIZAR_PROPRIEDADES = 32513;
constexpr int ID_EDITAR_PLANILHA = 2076;

// The id ties the button to its command: 1074, for instance, is also the number under which the
// choice dialog registers OnSelecionarPasta with onCommand.
QPushButton* botao(QWidget* parent, const QString& text, int id)
{
    auto* b = new QPushButton(text, parent);
    fw::Dialog::setControlId(b, id);
    return b;
}

} // namespace

// --- choice of workbooks ----------------------------------------------------------------------

CImportXlsDlg::CImportXlsDlg(QWidget* parent) : fw::Dialog(362, parent)
{
    setWindowTitle(QStringLiteral("Importar dados de planilhas no formato do Quoral"));
    m_list = new kit::FileList(this);
    fw::Dialog::setControlId(m_list, 6298);
    m_tree = new kit::FolderTree(this);
    fw::Dialog::setControlId(m_tree, 6271);
    m_path = new kit::PathButtons(this);
    fw::Dialog::setControlId(m_path, 6358);
    m_tree->SetRelatedList(m_list);
    m_path->SetRelatedList(m_list);

    auto* pasta = botao(this, QStringLiteral("Selecionar &Pasta ..."), 1074);
    auto* ok = botao(this, QStringLiteral("Importar"), fw::IDOK);
    ok->setDefault(true);
    auto* cancel = botao(this, QStringLiteral("Cancelar"), fw::IDCANCEL);

    auto* top = new QLabel(QStringLiteral("Selecione a pasta de trabalho abaixo:"), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(pasta);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* listLabel = new QLabel(QStringLiteral("Selecione as &planilhas que deseja importar:"), right);
    listLabel->setBuddy(m_list);
    rightLayout->addWidget(listLabel);
    rightLayout->addWidget(m_list);
    // The list offers the workbooks first; every file stays one choice away.
    m_tipos = new QComboBox(right);
    // Every kind the import reads.
    m_tipos->addItem(FiltroPlanilhas(), QStringList{QStringLiteral("*.xls"), QStringLiteral("*.xlsx"), QStringLiteral("*.ods")});
    m_tipos->addItem(QStringLiteral("Todos os arquivos (*)"), QStringList());
    auto* tiposLabel = new QLabel(QStringLiteral("&Tipo:"), right);
    tiposLabel->setBuddy(m_tipos);
    auto* tiposRow = new QHBoxLayout;
    tiposRow->addWidget(tiposLabel);
    tiposRow->addWidget(m_tipos, 1);
    rightLayout->addLayout(tiposRow);
    auto aplicarTipo = [this](int index) {
        QFileSystemModel* fs = m_list->browser()->model();
        fs->setNameFilterDisables(false);
        fs->setNameFilters(m_tipos->itemData(index).toStringList());
    };
    connect(m_tipos, &QComboBox::currentIndexChanged, this, aplicarTipo);
    // The combo box took index 0 when its first entry was added, before the signal was connected,
    // so the first filter has to be applied by hand.
    aplicarTipo(0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 2);
    split->setSizes({220, 480});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(pathRow);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(760, 480);

    onCommand(1074, [this] { OnSelecionarPasta(); });
    // Qt's default tab order follows the creation of the widgets, and here the list was created
    // before the tree and the path bar. This chain makes the focus follow the layout from top to
    // bottom instead; a new control has to be linked into it.
    setTabOrder(m_path, pasta);
    setTabOrder(pasta, m_tree);
    setTabOrder(m_tree, m_list);
    setTabOrder(m_list, m_tipos);
    setTabOrder(m_tipos, ok);
    setTabOrder(ok, cancel);
}

// Opens on the user's documents folder and records it in m_strPasta, so that the folder browser
// starts from the folder the list is showing.
bool CImportXlsDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    m_tree->ExpandRoot();
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may be unknown or may name a folder that is not on disk; the home
    // folder stands in for it in both cases.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    m_list->DisplayFolder(start);
    m_list->header()->resizeSection(0, 200);
    m_strPasta = start;
    m_list->setFocus();
    return false;
}

// The browser starts at the last folder taken from it, or at the initial one. A cancelled browser
// returns an empty path, and then both the list and m_strPasta stay as they were.
void CImportXlsDlg::OnSelecionarPasta()
{
    const QString folder = fw::GetExistingDirectory(QString(), m_strPasta);
    if (folder.isEmpty())
        return;
    m_strPasta = folder;
    m_list->DisplayFolder(folder);
}

// Turns the selection into a flat list of workbook paths in the caller's list. Files are taken as
// they are, and folders are expanded by ListarPlanilhasPasta. The dialog closes with IDOK only
// when at least one path results, except when the caller set no list: then there is nothing to
// fill and it closes at once.
void CImportXlsDlg::OnOK()
{
    if (!m_pListaPlanilhas) {
        EndDialog(fw::IDOK);
        return;
    }
    const QStringList selected = m_list->GetSelectedPaths();
    if (selected.isEmpty()) {
        fw::MessageBox(QStringLiteral("Selecione a planilha a ser importada e click em Importar!"));
        return;
    }
    // Cleared only after something is known to be selected. If the selection then yields no
    // workbook, the dialog stays open with the caller's list empty, and a later "Cancelar" leaves
    // it empty too.
    m_pListaPlanilhas->clear();
    for (const QString& path : selected) {
        const QFileInfo info(path);
        // An entry may have been deleted or moved since the list was read, so its existence is
        // checked again here.
        if (path.isEmpty() || !info.exists())
            continue;
        if (info.isDir()) {
            // Folders that are symbolic links are skipped, since following one could lead outside
            // the chosen folder or back into it.
            if (!info.isSymLink())
                *m_pListaPlanilhas << ListarPlanilhasPasta(path);
        } else {
            *m_pListaPlanilhas << path;
        }
    }
    if (m_pListaPlanilhas->isEmpty()) {
        fw::MessageBox(QStringLiteral("Nenhuma planilha encontrada. Favor selecionar novamente!"));
        return;
    }
    EndDialog(fw::IDOK);
}

// --- review -----------------------------------------------------------------------------------

CCustomImpEditListBox::CCustomImpEditListBox(QWidget* parent) : kit::EditListBox(parent)
{
    connect(this, &kit::EditListBox::selectionChanged, this, &CCustomImpEditListBox::OnSelectionChanged);
}

// The dialog is the context object of the queued call, so Qt drops the call if the dialog is
// destroyed before it is delivered. A list whose window is not a fw::Dialog sends nothing.
void CCustomImpEditListBox::OnSelectionChanged()
{
    // Posted, so the dialog reads the selection once the list has settled.
    if (auto* dlg = qobject_cast<fw::Dialog*>(window()))
        QMetaObject::invokeMethod(dlg, [dlg] { dlg->SendCommand(ID_ATUALIZAR_PROPRIEDADES); }, Qt::QueuedConnection);
}

CImportarDadosDlg::CImportarDadosDlg(QWidget* parent) : fw::Dialog(197, parent)
{
    setWindowTitle(QStringLiteral("Importar Dados"));
    m_lista = new CCustomImpEditListBox(this);
    fw::Dialog::setControlId(m_lista, 1071);
    m_grid = new kit::PropertyGrid(this);
    fw::Dialog::setControlId(m_grid, 1070);
    auto* ok = botao(this, QStringLiteral("Importar"), fw::IDOK);
    ok->setDefault(true);
    auto* cancel = botao(this, QStringLiteral("Cancelar"), fw::IDCANCEL);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_lista);
    split->addWidget(m_grid);
    split->setSizes({260, 420});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(760, 540);

    onCommand(ID_ATUALIZAR_PROPRIEDADES, [this] { AtualizarPropriedades(); });
    onCommand(ID_EDITAR_PLANILHA, [this] { OnEditarPlanilha(); });
    // Of the list's buttons, only the edit button becomes a dialog command here; the clicks of the
    // others are ignored by this handler.
    connect(m_lista, &kit::EditListBox::buttonClicked, this, [this](int id) {
        if (id == ID_EDITAR_PLANILHA)
            SendCommand(ID_EDITAR_PLANILHA);
    });
}

// Builds the empty property grid from the table below, then lists the workbooks and shows the
// first one. m_pPlanilhas must be set before this runs; when it is null or empty, the grid keeps
// its blank values and the list has no rows.
bool CImportarDadosDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    struct Prop {
        const char* group;
        const char* name;
        const char* description;
        int id;
        int kind; // 0 text, 1 bool, 2 int
    };
    // The ids must match those AtualizarPropriedades writes to, and the kind must match the item
    // class it casts to: an id it fills with number() needs kind 2, or the cast gives null and the
    // value silently stays at 0. Entries of one group must stand together, because a category is
    // started whenever the group name changes.
    static const Prop props[] = {
        {"Empresa", "Nome", "Nome da Empresa", 101, 0},
        {"Empresa", "CNPJ", "Cadastro Nacional de Pessoa Jurídica", 102, 0},
        {"Empresa", "CREA", "CREA da Empresa", 103, 0},
        {"Empresa", "Responsável técnico", "Nome do responsável técnico pelos dados fornecidos", 104, 0},
        {"Empresa", "Representante legal", "Nome do representante legal da empresa", 105, 0},
        {"Fonte de Dados", "Software", "Nome do software gerador da planilha", 106, 0},
        {"Fonte de Dados", "Versão", "Versão da planilha", 107, 0},
        {"Fonte de Dados", "Importar", "Indica se a planilha está na versão possível de importar", 108, 1},
        {"Planilha", "Nome da planilha", "Nome da planilha a ser importada", 109, 0},
        {"Planilha", "Pasta de trabalho", "Local de onde as planilhas serão importadas", 110, 0},
        {"Tabelas", "Total de tabelas", "Total de tabelas da planilha a ser importada", 111, 2},
        {"Tabelas", "Apartamentos", "Total de dados da tabela de apartamentos", 112, 2},
        {"Tabelas", "Apartamentos no Header", "Total de dados da tabela de apartamentos", 113, 2},
        {"Tabelas", "Casas", "Total de dados da tabela de casas", 114, 2},
        {"Tabelas", "Casas no Header", "Total de dados da tabela de casas", 115, 2},
        {"Tabelas", "Lotes", "Total de dados da tabela de lotes", 116, 2},
        {"Tabelas", "Lotes no Header", "Total de dados da tabela de lotes", 117, 2},
    };
    m_grid->ResetContent();
    kit::PropertyGridItem* group = nullptr;
    QString groupName;
    for (const Prop& p : props) {
        if (groupName != QString::fromUtf8(p.group)) {
            groupName = QString::fromUtf8(p.group);
            group = m_grid->AddCategory(groupName);
        }
        kit::PropertyGridItem* item = nullptr;
        if (p.kind == 1)
            item = new kit::PropertyGridItemBool(QString::fromUtf8(p.name), false);
        else if (p.kind == 2)
            item = new kit::PropertyGridItemNumber(QString::fromUtf8(p.name), 0, 0);
        else
            item = new kit::PropertyGridItem(QString::fromUtf8(p.name), QString());
        item->SetDescription(QString::fromUtf8(p.description));
        item->SetID(p.id);
        // Editable as the list's values are, though nothing is read back but the path that
        // "Editar planilha" opens.
        group->AddChildItem(item);
    }
    m_grid->ShowHelp(true);
    m_grid->ExpandAll();
    // The description area says what the first value means from the start.
    if (auto* first = m_grid->FindItemByID(101))
        first->Select();

    m_lista->SetStandardButtons(kit::EditListBox::BtnDelete | kit::EditListBox::BtnUp | kit::EditListBox::BtnDown);
    m_lista->AddButton(kit::commandIcon(ID_EDITAR_PLANILHA), QStringLiteral("Editar planilha"), QKeySequence(),
                       ID_EDITAR_PLANILHA);
    m_lista->SetCaption(QStringLiteral("Planilhas:"));
    // Each row keeps the position of its record in the vector as item data. Moving or deleting
    // rows therefore changes the list alone, and the vector stays untouched until OnOK.
    if (m_pPlanilhas && !m_pPlanilhas->empty()) {
        for (std::size_t i = 0; i < m_pPlanilhas->size(); ++i)
            m_lista->AddItem((*m_pPlanilhas)[i].m_strNomeArquivo, qint64(i));
        m_lista->SelectItem(0);
        // Filled directly, because the refresh that follows a selection change is queued and runs
        // only once control returns to the event loop.
        AtualizarPropriedades();
    }
    m_lista->listWidget()->setFocus();
    return false;
}

// Gives the index of the selected row's record in m_pPlanilhas, not the row number. With three
// records, if the last is moved to the top and selected, row 0 carries 2 and the result is 2. It
// is -1 without a vector, without a selection or when the row's data lies outside the vector.
int CImportarDadosDlg::selecionada() const
{
    const int sel = m_lista->GetSelItem();
    if (!m_pPlanilhas || sel < 0)
        return -1;
    const qint64 index = m_lista->GetItemData(sel);
    return index >= 0 && index < qint64(m_pPlanilhas->size()) ? int(index) : -1;
}

// Copies the selected record into the grid, overwriting whatever was typed there. Without a valid
// selection it returns early, so the grid goes on showing the previous record.
void CImportarDadosDlg::AtualizarPropriedades()
{
    const int index = selecionada();
    if (index < 0)
        return;
    const DadosPlanilhaImportacao rec = (*m_pPlanilhas)[std::size_t(index)];
    auto text = [this](int id, const QString& v) {
        if (auto* item = m_grid->FindItemByID(id))
            item->SetValue(v);
    };
    // The cast also yields null for an id that is not in the grid, so a missing item is skipped
    // like one of another class.
    auto number = [this](int id, int v) {
        if (auto* item = dynamic_cast<kit::PropertyGridItemNumber*>(m_grid->FindItemByID(id)))
            item->SetNumber(v);
    };
    text(101, rec.m_strEmpresa);
    text(102, rec.m_strCNPJ);
    text(103, rec.m_strCREA);
    text(104, rec.m_strResponsavelTecnico);
    text(105, rec.m_strRepresentanteLegal);
    text(106, rec.m_strSoftware);
    text(107, rec.m_strVersao);
    if (auto* item = dynamic_cast<kit::PropertyGridItemBool*>(m_grid->FindItemByID(108)))
        item->SetBool(rec.m_bImportar);
    text(109, rec.m_strNomeArquivo);
    text(110, rec.m_strCaminho);
    number(111, rec.m_nTotalTabelas);
    number(112, rec.m_nApartamentos);
    number(113, rec.m_nApartamentosHeader);
    number(114, rec.m_nCasas);
    number(115, rec.m_nCasasHeader);
    number(116, rec.m_nLotes);
    number(117, rec.m_nLotesHeader);
}

// Asks first and checks the selection afterwards, so a confirmation with no workbook selected does
// nothing.
void CImportarDadosDlg::OnEditarPlanilha()
{
    if (fw::MessageBox(QStringLiteral("Deseja abrir a planilha para edição?"), QString(), fw::MB_YESNO | fw::MB_ICONQUESTION)
        != fw::IDYES)
        return;
    if (selecionada() < 0)
        return;
    // The path shown under "Pasta de trabalho", as the user may have typed it.
    const kit::PropertyGridItem* caminho = m_grid->FindItemByID(110);
    if (caminho)
        fw::OpenUrl(QUrl::fromLocalFile(caminho->GetValue()));
}

// Rebuilds the vector in the order of the rows. With records A, B and C, deleting B and moving C
// to the top leaves rows carrying 2 and 0, and the vector becomes C, A. If every row was deleted
// the vector ends up empty, and the dialog still closes with IDOK, so a caller has to allow for
// that.
void CImportarDadosDlg::OnOK()
{
    if (m_pPlanilhas) {
        // The records are gathered apart, since the row indexes refer to the old vector and must
        // stay valid until the last row is read. After the assignment they no longer match, which
        // is harmless because the dialog ends next.
        std::vector<DadosPlanilhaImportacao> kept;
        for (int i = 0; i < m_lista->GetCount(); ++i) {
            const qint64 index = m_lista->GetItemData(i);
            if (index >= 0 && index < qint64(m_pPlanilhas->size()))
                kept.push_back((*m_pPlanilhas)[std::size_t(index)]);
        }
        *m_pPlanilhas = std::move(kept);
    }
    EndDialog(fw::IDOK);
}

// --- progress ---------------------------------------------------------------------------------

CRelatorioImpDlg::CRelatorioImpDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Importando banco de dados"));
    m_texto = new QLabel(QStringLiteral("Imortando dados ... Aguarde!"), this);
    m_texto->setObjectName(QStringLiteral("6404"));
    m_barPlanilhas = new QProgressBar(this);
    m_barPlanilhas->setObjectName(QStringLiteral("6402"));
    m_arquivo = new QLabel(QStringLiteral("Importando dados ... Aguarde!"), this);
    m_arquivo->setObjectName(QStringLiteral("1033"));
    m_barLinhas = new QProgressBar(this);
    m_barLinhas->setObjectName(QStringLiteral("6400"));
    m_log = new QTextEdit(this);
    m_log->setObjectName(QStringLiteral("6300"));
    m_log->setReadOnly(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    // The button only requests a stop; it does not close the window, even when no work is running.
    connect(m_cancel, &QPushButton::clicked, this, &CRelatorioImpDlg::requestStop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_texto);
    layout->addWidget(m_barPlanilhas);
    layout->addWidget(m_arquivo);
    layout->addWidget(m_barLinhas);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
    resize(520, 340);
}

// An empty name moves the bar and leaves the text of the current workbook. The bar's range is not
// set here, so it has to be set through barraPlanilhas().
void CRelatorioImpDlg::setPlanilha(int index, const QString& name)
{
    // Widgets may be touched only on the interface thread, so the update is queued to the window.
    // The values are captured by copy because the caller has moved on by the time it runs.
    QMetaObject::invokeMethod(this, [this, index, name] {
        m_barPlanilhas->setValue(index);
        if (!name.isEmpty())
            m_arquivo->setText(name);
    }, Qt::QueuedConnection);
    fw::keepInterfaceAlive();
}

void CRelatorioImpDlg::setLinha(int row, int total)
{
    QMetaObject::invokeMethod(this, [this, row, total] {
        // The range is set before the value because QProgressBar ignores a value outside its
        // range: going from a sheet of 10 rows to one of 500, row 11 would be lost. The minimum of
        // 1 matters for an empty sheet, as a range of 0 to 0 would turn the bar into an endless
        // busy indicator.
        m_barLinhas->setRange(0, std::max(1, total));
        m_barLinhas->setValue(row);
    }, Qt::QueuedConnection);
    fw::ProgressHook::report(row);
    fw::keepInterfaceAlive();
}

void CRelatorioImpDlg::appendLog(const QString& line)
{
    QMetaObject::invokeMethod(this, [this, line] { m_log->append(line); }, Qt::QueuedConnection);
    fw::keepInterfaceAlive();
}

// Only raises the flag; the work ends when it next looks at it. The disabled button shows that the
// request was taken, and run() enables it again.
void CRelatorioImpDlg::requestStop()
{
    m_stop = true;
    m_cancel->setEnabled(false);
}

// Runs one job and returns when it has ended, with the window still shown, so closing it is up to
// the caller. The flag is cleared first, which means a stop requested before the call has no
// effect. An exception from the job is kept until the window is back in its idle state and is then
// thrown to the caller.
void CRelatorioImpDlg::run(const std::function<void()>& work)
{
    m_stop = false;
    m_running = true;
    setWindowModality(Qt::ApplicationModal);
    show();
    std::exception_ptr error;
    try {
        // A workbook's reading ends with "Cancelar" too, the window living while it waits.
        const std::function<void()> job = [this, &work] {
            // Created inside the job so that it lives on the thread that does the work, and only
            // as long as the work itself.
            const thr::StopScope scope([this] {
                fw::keepInterfaceAlive();
                return m_stop.load();
            });
            work();
        };
        // Without a thread the import runs here; its reports let the window live between rows.
        // It is drawn before the work takes the thread.
        if (!fw::runOnWorker(job)) {
            QCoreApplication::processEvents();
            job();
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Delivers the reports still queued for this window, so that the last log lines and bar
    // positions are in place before the caller looks at them or the error goes on.
    QCoreApplication::sendPostedEvents(this);
    m_running = false;
    m_cancel->setEnabled(true);
    if (error)
        std::rethrow_exception(error);
}

// Closing the window during the import counts as "Cancelar": the event is refused, because run()
// is still using the window. Once the work has ended, the window closes normally.
void CRelatorioImpDlg::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        requestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Covers Esc, which reaches a QDialog through reject() and not through a close event.
void CRelatorioImpDlg::reject()
{
    if (m_running)
        requestStop();
    else
        QDialog::reject();
}
