#include "RecordForm.h"

#include "PageTables.h"

#include "db/PhotoStaging.h"
#include "grids/DialEdit.h"

#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "platform/database/WriteRefusal.h"
#include "framework/WaitCursor.h"
#include "widgets/PropertySheet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace forms {

namespace {

constexpr int kLinkColumn[3] = {2, 3, 4}; // Id_Endereco, Id_Evento, Id_Condominio

QString textoExcluido(std::int32_t id)
{
    return QStringLiteral("O imóvel de código %1 não está mais no banco de dados: outro usuário ou programa o excluiu.")
        .arg(id);
}


void check(sql::HRESULT hr, sql::RowAccessor& acc)
{
    if (hr == sql::S_OK)
        return;
    sql::Error e = acc.LastError();
    throw CRecordForm::WriteFailure{&acc, e.code() == hr ? e : sql::Error(hr, sql::messageForCode(hr))};
}

// Empties the texts a NULL left and marks every text present, so they are written as texts.
void textosPresentes(sql::RowAccessor& acc, int columns)
{
    for (int ord = 2; ord <= columns; ++ord) {
        if (acc.BoundType(std::size_t(ord)) != sql::DBTYPE_WSTR)
            continue;
        if (acc.GetColumnStatus(std::size_t(ord)) == sql::DBSTATUS_S_ISNULL)
            acc.SetColumnValue(std::size_t(ord), QString());
    }
}

} // namespace

CRecordForm::CRecordForm(const RecordFormDesc& desc, QWidget* parent)
    : kit::ResizeDialog(desc.dialogId, parent), m_desc(desc), m_tabImovel(desc.makeAccessor())
{
    RegisterFormStrings();
    setWindowTitle(QString::fromUtf8(desc.caption));
    for (const auto& make : desc.typePages)
        m_typePages.push_back(make());

    AddToolBar(QStringLiteral("Barra de ferramentas"),
               {ID_PRIMEIRO, ID_ANTERIOR, ID_PROXIMO, ID_ULTIMO, ID_NOVO, ID_DUPLICAR, ID_EXCLUIR, ID_SALVAR, ID_DESFAZER,
                ID_FECHAR, 0, ID_INCLUIR_FOTO, ID_EXCLUIR_FOTO, ID_AMPLIAR_FOTO});

    // The tool bar takes no focus: its record commands also have keys.
    const std::pair<int, QKeySequence> keys[] = {
        {ID_PRIMEIRO, QKeySequence(Qt::ALT | Qt::Key_Home)},   {ID_ANTERIOR, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {ID_PROXIMO, QKeySequence(Qt::ALT | Qt::Key_Right)},   {ID_ULTIMO, QKeySequence(Qt::ALT | Qt::Key_End)},
        {ID_NOVO, QKeySequence(Qt::CTRL | Qt::Key_N)},         {ID_DUPLICAR, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {ID_EXCLUIR, QKeySequence(Qt::CTRL | Qt::Key_Delete)}, {ID_SALVAR, QKeySequence(Qt::CTRL | Qt::Key_S)},
    };
    for (const auto& [id, key] : keys)
        if (QAction* a = toolBarAction(id)) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 4, 6, 6);
    auto* header = new QHBoxLayout;
    m_wndIdentificacao = new QLabel(QStringLiteral("Identificação"), body());
    setControlId(m_wndIdentificacao, 4281);
    m_editId = new QLineEdit(body());
    m_editId->setReadOnly(true);
    m_editId->setAlignment(Qt::AlignRight);
    m_editId->setFocusPolicy(Qt::ClickFocus);
    m_editId->setMaximumWidth(120);
    setControlId(m_editId, 4528);
    m_wndBanner = new QLabel(body());
    setControlId(m_wndBanner, 3000);
    const QPixmap banner(fw::ProgramPath(QStringLiteral("Pictures/banner%1.png").arg(desc.bannerId)));
    m_wndBanner->setPixmap(banner);
    header->addWidget(m_wndIdentificacao);
    header->addWidget(m_editId);
    header->addStretch(1);
    header->addWidget(m_wndBanner);
    layout->addLayout(header);
    m_wndSheet = new kit::PropertySheet(body());
    layout->addWidget(m_wndSheet, 1);

    onCommand(ID_PRIMEIRO, [this] { OnPrimeiroRegistro(); });
    onCommand(ID_ANTERIOR, [this] { OnRegistroAnterior(); });
    onCommand(ID_PROXIMO, [this] { OnProximoRegistro(); });
    onCommand(ID_ULTIMO, [this] { OnUltimoRegistro(); });
    onCommand(ID_NOVO, [this] { OnCriarNovoRegistro(); });
    onCommand(ID_DUPLICAR, [this] { OnDuplicarRegistro(); });
    onCommand(ID_EXCLUIR, [this] { OnExcluirRegistro(); });
    onCommand(ID_SALVAR, [this] { OnSalvarRegistro(); });
    onCommand(ID_DESFAZER, [] {});
    onUpdate(ID_DESFAZER, [](fw::CmdUI& ui) { ui.Enable(false); });
    onCommand(ID_FECHAR, [this] { OnFechar(); });
    for (int id : {ID_INCLUIR_FOTO, ID_EXCLUIR_FOTO, ID_AMPLIAR_FOTO}) {
        onCommand(id, [this, id] {
            if (m_pageLast.isCreated())
                fw::postCommand(&m_pageLast, id);
        });
        onUpdate(id, [this](fw::CmdUI& ui) { ui.Enable(m_wndSheet->GetActiveIndex() == m_desc.inspectionIndex); });
    }
    resize(980, 700);
}

CRecordForm::~CRecordForm()
{
    delete m_wndSheet; // before the pages it shows
    m_wndSheet = nullptr;
}

std::vector<CTablePage*> CRecordForm::allPages() const
{
    std::vector<CTablePage*> pages = {const_cast<CFrmEndereco_AbasFrm_Page1*>(&m_page1),
                                      const_cast<CFrmEvento_AbasFrm_Page2*>(&m_page2),
                                      const_cast<CFrmCondominio_AbasFrm_Page3*>(&m_page3)};
    for (const auto& p : m_typePages)
        pages.push_back(p.get());
    pages.push_back(const_cast<CFrmVistoria_AbasFrm_PageLast*>(&m_pageLast));
    return pages;
}

sql::RowAccessor* CRecordForm::linked(int table) const
{
    switch (table) {
    case 0: return const_cast<CTabAux_EnderecoAccessor*>(&m_tabEndereco);
    case 1: return const_cast<CTabAux_EventoAccessor*>(&m_tabEvento);
    case 2: return const_cast<CTabAux_CondominioAccessor*>(&m_tabCondominio);
    case 3: return const_cast<CTabAux_VistoriaAccessor*>(&m_tabVistoria);
    default: return const_cast<CTabAux_Laudo_AvaliacaoAccessor*>(&m_tabLaudo);
    }
}

void CRecordForm::novosValores(int table)
{
    switch (table) {
    case 0: m_tabEndereco.SetNewRecordDefaults(); break;
    case 1: m_tabEvento.SetNewRecordDefaults(); break;
    case 2: m_tabCondominio.SetNewRecordDefaults(); break;
    case 3: m_tabVistoria.SetNewRecordDefaults(); break;
    default: m_tabLaudo.SetNewRecordDefaults(); break;
    }
}

bool CRecordForm::linkedPageBuilt(int table) const
{
    switch (table) {
    case 1: return m_page2.isCreated();
    case 2: return m_page3.isCreated();
    case 3: return m_pageLast.isCreated();
    default: return true; // the address and the valuation report are always written
    }
}

bool CRecordForm::OnInitDialog()
{
    kit::ResizeDialog::OnInitDialog();
    for (CTablePage* p : allPages()) {
        p->m_strConnection = m_strConnection;
        p->m_pSheet = m_wndSheet;
        p->m_pIdRegistro = &g_IdRegistroAtual;
        m_wndSheet->AddPage(p);
    }
    m_page1.m_pRecord = &m_tabEndereco;
    m_page1.m_pIdEndereco = &m_nIdEndereco;
    m_page2.m_pRecord = &m_tabEvento;
    m_page2.m_pIdEvento = &m_nIdEvento;
    m_page2.m_pIdLaudo = &m_nIdLaudo;
    m_page2.m_pEndereco = &m_page1;
    m_page2.m_pLaudo = &m_tabLaudo;
    m_page3.m_pRecord = &m_tabCondominio;
    m_page3.m_pIdCondominio = &m_nIdCondominio;
    for (const auto& p : m_typePages)
        p->m_pRecord = m_tabImovel.get();
    m_pageLast.m_pRecord = &m_tabVistoria;
    m_pageLast.m_pIdVistoria = &m_nIdVistoria;
    m_pageLast.m_nTipoImovel = m_desc.tipo;
    m_pageLast.m_strFotosPath = m_strFotosPath;

    m_lblId.Setup(m_editId, QColor(192, 0, 0), palette().color(QPalette::Base), QStringLiteral("Verdana"), 9.0f, true);
    m_lblIdentificacao.Setup(m_wndIdentificacao, palette().color(QPalette::WindowText), palette().color(QPalette::Button),
                             QStringLiteral("Verdana"), 9.75f, true, true);

    m_bNovoRegistro = false;
    AbrirTabelas();
    if (!m_abertas)
        return false;
    return true;
}

void CRecordForm::AbrirTabelas()
{
    fw::WaitCursor wait;
    sql::RowAccessor* order[6] = {&m_tabEndereco, &m_tabEvento, &m_tabCondominio, &m_tabVistoria, &m_tabLaudo,
                                  m_tabImovel.get()};
    for (sql::RowAccessor* acc : order) {
        const sql::HRESULT hr = acc->OpenAll(m_strConnection);
        if (hr == sql::S_OK)
            continue;
        QString reason = sql::messageForCode(hr);
        try {
            sql::Connection probe;
            probe.Open(m_strConnection);
        } catch (const sql::Error& e) {
            reason = e.message();
        }
        wait.Restore();
        fw::AfxMessageBox(QStringLiteral("Não foi possível abrir a tabela %1.\n%2").arg(acc->TableName(), reason),
                          fw::MB_OK | fw::MB_ICONSTOP);
        EndDialog(fw::IDCANCEL);
        return;
    }
    m_abertas = true;
    // The pages open their own connections: only once the tables opened.
    m_wndSheet->Create(body());
    sql::DBCOUNTITEM rows = 0;
    m_tabImovel->GetApproximatePosition(nullptr, nullptr, &rows);
    m_nTotalRegistros = std::uint32_t(rows);
    if (m_nTotalRegistros > 0 && g_IdRegistroAtual > 0) {
        // The record asked for, or none: another record never opens in its place (another user may
        // have deleted it since the list was read).
        const sql::HRESULT hr = m_tabImovel->FindById(g_IdRegistroAtual);
        if (hr != sql::S_OK) {
            wait.Restore();
            QString texto;
            if (hr == sql::DB_S_ENDOFROWSET)
                texto = textoExcluido(g_IdRegistroAtual);
            else
                texto = QStringLiteral("Não foi possível ler o imóvel de código %1: %2.")
                            .arg(g_IdRegistroAtual)
                            .arg(sql::readFailureReason(m_tabImovel->LastError()));
            fw::AfxMessageBox(texto, fw::MB_OK | fw::MB_ICONEXCLAMATION);
            m_abertas = false;
            EndDialog(fw::IDCANCEL);
            return;
        }
        g_IdRegistroAtual = std::int32_t(m_tabImovel->CurrentRowId());
        RelerRegistroAtual();
        mostrarId();
    } else {
        wait.Restore();
        OnCriarNovoRegistro();
    }
    CarregarPaginas();
}

void CRecordForm::FecharTabelas(bool& manterAberto)
{
    for (int t = 0; t < 5; ++t)
        linked(t)->CloseAll();
    manterAberto = false;
}

void CRecordForm::RelerRegistroAtual()
{
    const std::int32_t ids[5] = {
        m_tabImovel->GetColumnValue(std::size_t(kLinkColumn[0])).toInt(),
        m_tabImovel->GetColumnValue(std::size_t(kLinkColumn[1])).toInt(),
        m_tabImovel->GetColumnValue(std::size_t(kLinkColumn[2])).toInt(),
        m_tabImovel->GetColumnValue(std::size_t(m_desc.colVistoria)).toInt(),
        m_tabImovel->GetColumnValue(std::size_t(m_desc.colLaudo)).toInt(),
    };
    m_nIdEndereco = ids[0];
    m_nIdEvento = ids[1];
    m_nIdCondominio = ids[2];
    m_nIdVistoria = ids[3];
    m_nIdLaudo = ids[4];
    for (int t = 0; t < 5; ++t) {
        sql::RowAccessor* acc = linked(t);
        acc->Undo();
        if (ids[t] > 0 && acc->FindById(ids[t]) == sql::S_OK) {
            if (t == 4)
                acc->GetData(1);
            m_missing[t] = false;
        } else {
            // A link to no row: the page shows new-row values and the save inserts and relinks
            // a row of its own, never another record's.
            acc->ReleaseRows();
            novosValores(t);
            m_missing[t] = true;
        }
    }
    textosPresentes(m_tabEndereco, CTabAux_EnderecoAccessor::kColumns);
    textosPresentes(m_tabLaudo, CTabAux_Laudo_AvaliacaoAccessor::kColumns);
}

bool CRecordForm::CarregarPaginas()
{
    for (CTablePage* p : allPages())
        if (p->isCreated()) {
            // Lists the database refused when the page first showed are read again with the record.
            p->CarregarListas();
            p->CarregarDados();
        }
    return true;
}

bool CRecordForm::SalvarPaginas()
{
    for (CTablePage* p : allPages())
        if (p->isCreated())
            p->SalvarDados();
    return true;
}

bool CRecordForm::IsRecordChanged() const
{
    for (CTablePage* p : allPages())
        if (p->isCreated() && p->IsRecordChanged())
            return true;
    return false;
}

void CRecordForm::mostrarId()
{
    m_editId->setText(QString::number(g_IdRegistroAtual));
}

void CRecordForm::mostrarRegistro()
{
    g_IdRegistroAtual = std::int32_t(m_tabImovel->CurrentRowId());
    RelerRegistroAtual();
    CarregarPaginas();
    mostrarId();
}

// Throws the refusal of a record no longer in the database (deleted or renumbered by another
// user or program); a read the database refuses throws its own error.
void CRecordForm::checarRegistro()
{
    if (sql::Connection(m_tabImovel->connection())
            .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Id = ?").arg(sql::quoteIdentifier(m_tabImovel->TableName())),
                    {g_IdRegistroAtual})
            .isNull()) {
        sql::Error e(sql::DB_E_DELETEDROW, QString());
        e.setRowKeys(g_IdRegistroAtual, QVariant());
        throw WriteFailure{m_tabImovel.get(), e};
    }
}

bool CRecordForm::reposicionar(std::int32_t id, bool avisado)
{
    if (!m_abertas)
        return false;
    const sql::HRESULT hr = m_tabImovel->FindById(id);
    if (sql::FAILED(hr) && id > 0) {
        // The file cannot be read now (a write the disk refused is still to be rolled back from
        // its journal): the record stays on screen under its own code, not under a code of none.
        g_IdRegistroAtual = id;
        mostrarId();
        return true;
    }
    if (hr == sql::DB_S_ENDOFROWSET && id > 0) {
        // Another user or program deleted the record: the form ends as when it opens on one,
        // never showing another record in its place, and its opener reads the list again.
        if (!avisado)
            fw::AfxMessageBox(textoExcluido(id), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        m_abertas = false;
        EndDialog(fw::IDCANCEL);
        return false;
    }
    if (hr != sql::S_OK)
        m_tabImovel->MoveFirst();
    g_IdRegistroAtual = std::int32_t(m_tabImovel->CurrentRowId());
    RelerRegistroAtual();
    mostrarId();
    return true;
}

CRecordForm::Resposta CRecordForm::PerguntarSalvar()
{
    // A value typed but not left counts: its field ends the typing first. A value it refuses
    // keeps the form open: its message shows over the form, and the user corrects it there.
    bool aceito = true;
    for (CTablePage* p : allPages())
        if (p->isCreated())
            aceito = p->FinishTyping() && aceito;
    if (!aceito)
        return Ficar;
    if (!IsRecordChanged())
        return Seguir;
    switch (fw::AfxMessageBox(recordedit::kPerguntaSalvar, fw::MB_YESNOCANCEL | fw::MB_ICONQUESTION)) {
    case fw::IDYES: return OnSalvarRegistro() ? Seguir : Ficar;
    case fw::IDNO: return Seguir;
    default: return Ficar;
    }
}

bool CRecordForm::OnSalvarRegistro()
{
    if (!m_abertas)
        return false;
    // The photos go in with the rows: a write that rolls back takes them back out.
    PhotoStaging fotos([conn = m_tabImovel->connection(), vistoria = m_nIdVistoria](const QString& name) {
        return PhotoHeldByOtherRow(conn, name, vistoria);
    });
    // A photo's name is the record's and its position's: it goes in place with the rows, where
    // another user's save of the same position cannot come in between.
    fotos.PlaceWithTheRows([conn = m_tabImovel->connection()](const QString& name) {
        return PhotoHeldByOtherRow(conn, name, 0);
    });
    m_pageLast.m_pFotos = &fotos;
    SalvarPaginas();
    m_pageLast.m_pFotos = nullptr;
    // A row a page wrote for its fields was refused: nothing more is written, the edits stay.
    for (CTablePage* p : allPages()) {
        if (std::optional<sql::Error> recusa = p->TakeRefusal()) {
            fotos.Rollback();
            for (int t = 0; t < 5; ++t)
                linked(t)->Undo();
            m_tabImovel->Undo();
            tratarRecusa(WriteFailure{nullptr, *recusa}, sql::WriteAction::Save);
            return false;
        }
    }
    // Nothing typed and every linked row there: nothing to write, and no reason to wait for
    // another user's write.
    if (!IsRecordChanged() && std::none_of(std::begin(m_missing), std::end(m_missing), [](bool m) { return m; })) {
        // A record another user or program deleted meanwhile says so here too, rather than a save
        // that seems to have gone through; a read kept out by a busy database is no such sign.
        try {
            checarRegistro();
        } catch (const WriteFailure& f) {
            tratarRecusa(f, sql::WriteAction::Save);
            return false;
        } catch (const sql::Error&) {
        }
        return true;
    }
    std::int32_t links[5] = {m_nIdEndereco, m_nIdEvento, m_nIdCondominio, m_nIdVistoria, m_nIdLaudo};
    const int linkOrd[5] = {kLinkColumn[0], kLinkColumn[1], kLinkColumn[2], m_desc.colVistoria, m_desc.colLaudo};
    bool inserted[5] = {};
    // Columns of controls the user left alone are not written: the row keeps what it holds.
    std::vector<std::pair<CTablePage*, std::vector<int>>> ignored;
    auto ignoreFor = [&](sql::RowAccessor* acc) {
        for (CTablePage* p : allPages())
            if (p->isCreated() && p->m_pRecord == acc)
                ignored.emplace_back(p, p->IgnoreUntouched());
    };
    auto restore = [&] {
        for (auto& [p, ords] : ignored)
            p->RestoreUntouched(ords);
        ignored.clear();
    };
    const QVariant oldLinks[5] = {
        m_tabImovel->GetColumnValue(std::size_t(linkOrd[0])), m_tabImovel->GetColumnValue(std::size_t(linkOrd[1])),
        m_tabImovel->GetColumnValue(std::size_t(linkOrd[2])), m_tabImovel->GetColumnValue(std::size_t(linkOrd[3])),
        m_tabImovel->GetColumnValue(std::size_t(linkOrd[4]))};
    bool ok = false;
    std::optional<WriteFailure> falha;
    std::optional<PhotoStaging::Refusal> fotoRecusada;
    std::vector<PhotoStaging::Refusal> fotosSemNome;
    try {
        fw::WaitCursor wait;
        sql::Transaction tx(m_tabImovel->connection());
        // A write that does not commit takes its photos back before the lock is let go: a copy
        // that deletes the record meanwhile would find no file to take with it.
        const auto fotosDeVolta = qScopeGuard([&] {
            if (!ok)
                fotos.Rollback();
        });
        // A photo goes in only while its inspection row is there: a row another user deleted is
        // not written when its photo names stay the same, and the file would stay without it.
        if (fotos.HasWaiting() && !m_missing[3])
            check(linked(3)->ResyncColumns({}), *linked(3));
        if ((fotoRecusada = m_pageLast.ColocarFotos(fotos, m_missing[3] ? 0 : m_nIdVistoria)))
            throw *fotoRecusada;
        for (int t = 0; t < 5; ++t) {
            sql::RowAccessor* acc = linked(t);
            if (m_missing[t]) {
                check(acc->Insert(1), *acc);
                check(acc->Update(), *acc);
                links[t] = std::int32_t(acc->CurrentRowId());
                inserted[t] = true;
                m_tabImovel->SetColumnValue(std::size_t(linkOrd[t]), links[t]);
                continue;
            }
            if (!linkedPageBuilt(t))
                continue;
            if (t == 4) {
                for (int a : {2, 3, 4}) {
                    check(acc->SetData(a), *acc);
                    check(acc->Update(), *acc);
                }
                continue;
            }
            ignoreFor(acc);
            check(acc->SetData(1), *acc);
            restore();
            check(acc->Update(), *acc);
        }
        ignoreFor(m_tabImovel.get());
        check(m_tabImovel->SetData(1), *m_tabImovel);
        restore();
        check(m_tabImovel->Update(), *m_tabImovel);
        // The record itself must still be there: a save whose own row had nothing to write (its
        // write finds a row renumbered or gone) would otherwise go unseen into linked rows that no
        // record names any more.
        checarRegistro();
        tx.commit();
        fotosSemNome = fotos.Commit();
        ok = true;
    } catch (const PhotoStaging::Refusal&) {
        restore();
    } catch (const WriteFailure& f) {
        restore();
        falha = f;
    } catch (const sql::Error& e) {
        restore();
        falha = WriteFailure{nullptr, e};
    }
    if (!ok) {
        // Rolled back: nothing pending stays, the photos are as they were, the controls keep the
        // user's edits.
        fotos.Rollback();
        for (int t = 0; t < 5; ++t) {
            linked(t)->Undo();
            if (inserted[t]) {
                linked(t)->ReleaseRows();
                m_tabImovel->SetColumnValue(std::size_t(linkOrd[t]), oldLinks[t]);
            }
        }
        m_tabImovel->Undo();
        if (fotoRecusada && m_pageLast.TratarRecusaDeFoto(*fotoRecusada)) {
            if (reposicionar(g_IdRegistroAtual))
                CarregarPaginas();
        } else if (falha) {
            tratarRecusa(*falha, sql::WriteAction::Save);
        }
        return false;
    }
    for (int t = 0; t < 5; ++t)
        if (inserted[t])
            m_missing[t] = false;
    m_nIdEndereco = links[0];
    m_nIdEvento = links[1];
    m_nIdCondominio = links[2];
    m_nIdVistoria = links[3];
    m_nIdLaudo = links[4];
    m_pageLast.TratarFotosSemNome(fotosSemNome);
    for (CTablePage* p : allPages())
        if (p->isCreated())
            p->ClearChanged();
    return true;
}

QString CRecordForm::rotulo(const sql::RowAccessor& acc, const QString& coluna) const
{
    std::vector<sql::DBCOLUMNINFO> info;
    acc.GetColumnInfo(info);
    int ord = -1;
    for (std::size_t i = 1; i < info.size() && ord < 0; ++i)
        if (info[i].name.compare(coluna, Qt::CaseInsensitive) == 0)
            ord = int(i);
    return ord < 0 ? QString() : FormFieldName(acc.TableName(), ord);
}

void CRecordForm::tratarRecusa(const WriteFailure& f, sql::WriteAction acao)
{
    const sql::FieldLabel rotulos = [this, acc = f.accessor](const QString& coluna) {
        return acc ? rotulo(*acc, coluna) : QString();
    };
    switch (sql::refusalOf(f.error.code())) {
    case sql::WriteRefusal::Changed:
        if (acao == sql::WriteAction::Save) {
            const QString texto = sql::changedText(sql::fieldList(f.error.columns(), rotulos)) + QStringLiteral("\n\n")
                + sql::reloadOrKeepQuestion();
            if (fw::AfxMessageBox(texto, fw::MB_YESNO | fw::MB_ICONEXCLAMATION) == fw::IDYES) {
                if (reposicionar(g_IdRegistroAtual))
                    CarregarPaginas();
            } else if (f.accessor) {
                // The user has seen that those columns changed: the next save writes their values there.
                f.accessor->ResyncColumns(f.accessor->ConflictingColumns());
            }
            return;
        }
        // A deletion asks nothing: the record is shown as it is stored now, to be deleted again.
        fw::AfxMessageBox(sql::refusalText(f.error, acao, rotulos), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        if (reposicionar(g_IdRegistroAtual))
            CarregarPaginas();
        return;
    case sql::WriteRefusal::Gone: {
        // What is stored now is shown: a linked row no longer there starts anew at the next save;
        // a record another program renumbered is shown under its new code; a record deleted ends
        // the form, the user told once.
        fw::AfxMessageBox(sql::refusalText(f.error, acao, rotulos), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        const bool mesmo =
            f.accessor == m_tabImovel.get() && f.error.sameDataKey().isValid() && !f.error.sameDataKey().isNull();
        if (reposicionar(mesmo ? std::int32_t(f.error.sameDataKey().toLongLong()) : g_IdRegistroAtual, true))
            CarregarPaginas();
        return;
    }
    case sql::WriteRefusal::Busy:
        // Nothing changed: the record and the edits on screen stay, and the same command again
        // may go through.
        fw::AfxMessageBox(sql::refusalText(f.error, acao, rotulos), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        if (acao == sql::WriteAction::Delete)
            reposicionar(g_IdRegistroAtual);
        return;
    default:
        fw::AfxMessageBox(sql::refusalText(f.error, acao, rotulos), fw::MB_OK | fw::MB_ICONSTOP);
        if (acao == sql::WriteAction::Delete)
            reposicionar(g_IdRegistroAtual);
        return;
    }
}

void CRecordForm::OnPrimeiroRegistro()
{
    if (PerguntarSalvar() == Ficar)
        return;
    navegar(&sql::RowAccessor::MoveFirst, QString());
}

void CRecordForm::OnUltimoRegistro()
{
    if (PerguntarSalvar() == Ficar)
        return;
    navegar(&sql::RowAccessor::MoveLast, QString());
}

void CRecordForm::OnRegistroAnterior()
{
    if (!OnSalvarRegistro())
        return;
    navegar(&sql::RowAccessor::MovePrev, QStringLiteral("Primeiro registro da tabela de dados!"));
}

void CRecordForm::OnProximoRegistro()
{
    if (!OnSalvarRegistro())
        return;
    navegar(&sql::RowAccessor::MoveNext, QStringLiteral("Último registro da tabela de dados!"));
}

void CRecordForm::navegar(sql::HRESULT (sql::RowAccessor::*mover)(), const QString& fim)
{
    const std::int32_t atual = g_IdRegistroAtual;
    // A read refused before (another program's write held the file) left the rowset on no row:
    // the move starts from the record shown, not from wherever that read stopped.
    sql::HRESULT hr = sql::S_OK;
    if (!m_tabImovel->HasCurrentRow() && atual > 0)
        hr = m_tabImovel->FindById(atual);
    if (!sql::FAILED(hr))
        hr = (m_tabImovel.get()->*mover)();
    if (hr == sql::S_OK) {
        mostrarRegistro();
        return;
    }
    if (hr == sql::DB_E_BADSTARTPOSITION || hr == sql::DB_S_ENDOFROWSET) {
        if (!fim.isEmpty())
            fw::AfxMessageBox(fim);
    } else if (sql::FAILED(hr)) {
        fw::AfxMessageBox(QStringLiteral("Não foi possível ler o banco de dados: %1. O imóvel de código %2 continua "
                                         "na tela.")
                              .arg(sql::readFailureReason(m_tabImovel->LastError()))
                              .arg(atual),
                          fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
    // The rowset gave up its row: stand on the record shown again.
    m_tabImovel->FindById(atual);
}

bool CRecordForm::inserirRegistro(bool copia)
{
    const std::int32_t anterior = g_IdRegistroAtual;
    const int linkOrd[5] = {kLinkColumn[0], kLinkColumn[1], kLinkColumn[2], m_desc.colVistoria, m_desc.colLaudo};
    std::int32_t novos[5] = {};
    std::int32_t novoId = 0;
    bool ok = false;
    std::optional<WriteFailure> falha;
    try {
        sql::Transaction tx(m_tabImovel->connection());
        // A copy takes every column as stored (a text longer than the form shows, a column no
        // page edits); a linked row the record lacks starts from new-row values.
        for (int t = 0; t < 5; ++t) {
            sql::RowAccessor* acc = linked(t);
            check(copia && !m_missing[t] && acc->HasCurrentRow() ? acc->InsertCopy(1) : acc->Insert(1), *acc);
            check(acc->Update(), *acc);
            novos[t] = std::int32_t(acc->CurrentRowId());
        }
        for (int t = 0; t < 5; ++t)
            m_tabImovel->SetColumnValue(std::size_t(linkOrd[t]), novos[t]);
        check(copia ? m_tabImovel->InsertCopy(1) : m_tabImovel->Insert(1), *m_tabImovel);
        check(m_tabImovel->Update(), *m_tabImovel);
        novoId = std::int32_t(m_tabImovel->CurrentRowId());
        tx.commit();
        ok = true;
    } catch (const WriteFailure& f) {
        falha = f;
    } catch (const sql::Error& e) {
        falha = WriteFailure{nullptr, e};
    }
    if (!ok) {
        for (int t = 0; t < 5; ++t) {
            linked(t)->Undo();
            linked(t)->ReleaseRows();
        }
        m_tabImovel->Undo();
        m_tabImovel->ReleaseRows();
        if (anterior > 0)
            reposicionar(anterior);
        if (falha)
            tratarRecusa(*falha, sql::WriteAction::Save);
        return false;
    }
    g_IdRegistroAtual = novoId;
    m_tabImovel->FindById(novoId);
    RelerRegistroAtual();
    sql::DBCOUNTITEM rows = 0;
    m_tabImovel->GetApproximatePosition(nullptr, nullptr, &rows);
    m_nTotalRegistros = std::uint32_t(rows);
    mostrarId();
    return true;
}

void CRecordForm::OnCriarNovoRegistro()
{
    if (m_bNovoRegistro)
        return;
    if (PerguntarSalvar() == Ficar)
        return;
    for (int t = 0; t < 5; ++t)
        novosValores(t);
    m_desc.newRow(*m_tabImovel, m_nNewRecordValue);
    m_bNovoRegistro = true;
    const bool ok = inserirRegistro(false);
    m_bNovoRegistro = false;
    if (!ok)
        return;
    CarregarPaginas();
    fw::AfxMessageBox(QStringLiteral("O novo registro foi criado com sucesso."));
}

void CRecordForm::OnDuplicarRegistro()
{
    if (PerguntarSalvar() == Ficar)
        return;
    if (fw::AfxMessageBox(QStringLiteral("Deseja criar um novo dado copiando as informações do registro corrente?"),
                          fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;
    // The copy takes the record as stored; one another user deleted meanwhile is told so.
    if (const sql::HRESULT hr = m_tabImovel->FindById(g_IdRegistroAtual); hr != sql::S_OK) {
        sql::Error e = m_tabImovel->LastError();
        if (hr == sql::DB_S_ENDOFROWSET) {
            e = sql::Error(sql::DB_E_DELETEDROW, QString());
            e.setRowKeys(g_IdRegistroAtual, QVariant());
        }
        tratarRecusa(WriteFailure{nullptr, e}, sql::WriteAction::Save);
        return;
    }
    RelerRegistroAtual();
    if (!inserirRegistro(true))
        return;
    CarregarPaginas();
}

void CRecordForm::OnExcluirRegistro()
{
    if (fw::AfxMessageBox(QStringLiteral("Deseja excluir o registro corrente?"), fw::MB_YESNO | fw::MB_ICONQUESTION) !=
        fw::IDYES)
        return;
    const std::int32_t excluido = g_IdRegistroAtual;
    bool ok = false;
    std::optional<WriteFailure> falha;
    try {
        sql::Transaction tx(m_tabImovel->connection());
        // The record's own photo files go with it, while the write lock is held; files another
        // record names stay. Not committed: they are back before the lock is let go.
        PhotoStaging apagadas;
        QSet<QString> fotos;
        if (!m_missing[3])
            PhotoNamesOfRows(m_tabImovel->connection(), {m_nIdVistoria}, fotos);
        for (int t = 0; t < 5; ++t) {
            sql::RowAccessor* acc = linked(t);
            if (m_missing[t] || !acc->HasCurrentRow())
                continue;
            check(acc->Delete(), *acc);
            check(acc->UpdateAll(), *acc);
        }
        check(m_tabImovel->Delete(), *m_tabImovel);
        check(m_tabImovel->UpdateAll(), *m_tabImovel);
        LetUnnamedPhotosGo(m_tabImovel->connection(), m_strFotosPath, fotos, apagadas);
        tx.commit();
        apagadas.Commit();
        ok = true;
    } catch (const WriteFailure& f) {
        falha = f;
    } catch (const sql::Error& e) {
        falha = WriteFailure{nullptr, e};
    }
    if (!ok) {
        for (int t = 0; t < 5; ++t)
            linked(t)->Undo();
        m_tabImovel->Undo();
        if (falha)
            tratarRecusa(*falha, sql::WriteAction::Delete);
        else
            reposicionar(excluido);
        return;
    }
    const QString table = m_tabImovel->TableName();
    sql::Connection conn = m_tabImovel->connection();
    const QVariant next = conn.scalar(
        QStringLiteral("SELECT MIN(Id) FROM %1 WHERE Id > ?").arg(sql::quoteIdentifier(table)), {excluido});
    const QVariant prev = conn.scalar(
        QStringLiteral("SELECT MAX(Id) FROM %1 WHERE Id < ?").arg(sql::quoteIdentifier(table)), {excluido});
    sql::DBCOUNTITEM rows = 0;
    m_tabImovel->GetApproximatePosition(nullptr, nullptr, &rows);
    m_nTotalRegistros = std::uint32_t(rows);
    const QVariant alvo = !next.isNull() ? next : prev;
    if (!alvo.isNull() && m_tabImovel->FindById(alvo.toLongLong()) == sql::S_OK) {
        mostrarRegistro();
    } else if (m_nTotalRegistros > 0 && m_tabImovel->MoveFirst() == sql::S_OK) {
        mostrarRegistro();
    } else {
        // The form never stays on an empty table.
        for (CTablePage* p : allPages())
            if (p->isCreated())
                p->ClearChanged();
        OnCriarNovoRegistro();
    }
}

void CRecordForm::OnFechar()
{
    if (PerguntarSalvar() == Ficar)
        return;
    EndDialog(fw::IDOK);
}

void CRecordForm::OnOK() {}

void CRecordForm::OnCancel()
{
    if (m_abertas && PerguntarSalvar() == Ficar)
        return;
    bool manterAberto = false;
    FecharTabelas(manterAberto);
    m_abertas = false;
    EndDialog(fw::IDCANCEL);
}

} // namespace forms
