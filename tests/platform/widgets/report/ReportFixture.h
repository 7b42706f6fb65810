#pragma once
// A small world for report tests: settings in a temporary folder, an application object (the
// printer and the command routing need one), a control in a window of a realistic size, and the
// variable list of a model as sample rows.

#include "support/AppFixture.h"
#include "support/ModelTester.h"
#include "support/Screenshot.h"

#include "framework/Application.h"
#include "framework/Colors.h"
#include "framework/Profile.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "support/Prazo.h"

#include "support/RecordedPage.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace reporttest {

using quoraltest::RecordedPage;

// Sixteen-pixel pictures standing in for the program's image strip.
inline QList<QIcon> sampleImages()
{
    const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xef, 0x6c, 0x00),
                              QColor(0x6a, 0x1b, 0x9a), QColor(0x00, 0x83, 0x8f)};
    QList<QIcon> out;
    for (const QColor& c : colours) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(c);
        p.setPen(c.darker(130));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        out << QIcon(pm);
    }
    return out;
}

struct Variable {
    bool enabled;
    int icon;
    const char* name;
    const char* transf;
    double elasticity;
    double t;
    double sig;
    double coef;
    double mean;
};

inline const std::vector<Variable>& sampleVariables()
{
    static const std::vector<Variable> vars = {
        {true, 0, "Área privativa", "ln(x)", 0.6214, 8.91, 0.01, 0.000412, 87.35},
        {true, 1, "Quartos", "x", 0.0831, 2.44, 2.10, 0.052, 2.6},
        {false, 2, "Vagas de garagem", "x", 0.0, 0.0, 0.0, 0.0, 1.3},
        {true, 3, "Padrão de acabamento", "1/x", -0.1205, -3.02, 35.0, -0.2831, 3.1},
        {true, 1, "Distância ao centro", "x½", -0.2210, -4.75, 30.0, -0.01872, 4512.75},
        {true, 4, "Preço total", "ln(y)", 0.0, 15.62, 0.0, 9.5471, 452300.0},
    };
    return vars;
}

// The columns of a variable list: check, icon, name, then figures.
inline void addVariableColumns(kit::ReportControl& c)
{
    c.AddColumn(new kit::ReportColumn(0, QStringLiteral("Habilitar"), 16, true, 0));
    c.AddColumn(new kit::ReportColumn(1, QStringLiteral("Tipo"), 16, true, 1));
    c.AddColumn(new kit::ReportColumn(2, QStringLiteral("Variáveis"), 160));
    c.AddColumn(new kit::ReportColumn(3, QStringLiteral("Transf."), 40))->SetAlignment(Qt::AlignHCenter);
    for (auto [i, caption] : {std::pair{4, "Elasticidade"}, {5, "t Calculado"}, {6, "Sig.(%)"}, {7, "Coef"}, {8, "Média"}})
        c.AddColumn(new kit::ReportColumn(i, QString::fromUtf8(caption), 60))->SetAlignment(Qt::AlignRight);
}

inline kit::ReportRecord* variableRecord(const Variable& v)
{
    auto* r = new kit::ReportRecord;
    r->AddItem(new kit::ReportRecordItem)->HasCheckbox(true);
    r->GetItem(0)->SetChecked(v.enabled);
    r->AddItem(new kit::ReportRecordItem)->SetIconIndex(v.icon);
    r->AddItem(new kit::ReportRecordItemText(QString::fromUtf8(v.name)));
    r->AddItem(new kit::ReportRecordItemText(QString::fromUtf8(v.transf)));
    r->AddItem(new kit::ReportRecordItemDouble(100 * v.elasticity, 2, 1));
    r->AddItem(new kit::ReportRecordItemDouble(v.t, 2));
    auto* sig = r->AddItem(new kit::ReportRecordItemDouble(v.sig, 2, 1));
    sig->SetBold(true);
    if (v.sig > 30.0)
        sig->SetTextColor(fw::fromColorRef(fw::RGBRef(255, 0, 0)));
    r->AddItem(new kit::ReportRecordItemDouble(v.coef, 6));
    r->AddItem(new kit::ReportRecordItemDouble(v.mean, 2));
    return r;
}

class ReportTest : public quoraltest::AppTest {
protected:

    // A control shown in its own window, the model testers watching its three parts.
    std::unique_ptr<kit::ReportControl> makeControl(QSize size = QSize(760, 320))
    {
        auto c = std::make_unique<kit::ReportControl>();
        testers.push_back(quoraltest::attachModelTester(c->bodyModel()));
        testers.push_back(quoraltest::attachModelTester(c->headerRowsModel()));
        testers.push_back(quoraltest::attachModelTester(c->footerRowsModel()));
        c->resize(size);
        showActive(c.get());
        return c;
    }

    // Shown and active, so the keyboard reaches it.
    static void showActive(QWidget* w)
    {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, quoraltest::limiteMs(5000)));
    }

    static void fillVariables(kit::ReportControl& c)
    {
        c.SetImageList(sampleImages());
        addVariableColumns(c);
        for (const auto& v : sampleVariables())
            c.AddRecord(variableRecord(v));
        c.Populate();
    }

    // Captions of one column, top to bottom.
    static QStringList column(const kit::ReportControl& c, int logical)
    {
        QStringList out;
        for (int r = 0; r < c.bodyModel()->rowCount(); ++r)
            out << c.bodyModel()->index(r, logical).data().toString();
        return out;
    }

    // Types the text into whatever has the focus, as a keyboard would (accents included).
    static void typeText(const QString& text)
    {
        for (const QChar ch : text) {
            QWidget* w = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    static QPoint cellCenter(const QAbstractItemView& view, int row, int column)
    {
        return view.visualRect(view.model()->index(row, column)).center();
    }

    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

} // namespace reporttest
