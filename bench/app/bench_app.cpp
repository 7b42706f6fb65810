// The property-database window on 100 000 apartments (10 000 of them duplicates of others), each
// operation against the raw operation under it, measured in the same run:
//   1. command 241 until the list is painted      vs  sql::Recordset::Open of the list's SQL;
//   2. one click on a row with the details shown  vs  six FindById of the record's rows;
//   3. a sort by a column's header                vs  std::sort of that column's texts;
//   4. deleting the 10 000 duplicates             vs  one DELETE ... WHERE Id IN per table.
//
//   QT_QPA_PLATFORM=offscreen bench_app [rows=100000] [duplicates=10000]
#include "ChildFrame.h"
#include "DatabaseIds.h"
#include "DuplicatasView.h"
#include "MainFrame.h"
#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "ReportView.h"

#include "db/TableAccessors.h"
#include "framework/DocTemplate.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Apartments 1..n with their linked rows (Id = i in every table); apartment n - d + j repeats the
// six criteria of apartment j, so there are d duplicates.
void gerar(sql::Connection& conn, int n, int d)
{
    // Prefix shared by the inserts below: k counts from 1 to n, so one INSERT ... SELECT writes n
    // rows whose Id is i. The stop test is i < n because each step adds one after testing.
    const QString k = QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) ").arg(n);
    // j: the apartment whose criteria apartment i carries.
    const QString j = QStringLiteral("(CASE WHEN i > %1 THEN i - %1 ELSE i END)").arg(n - d);
    // A single transaction holds all the inserts, so the database file is brought up to date once
    // at the commit rather than once per statement.
    sql::Transaction tx(conn);
    // Writes Ids 3 to 2000. The addresses below draw 1 + i % 2000, so they also refer to Ids 1 and
    // 2, which this insert leaves alone.
    conn.execute(QStringLiteral("WITH RECURSIVE b(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM b WHERE i < 2000) "
                                "INSERT INTO TabAux_Bairros (Id, Bairro) SELECT i, 'BAIRRO ' || i FROM b"));
    // Writes Ids 2 to 5000; the addresses draw 1 + j % 5000 and so also refer to Id 1.
    conn.execute(QStringLiteral("WITH RECURSIVE l(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM l WHERE i < 5000) "
                                "INSERT INTO TabAux_Logradouro (Id, Logradouro) SELECT i, 'LOGRADOURO ' || i FROM l"));
    // Columns built from %1 follow j, the rest follow i. With n = 100000 and d = 10000, apartment
    // 90001 has j = 1 and gets UF 2, Municipio 2, Logradouro_Nome 2 and Numero '1', exactly like
    // apartment 1. The blank after the other percent signs keeps them as SQL's modulo instead of
    // places for arg().
    conn.execute(k + QStringLiteral("INSERT INTO TabAux_Endereco (Id, LatitudeG, LatitudeM, LatitudeS, LongitudeG, LongitudeM, "
                                    "LongitudeS, Hemisferio_Sul, UF, Municipio, Bairro, CEP, Logradouro_Tipo, "
                                    "Logradouro_Tratamento, Logradouro_Nome, Numero) SELECT i, -(i % 30), i % 60, (i % 600) "
                                    "/ 10.0, -(34 + i % 20), i % 60, (i % 590) / 10.0, -1, 1 + %1 % 27, 1 + %1 % 75, 1 + i % "
                                    "2000, '01310' || (i % 1000), i % 12, i % 16, 1 + %1 % 5000, CAST(%1 AS TEXT) FROM k")
                     .arg(j));
    // Price and date follow j too: j = 15 gives 137507.5 and 2011-04-16. The single arg() call
    // fills only the lowest-numbered place, %1, so the %02d of SQLite's printf reaches the
    // database unchanged. Days stop at 28, which every month has.
    conn.execute(k + QStringLiteral("INSERT INTO TabAux_Evento (Id, Nome_Informante, Tipo_Negocio, Origem_Informacao, "
                                    "Preco_total, Data_Evento) SELECT i, 'Informante ' || i, i % 5, i % 5, 100000 + (%1 % "
                                    "977) * 2500.5, printf('20%02d-%02d-%02d 00:00:00', 10 + %1 % 14, 1 + %1 % 12, 1 + %1 % "
                                    "28) FROM k")
                     .arg(j));
    // Names repeat every 7000 rows, but each apartment still has a condominium row of its own,
    // since the Id is i.
    conn.execute(k + QStringLiteral("INSERT INTO TabAux_Condominio (Id, Nome_Condominio, Localizacao_Cond, Valor_Condominio) "
                                    "SELECT i, 'Condomínio ' || (i % 7000), 1 + i % 9, 200 + i % 2800 FROM k"));
    conn.execute(k + QStringLiteral("INSERT INTO TabAux_Vistoria (Id, Foto1_Loc, Imovel_Vistoriado, Responsavel_Vistoria, "
                                    "Data_Inclusao) SELECT i, i || '_Apto_F1.jpg', -1, 1, '2021-05-04 00:00:00' FROM k"));
    conn.execute(k + QStringLiteral("INSERT INTO TabAux_Laudo_Avaliacao (Id, Solicitante, Produto, Fonte, Linha, "
                                    "Valor_Avaliacao) SELECT i, 'Banco', 1, 1, 1, 100000 + i FROM k"));
    // All five links hold i. Step 2 relies on this to find six rows with one Id, and step 4 to
    // delete from six tables with one list of Ids; changing the numbering here breaks both.
    conn.execute(k + QStringLiteral("INSERT INTO TAB_Apartamentos (Id, Id_Endereco, Id_Evento, Id_Condominio, "
                                    "Num_Pavimentos_Prd, Area_Privativa_Coberta_Un, Area_Privativa_Descoberta_Un, "
                                    "Cobertura_Un, Qtd_Quartos_Un, Id_Vistoria, Id_Laudo, Reservado_Final) SELECT i, i, i, "
                                    "i, 2 + i % 28, 30 + (%1 % 3700) / 10.0, i % 80, CASE WHEN i % 10 = 0 THEN -1 ELSE 0 "
                                    "END, 1 + i % 5, i, i, 0 FROM k")
                     .arg(j));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Razao_Social, CREA) VALUES ('1', 'Avalia', 'C')"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id_CNPJ, Nome, Categoria) VALUES (1, 'R', 1), (1, 'T', 2)"));
    tx.commit();
}

// Handling an event may post another, so a single pass can leave work behind. Three passes let
// short chains of posted events run out; longer chains would need more.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Only app is owned here. The main frame is a plain pointer that fecharJanela deletes, and doc is
// borrowed: it must not be used once the window has been closed.
struct Janela {
    std::unique_ptr<CQuoralApp> app;
    CMainFrame* main = nullptr;
    CQuoralDoc* doc = nullptr;
};

// The application, its main frame and the database window, as start-up makes them.
void abrirJanela(Janela& j, const QString& dbPath, const QString& pasta)
{
    // The application object comes first, and its paths are set before the document is opened
    // further down.
    j.app = std::make_unique<CQuoralApp>();
    j.app->m_strDBPath = dbPath;
    j.app->m_strFotosPath = pasta + QStringLiteral("/");
    const QString docString = QStringLiteral("Quoral - Banco de Dados\n\nQuoral\n\n\nQuoral.Document\nQuoral Document");
    // The template receives three factories, for the document, its frame and its view. The pointer
    // is kept because the document is opened through it below.
    j.app->m_pDocTemplate = j.app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        100, docString, [] { return new CQuoralDoc; }, [] { return new CChildFrame; },
        [](fw::Document* doc) -> fw::View* { return new CReportView(doc); }));
    // Same document class and string as the template above, but with the plain frame and the
    // duplicates view. It is only registered here; nothing is opened from it in this function.
    j.app->m_pDuplicatasTemplate = j.app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        100, docString, [] { return new CQuoralDoc; }, [] { return new fw::ChildFrame; },
        [](fw::Document* doc) -> fw::View* { return new CDuplicatasView(doc); }));
    j.main = new CMainFrame;
    j.app->setMainFrame(j.main);
    // A fixed size keeps the painted area, and with it the painting time, comparable from one run
    // to the next.
    j.main->resize(1366, 720);
    j.main->show();
    j.doc = qobject_cast<CQuoralDoc*>(j.app->m_pDocTemplate->OpenDocumentFile(dbPath, false, true));
    settle();
}

// Takes the window down in order: close it, let the resulting events run, delete the frame while
// the application object still exists, then drop the application.
void fecharJanela(Janela& j)
{
    j.main->close();
    settle();
    delete j.main;
    j.app.reset();
    // Objects released with deleteLater() are not deleted by processEvents(), and no event loop
    // runs here to do it, so their deletion is asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Works from nanoseconds because elapsed() counts whole milliseconds, too coarse for a click or a
// find that takes a fraction of one.
double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Text that is not a number converts to 0 and so becomes the minimum of 100. Limiting d to n /
    // 2 keeps the source of every duplicate outside the duplicates: with n = 100 and d = 50,
    // apartments 51 to 100 repeat 1 to 50.
    const int n = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 100) : 100000;
    const int d = argc > 2 ? std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 1, n / 2) : std::min(10000, n / 2);

    // Declared before the window and the connections, so it is destroyed after them and the folder
    // is removed only when they are gone.
    QTemporaryDir dir;
    // Settings go to a file in the temporary folder, set before the application object exists, so
    // the run does not depend on the user's own settings.
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    QDir().mkpath(dir.filePath(QStringLiteral("Fotos")));
    const QString dbPath = dir.filePath(QStringLiteral("QuoralBR.db"));
    const QString pares = dir.filePath(QStringLiteral("pares.db"));
    QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), dbPath);
    // QFile::copy also copies the permissions; a read-only source would give a database that the
    // inserts could not write.
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    const QString cs = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + dbPath + QStringLiteral(";Uid=;Pwd=;");
    {
        QElapsedTimer t;
        t.start();
        sql::Connection conn;
        conn.Open(cs);
        gerar(conn, n, d);
        // Moves what is still in the write-ahead log into the database file. The copy below takes
        // that file alone and would otherwise lack the rows left in the log.
        conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::printf("generated %d apartments (%d duplicates) with their linked rows in %.1f s\n", n, d, ms(t) / 1000);
    }
    // Copied before the window touches the data, so both deletions of step 4 start from the same
    // rows.
    QFile::copy(dbPath, pares);

    fw::MessageBoxResponder boxes;
    Janela j;
    abrirJanela(j, dbPath, dir.filePath(QStringLiteral("Fotos")));
    CChildFrame* frame = j.doc->GetChildFrame();
    CReportView* view = j.doc->GetReportView();
    CRecordsReportControl& lista = view->GetRecordsCtrl();

    // 1. The type's command until the list's first screen is painted; the best of three. Where the
    // time of the best run went: the command with the events it posts (the query, the binding,
    // the first rows read in the background) and the painting.
    double comando = 1e12, abrir = 1e12, pintura = 0;
    // Each pass times the command and then the plain open on the same connection. The two minimums
    // are kept separately, so the ratio compares best with best, even from different passes.
    for (int rep = 0; rep < 3; ++rep) {
        QElapsedTimer t;
        t.start();
        frame->SendCommand(dbid::ID_TABELA_APARTAMENTOS);
        settle();
        const double eventos = ms(t);
        // grab() paints the widget into a pixmap at once, which puts the painting inside the timed
        // span without a visible screen.
        const QPixmap tela = lista.grab();
        if (const double total = ms(t); total < comando) {
            comando = total;
            // Taken from the same pass as the best total, not as a minimum of its own, so that the
            // two parts printed below add up to that total.
            pintura = total - eventos;
        }
        // A wrong row count is only reported; the run goes on, and the times then describe a
        // different amount of work.
        if (lista.GetRows()->GetCount() != n)
            std::printf("  (the list holds %d rows)\n", lista.GetRows()->GetCount());
        QElapsedTimer u;
        u.start();
        sql::Recordset rs;
        rs.Open(j.doc->m_strSQL, *j.doc->m_pConnection, sql::adOpenDynamic, sql::adLockOptimistic, sql::adCmdText);
        abrir = std::min(abrir, ms(u));
    }
    std::printf("1. command 241 to the painted list: %.1f ms; Recordset::Open of its SQL: %.1f ms; ratio %.2f "
                "(goal: <= 1.2x): %s\n",
                comando, abrir, comando / abrir, comando / abrir <= 1.2 ? "met" : "MISSED");
    std::printf("   the command and its events %.1f ms, painting %.1f ms\n", comando - pintura, pintura);

    // 2. Clicks on rows with the details shown, against the six finds by Id of the same rows.
    frame->SendCommand(dbid::ID_EXIBIR_DADOS);
    const int cliques = 200;
    QElapsedTimer t2;
    t2.start();
    // 37 and 50 share no factor, so the clicks go 0, 37, 24, 11 and so on through all of the first
    // 50 rows before repeating; 200 clicks visit each row four times and no row twice running.
    for (int c = 0; c < cliques; ++c)
        view->ExibirDadosRegistro((c * 37) % 50);
    const double clique = ms(t2) / cliques;
    CTAB_ApartamentosAccessor apto;
    CTabAux_EnderecoAccessor endereco;
    CTabAux_EventoAccessor evento;
    CTabAux_CondominioAccessor condominio;
    CTabAux_VistoriaAccessor vistoria;
    CTabAux_Laudo_AvaliacaoAccessor laudo;
    sql::RowAccessor* acessores[] = {&apto, &endereco, &evento, &condominio, &vistoria, &laudo};
    // Opening the accessors stays outside the timing, so only the finds are compared with the
    // clicks.
    for (sql::RowAccessor* a : acessores)
        a->OpenAll(cs);
    QElapsedTimer t3;
    t3.start();
    for (int c = 0; c < cliques; ++c) {
        // Goes from the row on screen to its record and reads the Id in column 0, so the finds use
        // the same records as the clicks. This lookup is inside the timed span.
        const int id = lista.GetRecords()->valueAt(lista.GetRows()->GetAt((c * 37) % 50)->GetRecord()->GetIndex(), 0).toInt();
        for (sql::RowAccessor* a : acessores)
            a->FindById(id);
    }
    const double finds = ms(t3) / cliques;
    for (sql::RowAccessor* a : acessores)
        a->CloseAll();
    std::printf("2. one click with the details shown: %.3f ms; six FindById: %.3f ms; ratio %.2f\n", clique, finds,
                clique / finds);

    // 3. A sort by the price's header against std::sort of the column's texts.
    kit::ReportColumn* preco = lista.GetColumns()->FindByCaption(QStringLiteral("Preco_total"));
    QStringList textos;
    textos.reserve(n);
    // The texts are collected before SortBy and outside both timers, so std::sort starts from the
    // records' own order.
    for (int r = 0; r < lista.GetRecords()->GetCount(); ++r)
        textos << lista.GetRecords()->captionAt(r, *preco);
    QElapsedTimer t4;
    t4.start();
    // The timed span covers the sort, the events it posts and a repaint, while the reference below
    // sorts bare strings; the ratio therefore includes the display work.
    lista.SortBy(preco, true);
    settle();
    const QPixmap ordenada = lista.grab();
    const double sort = ms(t4);
    QElapsedTimer t5;
    t5.start();
    std::sort(textos.begin(), textos.end());
    const double stdsort = ms(t5);
    std::printf("3. header sort of %d rows: %.1f ms; std::sort of the texts: %.1f ms; ratio %.2f\n", n, sort, stdsort,
                sort / stdsort);

    // 4. The duplicates deleted through the window, against one DELETE per table on a copy.
    boxes.answers({fw::IDYES});
    // The Yes is queued beforehand because nobody is there to answer a message box.
    j.doc->OnDuplicados();
    settle();
    CDuplicatasView* dup = j.doc->GetDuplicatasView();
    // Read before the deletion, so that the report can set the number listed against the number
    // that really went.
    const int listados = dup->GetRecordsCtrl().GetRecords()->GetCount();
    QElapsedTimer t6;
    t6.start();
    j.doc->OnExcluirDuplicados();
    const double excluir = ms(t6);
    // A new connection counts what the database holds, independently of what the window shows.
    // With 90000 left of 100000, the report gives 10000 deleted.
    sql::Connection conn;
    conn.Open(cs);
    const int restantes = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TAB_Apartamentos")).toInt();
    conn.Close();
    fecharJanela(j);

    sql::Connection par;
    par.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + pares + QStringLiteral(";Uid=;Pwd=;"));
    QStringList ids;
    // The duplicates by construction: with the default sizes, Ids 90001 to 100000.
    for (int i = n - d + 1; i <= n; ++i)
        ids << QString::number(i);
    const QString lista6 = ids.join(u',');
    QElapsedTimer t7;
    t7.start();
    {
        // The commit falls inside the timed block, so the reference pays for writing the deletions
        // and not just for running the statements.
        sql::Transaction tx(par);
        for (const char* tabela : {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                   "TabAux_Laudo_Avaliacao", "TAB_Apartamentos"})
            par.execute(QStringLiteral("DELETE FROM %1 WHERE Id IN (%2)").arg(QString::fromLatin1(tabela), lista6));
        tx.commit();
    }
    const double direto = ms(t7);
    std::printf("4. deleting %d duplicates (%d listed, %d apartments left): %.1f ms; one DELETE ... WHERE Id IN per "
                "table: %.1f ms; ratio %.2f\n",
                n - restantes, listados, restantes, excluir, direto, excluir / direto);
    // The settings file lies in dir, which is removed on return, so its name is dropped first,
    // after the window has closed.
    fw::Profile::setFileName(QString());
    return 0;
}
