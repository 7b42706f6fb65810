// Report control benchmark: a query of 100 000 rows in the shape of the apartment list (24
// fields: ids, coordinates, names, dates, prices, areas) bound to a report control and shown
// to its first painted screen, against a QTableView over a plain array model of the same texts
// measured in the same run. The recordset is opened and the texts are made before the clocks
// start; the ratio printed is report control / plain table.
//
//   QT_QPA_PLATFORM=offscreen bench_report [rows=100000]
//
// For a profile of one side alone, QUORAL_BENCH_ONLY=report, =table or =shaped repeats just that
// side (200 times) after the database is made. With QUORAL_PERF_CTL naming the control fifo of
// `perf record -D -1 --control fifo:<fifo>`, the profile starts only then.
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const char* const kSchema =
    "CREATE TABLE Lista (Id INTEGER PRIMARY KEY, y DOUBLE, x DOUBLE, UF VARCHAR(2), Municipio VARCHAR(60),"
    " Bairro VARCHAR(60), [Tipo de Logradouro] VARCHAR(30), Tratamento VARCHAR(30), Logradouro VARCHAR(80),"
    " Numero VARCHAR(10), Data_Evento DATETIME, Data_Inclusao DATETIME, [Origem Informação] VARCHAR(40),"
    " Preco_total CURRENCY, Area_Privativa_Coberta_Un DOUBLE, Area_Privativa_Descoberta_Un DOUBLE,"
    " Cobertura_Un YESNO, Qtd_Quartos_Un INTEGER, Localizacao_Cond VARCHAR(40), Id_Endereco INTEGER,"
    " Id_Evento INTEGER, Id_Condominio INTEGER, Id_Vistoria INTEGER, Id_Laudo INTEGER);";

const char* const kFill =
    "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
    "INSERT INTO Lista SELECT i, -23.5 - (i % 997) / 10000.0, -46.6 - (i % 991) / 10000.0, "
    "CASE i % 3 WHEN 0 THEN 'SP' WHEN 1 THEN 'RJ' ELSE 'MG' END, "
    "CASE i % 5 WHEN 0 THEN 'São Paulo' WHEN 1 THEN 'Campinas' WHEN 2 THEN 'Niterói' WHEN 3 THEN 'Santos' "
    "ELSE 'Belo Horizonte' END, 'Bairro ' || (i % 211), 'Rua', 'Doutor', 'Logradouro ' || (i % 1543), "
    "CAST(i % 2000 AS TEXT), printf('20%02d-%02d-%02d 00:00:00', 10 + i % 14, 1 + i % 12, 1 + i % 28), "
    "printf('20%02d-%02d-%02d 00:00:00', 10 + i % 14, 1 + i % 12, 1 + i % 27), 'Anúncio', "
    "150000 + (i % 977) * 1234.5, 40 + (i % 160) * 0.75, (i % 7) * 1.5, CASE i % 4 WHEN 0 THEN -1 ELSE 0 END, "
    "1 + i % 4, 'Centro', i, i, i, i, i FROM k";

// The raw peer: the same texts in rows of strings.
class ArrayModel : public QAbstractTableModel {
public:
    ArrayModel(const std::vector<QStringList>* rows, QStringList header) : m_rows(rows), m_header(std::move(header)) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(m_rows->size()); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(m_header.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant((*m_rows)[std::size_t(i.row())][i.column()]) : QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(m_header[s]) : QVariant();
    }

private:
    const std::vector<QStringList>* m_rows;
    QStringList m_header;
};

// Bind, show and paint.
double reportToFirstScreen(const std::shared_ptr<sql::Recordset>& rs)
{
    QElapsedTimer t;
    t.start();
    auto control = std::make_unique<kit::ReportControl>();
    control->GetDataManager()->SetDataSource(rs);
    control->GetDataManager()->DataBind();
    control->GetReportHeader()->SetAutoColumnSizing(false);
    control->resize(1366, 640);
    control->show();
    const QPixmap shot = control->grab();
    return t.nsecsElapsed() / 1e6;
}

__attribute__((noinline)) double measuredReport(const std::shared_ptr<sql::Recordset>& rs)
{
    return reportToFirstScreen(rs);
}

// What the control puts on its first screen: row height and column widths. The plain table
// keeps its own; the shaped peer takes these, so both paint the same cells.
struct Shape {
    int rowHeight = 0;
    std::vector<int> widths;
};

template <class View>
double tableToFirstScreen(const std::vector<QStringList>& rows, const QStringList& header, const Shape* shape = nullptr)
{
    QElapsedTimer t;
    t.start();
    auto model = std::make_unique<ArrayModel>(&rows, header);
    auto view = std::make_unique<View>();
    // Rows take their height before the model comes: afterwards it would go through every row.
    if (shape)
        view->verticalHeader()->setDefaultSectionSize(shape->rowHeight);
    view->setModel(model.get());
    if (shape) {
        view->verticalHeader()->hide();
        view->setShowGrid(false);
        view->setAlternatingRowColors(true);
        for (std::size_t c = 0; c < shape->widths.size(); ++c)
            view->setColumnWidth(int(c), shape->widths[c]);
    }
    view->resize(1366, 640);
    view->show();
    const QPixmap shot = view->grab();
    return t.nsecsElapsed() / 1e6;
}

__attribute__((noinline)) double measuredTable(const std::vector<QStringList>& rows, const QStringList& header,
                                               const Shape* shape = nullptr)
{
    return tableToFirstScreen<QTableView>(rows, header, shape);
}

Shape shapeOfReport(const std::shared_ptr<sql::Recordset>& rs)
{
    kit::ReportControl control;
    control.GetDataManager()->SetDataSource(rs);
    control.GetDataManager()->DataBind();
    control.GetReportHeader()->SetAutoColumnSizing(false);
    control.resize(1366, 640);
    Shape shape;
    shape.rowHeight = control.verticalHeader()->defaultSectionSize();
    for (int c = 0; c < control.header()->count(); ++c)
        shape.widths.push_back(control.header()->sectionSize(c));
    return shape;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 1) : 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    sql::createDatabaseFile(path);
    sql::Connection conn;
    conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=Admin;Pwd=;"));
    conn.executeScript(QString::fromUtf8(kSchema));
    conn.execute(QString::fromUtf8(kFill).arg(n));

    auto rs = std::make_shared<sql::Recordset>();
    rs->Open(QStringLiteral("SELECT * FROM Lista"), conn, sql::adOpenDynamic, sql::adLockOptimistic, sql::adCmdText);

    // The same texts the control shows, made once for the peer.
    QStringList header;
    for (int f = 0; f < rs->fieldCount(); ++f)
        header << rs->field(f).name;
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(n));
    for (rs->MoveFirst(); !rs->EndOfFile(); rs->MoveNext()) {
        QStringList r;
        for (int f = 0; f < rs->fieldCount(); ++f)
            r << kit::formatValueCaption(rs->value(f), rs->field(f).kind == sql::ColumnKind::Currency ? 2 : -1);
        rows.push_back(r);
    }
    rs->MoveFirst();

    const QByteArray only = qgetenv("QUORAL_BENCH_ONLY");
    if (!only.isEmpty()) {
        if (const QString ctl = qEnvironmentVariable("QUORAL_PERF_CTL"); !ctl.isEmpty()) {
            QFile fifo(ctl);
            if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                fifo.write("enable\n");
        }
        const Shape shape = shapeOfReport(rs);
        for (int i = 0; i < 200; ++i) {
            if (only == "report")
                measuredReport(rs);
            else
                measuredTable(rows, header, only == "shaped" ? &shape : nullptr);
        }
        return 0;
    }

    // A first pass of each warms fonts and styles; then each is measured a few times, in turns,
    // and the quickest counts (the machine may be busy with other work).
    reportToFirstScreen(rs);
    tableToFirstScreen<QTableView>(rows, header);
    const Shape shape = shapeOfReport(rs);
    double report = 1e9, table = 1e9, shaped = 1e9;
    for (int i = 0; i < 5; ++i) {
        report = std::min(report, measuredReport(rs));
        table = std::min(table, measuredTable(rows, header));
        shaped = std::min(shaped, measuredTable(rows, header, &shape));
    }
    std::printf("report control, %d rows x %d fields to the first painted screen: %.1f ms\n", n, int(header.size()), report);
    std::printf("QTableView over an array model of the same texts:               %.1f ms\n", table);
    const double ratio = report / table;
    std::printf("ratio report / table: %.2f (goal: <= 1.2x): %s\n", ratio, ratio <= 1.2 ? "met" : "MISSED");
    // For the reading of the ratio, not a goal: the same table made to paint what the control
    // paints (its row height and column widths, alternating rows, no grid or row numbers).
    std::printf("  the table shaped as the control: %.1f ms, ratio report / shaped table %.2f\n", shaped, report / shaped);
    return 0;
}
