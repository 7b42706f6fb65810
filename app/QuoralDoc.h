#pragma once
// The property-database document: the one connection to the database file, the lookup lists
// that every window reads, the current property type and list query, the cached company and
// the commands that act on the database. It has no contents of its own and is never saved:
// every change goes straight to the database.

#include "db/TableAccessors.h"
#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "model/MotorPlanilha.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
class CDuplicatasView;
class CReportView;

namespace fw {
class View;
}

namespace kit {
class PropertyGridItem;
}

class CQuoralDoc : public fw::Document {
    Q_OBJECT
public:
    using RecordsetPtr = std::shared_ptr<sql::Recordset>;

    CQuoralDoc();
    ~CQuoralDoc() override;

    // Both connect to the configured database (never to the path the framework passes):
    // opening upgrades an older database first and connects as "Admin", a new window connects
    // with an empty user and runs no upgrade. The window opens also when the connection fails.
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    // The database file is the document's path: saving it is refused and writes nothing.
    bool OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;

    // The photo view of the document's frame (a module provides it), or null.
    fw::View* LocalizarVisaoImagem() const;
    // The active view of the main window's active frame (it may belong to another document).
    static fw::View* GetActiveView();
    CReportView* GetReportView() const;
    CDuplicatasView* GetDuplicatasView() const;
    // The database frame of the record list, or null.
    CChildFrame* GetChildFrame() const;

    // Upgrade and connection of the database (both keep the string in m_strConnection).
    int AtualizarBancoDados(const QString& path, const QString& connectionString);
    bool ConectarBancoDados(const QString& connectionString);

    // Opens the 36 lookup lists, each on its own: a table that fails leaves the others usable,
    // and one box names every table that failed. Then fills the filter's choices and runs the
    // company check. True when every list opened.
    bool CarregarTabelasAuxiliares();

    // True when the company and its legal representative and technical responsible are
    // registered; the company's identification is then read again. Otherwise says what is
    // missing and opens the editor where it is registered.
    bool VerificarCadastroEmpresa();

    // The list query: stores its parts, shows the text in the frame's SQL pane and fills the
    // record list; params are bound to the "?" of the WHERE part.
    void ExecutarConsultaOrdenada(const QString& key, const QString& select, const QString& from,
                                  const QString& where, const QString& sortColumn, bool ascending,
                                  const QVariantList& params = {});
    bool ExecutarConsulta(const QString& key, const QString& select, const QString& from, const QString& where,
                          const QString& orderBy, const QVariantList& params = {});

    // Detail categories: one child per field of the table (caption the field's name, id its
    // position); filling writes the values of the row with that Id, read by its key.
    int BuildFieldGrid(const QString& table, kit::PropertyGridItem* category);
    int FillFieldGrid(const QString& table, kit::PropertyGridItem* category, int id);

    // Choices of the filter grid, from the lookup lists.
    bool PreencherTiposNegocio();
    bool PreencherOrigensInformacao();
    bool PreencherUFs();
    bool PreencherMunicipios(int idUF);

    // Shows the photos in the photo view (a module provides it); the folder ends with "/".
    void CarregarFotos(const QStringList& names, const QString& folder, const QString& unused);

    // The selection of a property type (commands 241 to 250).
    void OnSelecionaTabela(int tpImovel);
    void OnSelecionaTabelaApartamentos() { OnSelecionaTabela(1); }
    void OnSelecionaTabelaCasas() { OnSelecionaTabela(2); }
    void OnSelecionaTabelaTerrenos() { OnSelecionaTabela(3); }
    void OnSelecionaTabelaLojas() { OnSelecionaTabela(4); }
    void OnSelecionaTabelaEscritorios() { OnSelecionaTabela(5); }
    void OnSelecionaTabelaGlebas() { OnSelecionaTabela(6); }
    void OnSelecionaTabelaImoveisRurais() { OnSelecionaTabela(7); }
    void OnSelecionaTabelaGaragens() { OnSelecionaTabela(8); }
    void OnSelecionaTabelaArmazens() { OnSelecionaTabela(9); }
    void OnSelecionaTabelaSitiosHistoricos() { OnSelecionaTabela(10); }

    // Requeries the lookup lists that read the table (after an editor changed its rows).
    void RequeryListas(const QString& table);

    // Whether the record `id` of the type's table is still stored, asked before a command acts on
    // a row of the record list (another user may have deleted it since the list was read). A
    // record that is gone is told by its code and the record list is read again; a database that
    // cannot be read now is told too. Either way false: nothing may act on the record, nor on
    // another in its place.
    bool RegistroAindaExiste(int tpImovel, int id);
    // The same look without a word: false only when the record is known to be gone (nothing to
    // look at, or a database that cannot be read now, answers true).
    bool RegistroGuardado(int tpImovel, int id);
    // What the user is told of records of the list that are no longer stored, by their codes.
    static QString TextoRegistrosExcluidos(const std::vector<int>& ids);

    // Editors and dialogs of the modules, the map page, the list of tables.
    void OnEmpresas();
    void OnProfissionais();
    void OnTabelasAuxiliares();
    void OnTabelasEnderecos();
    void OnExibirEnderecoMapa();
    void OnGeocodificar();
    void OnPropriedadesBancoDados();
    void OnConectarWeb();

    // Deletion of the selected records and of duplicate apartments.
    void OnExcluirDados();
    void OnDuplicados();
    void OnExcluirDuplicados();

    // Runs the list query of the frame's type with the frame's filter condition.
    void OnFiltrar();

    // The Ids of one record and of its five linked rows (0 where it has none).
    struct IdsRegistro {
        int id = 0;
        int endereco = 0;
        int evento = 0;
        int condominio = 0;
        int vistoria = 0;
        int laudo = 0;
    };
    enum class ResultadoExclusao { Concluida, Interrompida };
    // Deletes the records of the type and their linked rows in one transaction, on a connection
    // opened with the string on the calling thread: the linked rows first, the property rows
    // last. Each record is taken as stored when the transaction holds the write lock: the rows it
    // links now go with it, and a record no longer stored (another user deleted it) touches
    // nothing and goes to `ausentes`. `continuar` hears how many records are done and answers
    // false to stop, which rolls everything back. A failure rolls back too and throws sql::Error.
    // Once the deletion is committed, the photo files of the deleted inspection rows that no row
    // names any more are removed from `pastaFotos`.
    static ResultadoExclusao ExcluirRegistros(const QString& connectionString, int tpImovel,
                                              const std::vector<IdsRegistro>& ids,
                                              const std::function<bool(int)>& continuar,
                                              const QString& pastaFotos = QString(),
                                              std::vector<int>* ausentes = nullptr);

    // The view a document command acts on (set by the deletion and the duplicates view).
    QPointer<fw::View> m_pActiveView;
    // The current property type, 1 to 10; -1 until one is selected.
    int m_nTpImovel = -1;
    // The record selected in the record list, by Id and type (0 and 0 when none). Only the list
    // sets them, and it clears them whenever it shows other rows: nothing acts on a record of a
    // list that is gone.
    int m_nIdRegistro = 0;
    int m_nTpRegistro = 0;
    // The selected record's Id when it belongs to the table of tpImovel; 0 otherwise.
    int IdSelecionado(int tpImovel) const { return tpImovel == m_nTpRegistro ? m_nIdRegistro : 0; }
    // The registered company, read by the company check.
    QString m_strRazaoSocial;
    QString m_strCNPJ;
    QString m_strCREA;
    int m_nIdEmpresa = -1;
    // The company check's question stands.
    bool m_bPerguntandoEmpresa = false;
    // Working list of the workbook import.
    QStringList m_lstImportacao;
    // The connection string last used; other windows open their table accessors with it.
    QString m_strConnection;
    // The application's spreadsheet engine (a reference of the document's own).
    SpreadsheetEnginePtr m_pXlsEngine;
    // The connection; null until the first connect.
    std::shared_ptr<sql::Connection> m_pConnection;

    // The lookup lists.
    RecordsetPtr m_pRsTipoLogradouro;
    RecordsetPtr m_pRsTratamentoLogradouro;
    RecordsetPtr m_pRsTipoNegocio;
    RecordsetPtr m_pRsOrigemInformacao;
    RecordsetPtr m_pRsBairros;
    RecordsetPtr m_pRsMunicipios;
    RecordsetPtr m_pRsUF;
    RecordsetPtr m_pRsLogradouro;
    RecordsetPtr m_pRsTipoUnidade;
    RecordsetPtr m_pRsPosicaoEdificacao;
    RecordsetPtr m_pRsInsercaoUnidade;
    RecordsetPtr m_pRsPadraoAcabamentos;
    RecordsetPtr m_pRsEstadoConservacao;
    RecordsetPtr m_pRsUsoPredio;
    RecordsetPtr m_pRsCotaGreide;
    RecordsetPtr m_pRsPosicaoEdificacao2;
    RecordsetPtr m_pRsTipoFechamento;
    RecordsetPtr m_pRsTipoTeto;
    RecordsetPtr m_pRsEmpresas;
    RecordsetPtr m_pRsProfissionais;
    RecordsetPtr m_pRsProfissionaisCategoria;
    RecordsetPtr m_pRsATTEProduto;
    RecordsetPtr m_pRsATTELinha;
    RecordsetPtr m_pRsATTEFonte;
    RecordsetPtr m_pRsFormaAproximada;
    RecordsetPtr m_pRsInclinacao;
    RecordsetPtr m_pRsSituacao;
    RecordsetPtr m_pRsSuperficie;
    RecordsetPtr m_pRsAbsorcaoMercado;
    RecordsetPtr m_pRsDesempenhoMercado;
    RecordsetPtr m_pRsNumeroOfertas;
    RecordsetPtr m_pRsNivelDemanda;
    RecordsetPtr m_pRsGrauFundamentacao;
    RecordsetPtr m_pRsGrauPrecisao;
    RecordsetPtr m_pRsMetodologia;
    RecordsetPtr m_pRsVistoria;

    // The current table and the parts of the current list query. m_strWhere is "True" when
    // the list is not filtered (an empty text means the same to its readers); the values of
    // its "?" are m_paramsWhere, in order.
    QString m_strSQL;
    QString m_strTabela;
    QString m_strTituloTabela;
    QString m_strWhere;
    QVariantList m_paramsWhere;
    QString m_strSelect;
    QString m_strFrom;
    QString m_strOrderBy;
    QString m_strChave;

    // Company texts of the last imported workbook (cells B2, B1 and B3 of its sheet
    // "Empresa"); empty until an import sets them.
    QString m_strImportCelula2;
    QString m_strImportCelula1;
    QString m_strImportCelula3;

    // The linked tables, for the workbook import.
    CTabAux_EnderecoAccessor m_tabEndereco;
    CTabAux_EventoAccessor m_tabEvento;
    CTabAux_CondominioAccessor m_tabCondominio;
    CTabAux_VistoriaAccessor m_tabVistoria;
    CTabAux_Laudo_AvaliacaoAccessor m_tabLaudo;

    // The frame of the duplicates list; null when none is open.
    QPointer<fw::ChildFrame> m_pFrameDuplicatas;
    // The photo folder as the document saw it when it was created or opened.
    QString m_strPastaFotos;

    // Each lookup list with its table, in load order.
    struct ListaAuxiliar {
        RecordsetPtr CQuoralDoc::*member;
        const char* sql;
        bool client;
    };
    static const std::vector<ListaAuxiliar>& listasAuxiliares();

private:
    void registerCommands();
    void abrirEmpresasProfissionais(int tabela);
    // The list a deletion acts on: the active view when it is the record list or the
    // duplicates list of this document, else null.
    fw::View* listaAlvo() const;
    // Runs the deletion under a progress dialog and tells the user how it ended (records another
    // user had deleted already by their codes); true when it was committed.
    bool executarExclusao(const QString& titulo, const QString& texto, int tpImovel,
                          const std::vector<IdsRegistro>& ids);
    // Refreshes the record list after rows were deleted.
    void atualizarListaRegistros();
};

// The box of a database error the window's commands did not expect. A refusal the database layer
// words for its user (another user's lock, a file this user may not change) is its own message,
// told once; any other error shows its code, message, source and description.
void ShowComError(const sql::Error& e);

// The connection string the document builds from the configured database path.
QString ConnectionStringFor(const QString& dbPath, bool adminUser);

// The configured paths of the application (database file, photo folder with its trailing
// "/", models folder); empty when the application object gives none.
QString AppDBPath();
QString AppFotosPath();
QString AppModelosPath();
