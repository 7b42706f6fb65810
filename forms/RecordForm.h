// The record form: one modal dialog class for every property type. A form is configured by a
// descriptor (type, dialog, caption, property accessor and its new-row values, type pages,
// banner, index of the inspection page); it opens its six tables, finds the record, moves,
// creates, duplicates, deletes and saves it with its five linked rows, each write in one
// transaction.
//
//   g_TipoImovelAtual = 1; g_IdRegistroAtual = id;
//   CFrmApartamentos frm;
//   frm.m_strConnection = "Driver={Microsoft Access Driver (*.mdb)};Dbq=" + path + ";Uid=;Pwd=;";
//   frm.m_strFotosPath = fotos;
//   frm.DoModal();
#pragma once

#include "Pages.h"

#include "db/TableAccessors.h"
#include "platform/database/WriteRefusal.h"
#include "widgets/ResizeDialog.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace forms {

struct RecordFormDesc {
    int tipo;
    int dialogId;
    const char* caption;
    int bannerId;
    int inspectionIndex; // 0-based tab of the inspection page
    int colVistoria;     // ordinals of Id_Vistoria and Id_Laudo in the property table
    int colLaudo;
    std::function<std::unique_ptr<sql::RowAccessor>()> makeAccessor;
    // The property row's starting values, its last column set to the argument.
    std::function<void(sql::RowAccessor&, std::int32_t)> newRow;
    std::vector<std::function<std::unique_ptr<CTablePage>()>> typePages;
};

class CRecordForm : public kit::ResizeDialog {
    Q_OBJECT
public:
    explicit CRecordForm(const RecordFormDesc& desc, QWidget* parent = nullptr);
    ~CRecordForm() override;

    // Set by the opener before DoModal.
    QString m_strDBPath;
    QString m_strFotosPath;
    QString m_strConnection;
    std::int32_t m_nNewRecordValue = 0;

    std::uint32_t m_nTotalRegistros = 0;
    bool m_bNovoRegistro = false;
    std::int32_t m_nIdEndereco = -1, m_nIdEvento = -1, m_nIdCondominio = -1, m_nIdVistoria = -1, m_nIdLaudo = -1;

    bool OnInitDialog() override;
    void OnOK() override;     // Enter never closes the form
    void OnCancel() override; // Escape and the close box: asks about unsaved edits

    void AbrirTabelas();
    void FecharTabelas(bool& manterAberto);
    void RelerRegistroAtual();
    bool CarregarPaginas();
    bool SalvarPaginas();

    // Commands of tool bar 523.
    void OnPrimeiroRegistro();
    void OnRegistroAnterior();
    void OnProximoRegistro();
    void OnUltimoRegistro();
    void OnCriarNovoRegistro();
    void OnDuplicarRegistro();
    void OnExcluirRegistro();
    // Writes the record; false (with a message naming the table, nothing written) on failure.
    bool OnSalvarRegistro();
    void OnFechar();

    const RecordFormDesc& descriptor() const { return m_desc; }
    sql::RowAccessor& imovel() const { return *m_tabImovel; }
    CTabAux_EnderecoAccessor m_tabEndereco;
    CTabAux_EventoAccessor m_tabEvento;
    CTabAux_CondominioAccessor m_tabCondominio;
    CTabAux_VistoriaAccessor m_tabVistoria;
    CTabAux_Laudo_AvaliacaoAccessor m_tabLaudo;

    kit::PropertySheet* sheet() const { return m_wndSheet; }
    CFrmEndereco_AbasFrm_Page1& paginaEndereco() { return m_page1; }
    CFrmEvento_AbasFrm_Page2& paginaEvento() { return m_page2; }
    CFrmCondominio_AbasFrm_Page3& paginaCondominio() { return m_page3; }
    CFrmVistoria_AbasFrm_PageLast& paginaVistoria() { return m_pageLast; }
    CTablePage* paginaTipo(int i) const { return m_typePages[std::size_t(i)].get(); }
    // Whether the user changed a control of a built page since the record was shown or saved.
    bool IsRecordChanged() const;

    // A failed step of a write: the table's accessor (none for the transaction itself), and why.
    struct WriteFailure {
        sql::RowAccessor* accessor = nullptr;
        sql::Error error;
    };

private:
    enum Resposta { Seguir, Ficar };
    Resposta PerguntarSalvar();
    void mostrarRegistro();
    void mostrarId();
    bool inserirRegistro(bool copia); // copia: the current record as stored, else new-row values
    // Shows the record `id` as stored now; false when another user or program deleted it: the
    // form has then ended, saying so unless the user was `avisado` already.
    bool reposicionar(std::int32_t id, bool avisado = false);
    // Moves from the record shown by `mover`, saying `fim` where there is no record that way. A
    // read the database refuses is told with its reason, and the form stays on the record shown.
    void navegar(sql::HRESULT (sql::RowAccessor::*mover)(), const QString& fim);
    void checarRegistro();
    void novosValores(int table);
    sql::RowAccessor* linked(int table) const;
    std::vector<CTablePage*> allPages() const;
    bool linkedPageBuilt(int table) const;
    // A write the database refused answers as every route that writes rows does (WriteRefusal.h):
    // a field another user or program changed since it was read is named by its label, then the
    // record is reloaded or the user's edits are kept for the next save; a busy database leaves
    // everything as it was for another try; a row no longer there shows what is stored now.
    void tratarRecusa(const WriteFailure& f, sql::WriteAction acao);
    // The label of a column of one of the form's tables, as its page shows it; empty when none.
    QString rotulo(const sql::RowAccessor& acc, const QString& coluna) const;

    const RecordFormDesc& m_desc;
    std::unique_ptr<sql::RowAccessor> m_tabImovel;
    bool m_missing[5] = {false, false, false, false, false};
    bool m_abertas = false;

    CFrmEndereco_AbasFrm_Page1 m_page1;
    CFrmEvento_AbasFrm_Page2 m_page2;
    CFrmCondominio_AbasFrm_Page3 m_page3;
    std::vector<std::unique_ptr<CTablePage>> m_typePages;
    CFrmVistoria_AbasFrm_PageLast m_pageLast;

    kit::PropertySheet* m_wndSheet = nullptr;
    QLabel* m_wndBanner = nullptr;
    QLabel* m_wndIdentificacao = nullptr;
    QLineEdit* m_editId = nullptr;
    CLabelStyle m_lblId, m_lblIdentificacao;
};

extern const RecordFormDesc kFormApartamentos;
extern const RecordFormDesc kFormArmazens;
extern const RecordFormDesc kFormEscritorios;
extern const RecordFormDesc kFormGaragens;

} // namespace forms

class CFrmApartamentos : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmApartamentos(QWidget* parent = nullptr) : CRecordForm(forms::kFormApartamentos, parent) {}
    CTAB_ApartamentosAccessor& tabImovel() const { return static_cast<CTAB_ApartamentosAccessor&>(imovel()); }
};

class CFrmArmazens : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmArmazens(QWidget* parent = nullptr) : CRecordForm(forms::kFormArmazens, parent) {}
    CTAB_ArmazensAccessor& tabImovel() const { return static_cast<CTAB_ArmazensAccessor&>(imovel()); }
};

class CFrmEscritorios : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmEscritorios(QWidget* parent = nullptr) : CRecordForm(forms::kFormEscritorios, parent) {}
    CTAB_EscritoriosAccessor& tabImovel() const { return static_cast<CTAB_EscritoriosAccessor&>(imovel()); }
};

class CFrmGaragens : public forms::CRecordForm {
    Q_OBJECT
public:
    explicit CFrmGaragens(QWidget* parent = nullptr) : CRecordForm(forms::kFormGaragens, parent) {}
    CTAB_GaragensAccessor& tabImovel() const { return static_cast<CTAB_GaragensAccessor&>(imovel()); }
};
