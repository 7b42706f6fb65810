// Valuation-report form benchmark on a copy of the shipped database with one filled report row.
// Prints one line: opening the form on the row with all seven pages shown, then "Fechar" and the
// record form's write of the row / reading and writing the same row through its accessor alone.
// Each figure is the best of several runs, which the load of a shared machine disturbs least.
//
//   bench_laudoform [rounds=20] [runs=3]
#include "reports/form/FrmUP.h"

#include "db/TableAccessors.h"
#include "framework/Application.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "platform/database/Connection.h"
#include "widgets/PropertySheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Everything in work is timed, including its preparation, since no separate setup is taken. The
// result is the shortest run in milliseconds for all rounds together; the callers divide by
// rounds.
double best(int runs, const std::function<void()>& work)
{
    double t = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        t = std::min(t, double(timer.nsecsElapsed()) / 1e6);
    }
    return t;
}

// The record form's part: the row read when it moves to the record, written when it saves.
void lerLinha(CTabAux_Laudo_AvaliacaoAccessor& laudo, int id)
{
    // GetData takes no Id, so the row has to be found first.
    laudo.FindById(id);
    laudo.GetData(1);
}

// The row is written in three parts, through accessors 2, 3 and 4, while reading uses accessor 1.
// Each part needs its SetData before its Update, and the shared transaction makes the three
// updates cost one commit.
void gravarLinha(CTabAux_Laudo_AvaliacaoAccessor& laudo)
{
    sql::Transaction tx(laudo.connection());
    for (int a : {2, 3, 4}) {
        laudo.SetData(a);
        laudo.Update();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    // Set before fw::Application is constructed, so the profile file lies in the temporary
    // directory from the start.
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    fw::Application app(QStringLiteral("Quoral"));
    fw::MessageBoxResponder boxes;

    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path +
                               QStringLiteral(";Uid=;Pwd=;");
    {
        // This connection lives only in this block and is gone before the accessor opens the same
        // file.
        sql::Connection conn;
        conn.Open(connection);
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id, Nome, CPF, CREA, Categoria) VALUES "
                                    "(1, 'Ana Souza', '11122233344', 'CREA-1', 2), (2, 'Bruno Lima', '55566677788', "
                                    "'CREA-2', 1)"));
        // The last two values, 1 and 2, match the Ids of the two professionals inserted just
        // above.
        conn.execute(QStringLiteral(
            "INSERT INTO TabAux_Laudo_Avaliacao (Id, Solicitante, Ordem_Servico, Produto, Fonte, Linha, Forma, "
            "Superficie, Area_Terreno, Fracao_Ideal, Tipo, Area_Privativa_Unidade, Area_Total_Geral, Valor_Avaliacao, "
            "Terreno_Area, Terreno_Valor_M2, Metodologia, Matricula_RGI, Local_Avaliacao, Data_Avaliacao, Nome_RT, "
            "Nome_RL) VALUES (1, 'Banco', '1234.5678.123456/2026.01.02.03', 1, 1, 1, 1, 1, 250, 0.0625, 1, 82.5, 97.25, "
            "250000, 250, 100, 1, '45.678', 'Brasília', '2026-03-05 10:00:00', 1, 2)"));
    }
    g_TipoImovelAtual = 1;
    // One accessor stays open for both measurements, so opening it is part of neither figure.
    CTabAux_Laudo_AvaliacaoAccessor laudo;
    laudo.OpenAll(connection);

    // Each round builds a new dialog and destroys it at the end of the loop body, so construction
    // and destruction are both timed. With the defaults, 3 runs of 20 rounds open the form 60
    // times.
    const double form = best(runs, [&] {
                            for (int i = 0; i < rounds; ++i) {
                                lerLinha(laudo, 1);
                                CFrmUP dlg;
                                dlg.m_strConnection = connection;
                                // The dialog gets only a pointer to the accessor, which is
                                // declared outside the loop and so outlives every dialog. It is
                                // set before Create, along with the connection and the address.
                                dlg.m_pLaudo = &laudo;
                                dlg.m_strEndereco = QStringLiteral("Rua das Flores, 10 - Centro - Brasília - DF");
                                dlg.Create();
                                for (int p = 0; p < dlg.pageCount(); ++p)
                                    dlg.sheet()->SetActivePage(p);
                                // Handles the events posted while the pages were switched, so that
                                // their cost falls inside the timed round.
                                QCoreApplication::processEvents();
                                // The control with id 1 is the "Fechar" button. A click made this
                                // way runs directly connected handlers before it returns, so the
                                // row is written after the form has reacted.
                                qobject_cast<QPushButton*>(dlg.GetDlgItem(1))->click();
                                gravarLinha(laudo);
                            }
                        }) /
                        rounds;
    // The same read and write are also part of each form round, so the ratio compares the whole
    // with one of its parts: 40 ms against 0.5 ms prints 80.
    const double raw = best(runs, [&] {
                           for (int i = 0; i < rounds; ++i) {
                               lerLinha(laudo, 1);
                               gravarLinha(laudo);
                           }
                       }) /
                       rounds;
    std::printf("valuation-report form, seven pages shown then Fechar %.2f ms / the row read and written by its "
                "accessor %.3f ms = %.0f\n",
                form, raw, form / raw);
    // Messages are gathered over all runs, so a single one in any round is reported here.
    if (!boxes.calls().empty())
        std::printf("%d messages were shown\n", int(boxes.calls().size()));
    // Closed while the temporary directory still exists; the directory and the database copy in it
    // are removed when main returns.
    laudo.Close();
    return 0;
}
