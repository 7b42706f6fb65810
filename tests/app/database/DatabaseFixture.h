/*
 * Gives each test its own database, application object and main frame, and the helpers that drive
 * them. SetUp fills a temporary folder, opens a direct connection on the database copy and then
 * builds the application around the same file. A test writes rows through that connection, opens
 * the window with abrir, picks a type with selecionar, and reads the list or the recorded message
 * boxes. Rows are best inserted before the list is filled, and commands followed by settle,
 * because much of the window's work is posted. TearDown undoes the steps from the window down to
 * the connection.
 */
#pragma once
// The property-database window on a copy of the shipped database in a temporary folder: the
// application object with its folders and the database templates, a main frame, fixture rows
// written with plain SQL, and the framework's responders so no box or dialog waits.

#include "ChildFrame.h"
#include "DuplicatasView.h"
#include "MainFrame.h"
#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "ShellWindows.h"

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "platform/database/Connection.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}
// Quotes make an empty text, or one ending in spaces, visible in a failure message.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace dbtest {

// One property record and its linked rows.
struct Imovel {
    // The defaults are ids of rows the shipped database already holds. The map page test expects
    // them to read "Rua", "Não informado" twice, "100" and "Rio Branco", so changing one breaks
    // that test.
    int uf = 25;              // a state of the seed rows
    int municipio = 1;
    int bairro = 2;           // "Centro"
    int tipoLogradouro = 1;   // "Rua"
    int tratamento = 0;
    int logradouro = 1;
    QString numero = QStringLiteral("100");
    int tipoNegocio = 1;
    int origem = 1;
    double preco = 250000.0;
    QDateTime dataEvento = QDateTime(QDate(2021, 3, 15), QTime(0, 0));
    // A QVariant rather than a bool, so a test can also store Null.
    QVariant cobertura = false;                  // apartments' yes/no column
    double area = 80.0;                          // apartments' private covered area
    QStringList fotos;                           // Foto1_Loc .. Foto4_Loc
    // When false no appraisal row is written and Ids::laudo stays 0.
    bool laudo = true;
};

// The keys inserir generated, kept so that existe and apagado can look up each linked row later. A
// laudo of 0 means the record has none.
struct Ids {
    int id = 0;
    int endereco = 0;
    int evento = 0;
    int condominio = 0;
    int vistoria = 0;
    int laudo = 0;
};

class DatabaseTest : public ::testing::Test {
protected:
    // A failed assertion returns from here at once, but TearDown still runs, so it has to cope
    // with a main frame that was never made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before the application object exists, so settings read or written from its
        // constructor on stay in the temporary folder.
        fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
        QDir().mkpath(dir.filePath(QStringLiteral("Dados")));
        QDir().mkpath(dir.filePath(QStringLiteral("Fotos")));
        QDir().mkpath(dir.filePath(QStringLiteral("Modelos")));
        dbPath = dir.filePath(QStringLiteral("Dados/QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), dbPath));
        // QFile::copy carries over the source's permissions; a read-only source would otherwise
        // give a copy the tests cannot write to.
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        conn.Open(connectionString());
        // Done before any window opens, because opening a document checks the company and shows a
        // box when a registration is missing.
        if (registrarEmpresa)
            cadastrarEmpresa();

        app = std::make_unique<CQuoralApp>();
        app->m_strDBPath = dbPath;
        app->m_strFotosPath = dir.filePath(QStringLiteral("Fotos")) + u'/';
        app->m_strModelosPath = dir.filePath(QStringLiteral("Modelos")) + u'/';
        const QString docString = QStringLiteral("Quoral - Banco de Dados\n\nQuoral\n\n\nQuoral.Document\nQuoral Document");
        app->m_pDocTemplate = app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
            100, docString, [] { return new CQuoralDoc; }, [] { return new CChildFrame; },
            [](fw::Document* doc) -> fw::View* { return new CReportView(doc); }));
        // Differs from the template above only in its frame and view; abrir uses the first one.
        app->m_pDuplicatasTemplate = app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
            100, docString, [] { return new CQuoralDoc; }, [] { return new fw::ChildFrame; },
            [](fw::Document* doc) -> fw::View* { return new CDuplicatasView(doc); }));
        main = new CMainFrame;
        app->setMainFrame(main);
        // Shown at a fixed size, since tests click list rows at their visual rectangles.
        main->resize(1366, 700);
        main->show();
    }

    void TearDown() override
    {
        // The windows table is reached through a global function, so an entry left here would
        // still be registered in the next test, and its lambda may capture this fixture.
        for (const shell::AnyKey& entry : registered)
            shell::windows().Unregister(entry);
        // Closing comes first and its posted work is run while the application object and the
        // connection still exist.
        if (main) {
            main->close();
            settle();
        }
        delete main;
        main = nullptr;
        app.reset();
        settle();
        // processEvents alone may leave deleteLater objects waiting when no event loop is running;
        // this call deletes them before the connection closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        conn.Close();
        // The folder goes away with the fixture, so the settings must stop pointing into it.
        fw::Profile::setFileName(QString());
    }

    QString connectionString() const
    {
        return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + dbPath + QStringLiteral(";Uid=;Pwd=;");
    }

    // A stand-in for an entry of the windows table, removed when the test ends.
    template <class Signature>
    void registrar(const shell::Key<Signature>& entry, std::type_identity_t<std::function<Signature>> fn)
    {
        // The signature is deduced from the key alone, as type_identity_t keeps fn out of
        // deduction; that is what lets callers pass a plain lambda.
        shell::windows().Register(entry, std::move(fn));
        registered.push_back(entry);
    }

    // The company and its legal representative and technical responsible.
    void cadastrarEmpresa()
    {
        conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Nome_Fantasia, Razao_Social, CREA) "
                                    "VALUES ('11222333000181', 'Avalia', 'Avalia Engenharia Ltda', 'CREA-1')"));
        const qint64 empresa = conn.lastInsertId();
        // Category 1 is the legal representative and 2 the technical responsible; the company
        // check reports whichever is missing.
        for (int categoria : {1, 2})
            conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id_CNPJ, CPF, Nome, CREA, Categoria) "
                                        "VALUES (?, '12345678909', ?, 'CREA-2', ?)"),
                         {empresa, QStringLiteral("Profissional %1").arg(categoria), categoria});
    }

    // Writes the linked rows first, then the property row that holds their keys. tipo counts from
    // 1 to 10. Each lastInsertId is read before the next INSERT replaces it.
    Ids inserir(int tipo, const Imovel& m = Imovel())
    {
        Ids ids;
        conn.execute(QStringLiteral("INSERT INTO TabAux_Endereco (UF, Municipio, Bairro, Logradouro_Tipo, "
                                    "Logradouro_Tratamento, Logradouro_Nome, Numero, LatitudeG, LatitudeM, LatitudeS, "
                                    "LongitudeG, LongitudeM, LongitudeS) VALUES (?, ?, ?, ?, ?, ?, ?, -23, 30, 0, -46, "
                                    "36, 0)"),
                     {m.uf, m.municipio, m.bairro, m.tipoLogradouro, m.tratamento, m.logradouro, m.numero});
        ids.endereco = int(conn.lastInsertId());
        conn.execute(QStringLiteral("INSERT INTO TabAux_Evento (Tipo_Negocio, Origem_Informacao, Preco_total, "
                                    "Data_Evento) VALUES (?, ?, ?, ?)"),
                     {m.tipoNegocio, m.origem, m.preco, m.dataEvento});
        ids.evento = int(conn.lastInsertId());
        conn.execute(QStringLiteral("INSERT INTO TabAux_Condominio (Nome_Condominio, Localizacao_Cond, "
                                    "Eq_Pavimentacao_Cond) VALUES ('Jardins', 3, -1)"));
        ids.condominio = int(conn.lastInsertId());
        QVariantList fotos;
        // Missing or empty names become Null: one photo gives that name followed by three Nulls.
        for (int i = 0; i < 4; ++i)
            fotos << (i < m.fotos.size() && !m.fotos[i].isEmpty() ? QVariant(m.fotos[i]) : QVariant());
        conn.execute(QStringLiteral("INSERT INTO TabAux_Vistoria (Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc, "
                                    "Imovel_Vistoriado, Data_Inclusao) VALUES (?, ?, ?, ?, -1, '2021-03-20 10:30:00')"),
                     fotos);
        ids.vistoria = int(conn.lastInsertId());
        if (m.laudo) {
            conn.execute(QStringLiteral("INSERT INTO TabAux_Laudo_Avaliacao (Solicitante, Valor_Avaliacao) "
                                        "VALUES ('Banco', 260000)"));
            ids.laudo = int(conn.lastInsertId());
        }
        // Type 3, for example, takes tabelas[2], TAB_Terrenos.
        const QString tabela = tabelas[tipo - 1];
        // Only apartments store cobertura and area; for the other types those two fields of m are
        // ignored.
        if (tipo == 1) {
            conn.execute(QStringLiteral("INSERT INTO TAB_Apartamentos (Id_Endereco, Id_Evento, Id_Condominio, "
                                        "Id_Vistoria, Id_Laudo, Cobertura_Un, Area_Privativa_Coberta_Un, "
                                        "Qtd_Quartos_Un) VALUES (?, ?, ?, ?, ?, ?, ?, 2)"),
                         {ids.endereco, ids.evento, ids.condominio, ids.vistoria, ids.laudo, m.cobertura, m.area});
        } else {
            conn.execute(QStringLiteral("INSERT INTO %1 (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo) "
                                        "VALUES (?, ?, ?, ?, ?)")
                             .arg(tabela),
                         {ids.endereco, ids.evento, ids.condominio, ids.vistoria, ids.laudo});
        }
        ids.id = int(conn.lastInsertId());
        return ids;
    }

    int contar(const QString& tabela, int id)
    {
        // The table name is put into the text because a placeholder can bind only values.
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(tabela), {id}).toInt();
    }

    // Whether the record and every one of its linked rows are (all) still there.
    bool existe(const Ids& ids, const QString& tabela = QStringLiteral("TAB_Apartamentos"))
    {
        const bool linked = contar(QStringLiteral("TabAux_Endereco"), ids.endereco) && contar(QStringLiteral("TabAux_Evento"), ids.evento)
                            && contar(QStringLiteral("TabAux_Condominio"), ids.condominio)
                            && contar(QStringLiteral("TabAux_Vistoria"), ids.vistoria)
                            && (!ids.laudo || contar(QStringLiteral("TabAux_Laudo_Avaliacao"), ids.laudo));
        return linked && contar(tabela, ids.id);
    }
    // Not the opposite of existe: if only some of the rows were deleted, both return false, so a
    // partial deletion fails either expectation.
    bool apagado(const Ids& ids, const QString& tabela = QStringLiteral("TAB_Apartamentos"))
    {
        return !contar(QStringLiteral("TabAux_Endereco"), ids.endereco) && !contar(QStringLiteral("TabAux_Evento"), ids.evento)
               && !contar(QStringLiteral("TabAux_Condominio"), ids.condominio)
               && !contar(QStringLiteral("TabAux_Vistoria"), ids.vistoria)
               && (!ids.laudo || !contar(QStringLiteral("TabAux_Laudo_Avaliacao"), ids.laudo)) && !contar(tabela, ids.id);
    }
    // Selects the rows of the records with these Ids and makes the list the active view.
    void selecionarRegistros(CQuoralDoc* doc, std::initializer_list<int> ids)
    {
        CRecordsReportControl& l = lista(doc);
        for (int r = 0; r < l.GetRows()->GetCount(); ++r) {
            kit::ReportRow* row = l.GetRows()->GetAt(r);
            // The record's own index is used, not r, because the row order on screen can differ
            // from the record order.
            const int id = l.IdCampo(row->GetRecord()->GetIndex(), QStringLiteral("Id"));
            // Rows outside the set are deselected too, so an earlier selection does not linger.
            row->SetSelected(std::find(ids.begin(), ids.end(), id) != ids.end());
        }
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    }
    QStringList textos() const
    {
        QStringList t;
        for (const auto& c : boxes.calls())
            t << c.text;
        return t;
    }

    // Lets posted commands and deferred work run.
    static void settle()
    {
        // Handling one event can post another, hence several passes.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    // Opens the database window as start-up does.
    CQuoralDoc* abrir()
    {
        auto* d = qobject_cast<CQuoralDoc*>(app->m_pDocTemplate->OpenDocumentFile(dbPath, false, true));
        settle();
        return d;
    }

    // Selects a type as the tree does and lets the list fill.
    void selecionar(CQuoralDoc* d, int tipo)
    {
        // The type commands follow 240 in order: type 1 sends 241 and type 10 sends 250.
        d->GetChildFrame()->SendCommand(240 + tipo);
        settle();
    }

    CRecordsReportControl& lista(CQuoralDoc* d) { return d->GetReportView()->GetRecordsCtrl(); }

    // The column's text in the row of the list.
    QString texto(CQuoralDoc* d, int row, const QString& caption)
    {
        CRecordsReportControl& l = lista(d);
        kit::ReportColumn* column = l.GetColumns()->FindByCaption(caption);
        kit::ReportRow* r = l.GetRows()->GetAt(row);
        return column && r ? l.GetRecords()->captionAt(r->GetRecord()->GetIndex(), *column) : QStringLiteral("<none>");
    }

    // Whether the command's action is enabled after the update pass.
    bool habilitado(int id)
    {
        // The answer depends on the frame's active view, since the update is routed from the main
        // frame.
        fw::CmdUI ui(id);
        main->UpdateCommand(ui);
        return ui.enabled();
    }

    // The order is the type numbering used by inserir and selecionar, so entries must not be
    // rearranged.
    const QStringList tabelas = {QStringLiteral("TAB_Apartamentos"), QStringLiteral("TAB_Casas"),
                                 QStringLiteral("TAB_Terrenos"), QStringLiteral("TAB_Lojas"),
                                 QStringLiteral("TAB_Escritorios"), QStringLiteral("TAB_Glebas"),
                                 QStringLiteral("TAB_Imoveis_Rurais"), QStringLiteral("TAB_Garagens"),
                                 QStringLiteral("TAB_Armazens"), QStringLiteral("TAB_Sitios_Historicos")};

    // Declared first and so destroyed last, after the members that use files in the folder.
    QTemporaryDir dir;
    QString dbPath;
    sql::Connection conn;
    // Read in SetUp, so a derived fixture has to change it in its constructor, as ShellCompany
    // does.
    bool registrarEmpresa = true;
    // Calls add up over the whole test until clear, including boxes shown while a window opens.
    fw::MessageBoxResponder boxes;
    std::unique_ptr<CQuoralApp> app;
    fw::MainFrame* main = nullptr;
    std::vector<shell::AnyKey> registered;
};

} // namespace dbtest
