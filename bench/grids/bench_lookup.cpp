// The street list of a record form (an editable lookup list filled from the form's query, under the
// program's first look) at 10 000 and 100 000 streets added to the shipped database:
//   1. the list filled from its query                 vs  the same query stepped into plain texts;
//   2. its popup opened (Alt+Down) and painted, the first time after a fill and again  vs  a plain
//      editable combo box given the same texts.
// The goal: the popup painted within 0.1 s at 100 000 streets, and times that grow at most in step
// with the count. Each figure is the best of five, which the load of a shared machine disturbs least.
//
//   QT_QPA_PLATFORM=offscreen bench_lookup [counts=10000,100000]
#include "forms/PageTables.h"
#include "grids/DataComboBox.h"

#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "widgets/Look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

double best(int runs, const std::function<double()>& work)
{
    double t = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        t = std::min(t, work());
    return t;
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// Lets a window finish what it posted (layout, polish), then paints it whole.
void paint(QWidget* w)
{
    QCoreApplication::processEvents();
    const QPixmap shown = w->grab();
    (void)shown;
}

// Streets 1..n besides the shipped ones, named as a town names them.
void generate(sql::Connection& conn, int n)
{
    sql::Transaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM TabAux_Logradouro WHERE Id >= 1000000"));
    conn.execute(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                "INSERT INTO TabAux_Logradouro (Id, Logradouro) SELECT 1000000 + i, "
                                "(CASE i % 4 WHEN 0 THEN 'Rua ' WHEN 1 THEN 'Avenida ' WHEN 2 THEN 'Travessa ' "
                                "ELSE 'Alameda ' END) || (CASE i % 3 WHEN 0 THEN 'São João ' WHEN 1 THEN "
                                "'Marechal Deodoro da Fonseca ' ELSE 'das Flores ' END) || i FROM k")
                     .arg(n));
    tx.commit();
}

// Times opening the combo's popup until it is painted, and closes it again.
double openPopup(QComboBox& combo)
{
    QElapsedTimer t;
    t.start();
    combo.showPopup();
    paint(combo.view()->window());
    const double took = ms(t);
    combo.hidePopup();
    QCoreApplication::processEvents();
    return took;
}

struct Form {
    QDialog dialog;
    QComboBox* combo = nullptr;
};

// A dialog of a record form's size holding the list as the form builds it.
template <class Combo>
void build(Form& f, Combo* combo)
{
    auto* layout = new QVBoxLayout(&f.dialog);
    combo->setParent(&f.dialog);
    combo->setMinimumContentsLength(12);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(combo);
    layout->addStretch(1);
    f.combo = combo;
    f.dialog.resize(640, 480);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kit::applyLook(kit::ID_LOOK_OFFICE2007_BLUE);
    std::vector<int> counts{10000, 100000};
    if (argc > 1) {
        counts.clear();
        for (const QString& c : QString::fromLocal8Bit(argv[1]).split(u','))
            counts.push_back(std::max(c.toInt(), 1));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    if (!QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path)) {
        std::fprintf(stderr, "no shipped database in %s\n", QUORAL_DATA_DIR);
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sql::Connection conn;
    conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;"));
    const QString query = QString::fromUtf8(forms::kSqlLogradouros);
    const int runs = 5;

    std::printf("street list of a record form, best of %d runs\n", runs);
    double previous = 0;
    int previousCount = 0;
    for (const int n : counts) {
        generate(conn, n);
        Form form;
        build(form, new CDataComboBox(nullptr, true));
        auto* list = static_cast<CDataComboBox*>(form.combo);
        form.dialog.show();
        paint(&form.dialog);

        const double fill = best(runs, [&] {
            QElapsedTimer t;
            t.start();
            list->FillFromQuery(conn, query, QStringLiteral("Logradouro"), QStringLiteral("Id"));
            return ms(t);
        });
        QStringList texts;
        const double step = best(runs, [&] {
            QElapsedTimer t;
            t.start();
            sql::Recordset rs;
            rs.Open(query, conn, sql::adOpenForwardOnly, sql::adLockReadOnly, sql::adCmdText);
            texts.clear();
            const int column = rs.fieldIndex(u"Logradouro");
            for (long r = 1; r <= rs.RecordCount(); ++r)
                texts << rs.valueAt(r, column).toString();
            return ms(t);
        });
        // The first opening after a fill lays the list out; later ones find it laid out.
        const double first = best(runs, [&] {
            list->FillFromQuery(conn, query, QStringLiteral("Logradouro"), QStringLiteral("Id"));
            paint(&form.dialog);
            return openPopup(*list);
        });
        const double again = best(runs, [&] { return openPopup(*list); });

        Form plainForm;
        auto* plain = new QComboBox;
        plain->setEditable(true);
        build(plainForm, plain);
        plainForm.dialog.show();
        paint(&plainForm.dialog);
        const double plainFirst = best(runs, [&] {
            plain->clear();
            plain->addItems(texts);
            paint(&plainForm.dialog);
            return openPopup(*plain);
        });

        std::printf("%7d streets (%d entries): filled %8.1f ms (query stepped %7.1f ms); popup painted first %7.1f ms, "
                    "again %6.1f ms (plain combo first %7.1f ms)\n",
                    n, list->count(), fill, step, first, again, plainFirst);
        if (previousCount > 0)
            std::printf("growth %d -> %d streets: first popup x%.1f for count x%.1f\n", previousCount, n,
                        first / previous, double(n) / previousCount);
        if (n == 100000)
            std::printf("goal: popup at 100 000 streets <= 100 ms: %s\n", first <= 100 ? "met" : "MISSED");
        previous = first;
        previousCount = n;
    }
    return 0;
}
