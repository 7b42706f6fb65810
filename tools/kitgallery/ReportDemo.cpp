// The report control: a list of offers with a check column, type icons, numbers in the Brazilian
// notation, a filter box, a column chooser and a footer row with the totals.
#include "Demos.h"

#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportFieldChooser.h"
#include "widgets/ReportRecord.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QIcon dot(const QColor& colour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(130));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pm);
}

QWidget* makeReportDemo()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("&Filtro:"), page);
    auto* filter = new kit::ReportFilterEditControl(page);
    filterLabel->setBuddy(filter);
    top->addWidget(filterLabel);
    top->addWidget(filter, 1);
    layout->addLayout(top);

    auto* splitter = new QSplitter(page);
    auto* list = new kit::ReportControl(splitter);
    auto* chooser = new kit::ReportSubListControl(splitter);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({900, 180});
    layout->addWidget(splitter, 1);

    list->SetImageList({dot(QColor(0x15, 0x65, 0xc0)), dot(QColor(0x2e, 0x7d, 0x32)), dot(QColor(0xef, 0x6c, 0x00))});
    list->AddColumn(new kit::ReportColumn(0, QStringLiteral("Usar"), 46, false));
    list->AddColumn(new kit::ReportColumn(1, QStringLiteral("Tipo"), 40, false))->SetAlignment(Qt::AlignHCenter);
    list->AddColumn(new kit::ReportColumn(2, QStringLiteral("Id"), 40))->SetAlignment(Qt::AlignRight);
    list->AddColumn(new kit::ReportColumn(3, QStringLiteral("Município"), 120));
    list->AddColumn(new kit::ReportColumn(4, QStringLiteral("Bairro"), 120));
    list->AddColumn(new kit::ReportColumn(5, QStringLiteral("Data do evento"), 80))->SetAlignment(Qt::AlignHCenter);
    list->AddColumn(new kit::ReportColumn(6, QStringLiteral("Área (m²)"), 70))->SetAlignment(Qt::AlignRight);
    list->AddColumn(new kit::ReportColumn(7, QStringLiteral("Preço total (R$)"), 100))->SetAlignment(Qt::AlignRight);
    list->AddColumn(new kit::ReportColumn(8, QStringLiteral("R$/m²"), 80))->SetAlignment(Qt::AlignRight);

    struct Offer {
        int type;
        const char* town;
        const char* district;
        QDate date;
        double area;
        double price;
    };
    const Offer offers[] = {
        {0, "São Paulo", "Moema", QDate(2024, 3, 12), 84.5, 1150000},
        {0, "São Paulo", "Pinheiros", QDate(2024, 2, 28), 62.0, 890000},
        {1, "Campinas", "Cambuí", QDate(2023, 11, 7), 180.0, 1320000},
        {2, "Jundiaí", "Eloy Chaves", QDate(2024, 1, 19), 450.0, 395000},
        {0, "Santos", "Gonzaga", QDate(2023, 12, 4), 96.3, 780000},
        {1, "Sorocaba", "Campolim", QDate(2024, 4, 2), 210.0, 985000},
        {0, "São Paulo", "Vila Mariana", QDate(2024, 3, 30), 71.8, 820000},
        {2, "Campinas", "Barão Geraldo", QDate(2023, 10, 15), 360.0, 410000},
        {0, "Niterói", "Icaraí", QDate(2024, 2, 9), 88.0, 960000},
        {1, "Ribeirão Preto", "Jardim Botânico", QDate(2023, 9, 21), 240.0, 1180000},
    };
    double totalArea = 0, totalPrice = 0;
    int id = 1201;
    for (const Offer& o : offers) {
        auto* r = new kit::ReportRecord;
        r->AddItem(new kit::ReportRecordItem)->HasCheckbox(true);
        r->GetItem(0)->SetChecked(o.type != 2);
        r->AddItem(new kit::ReportRecordItem)->SetIconIndex(o.type);
        r->AddItem(new kit::ReportRecordItemInt(id++));
        r->AddItem(new kit::ReportRecordItemText(QString::fromUtf8(o.town)));
        r->AddItem(new kit::ReportRecordItemText(QString::fromUtf8(o.district)));
        r->AddItem(new kit::ReportRecordItemVariant(QDateTime(o.date, QTime(0, 0))));
        r->AddItem(new kit::ReportRecordItemDouble(o.area, 2));
        r->AddItem(new kit::ReportRecordItemDouble(o.price, 2));
        auto* unit = r->AddItem(new kit::ReportRecordItemDouble(o.price / o.area, 2));
        if (o.price / o.area > 12000) {
            unit->SetBold(true);
            unit->SetTextColor(QColor(0xc6, 0x28, 0x28));
        }
        list->AddRecord(r);
        totalArea += o.area;
        totalPrice += o.price;
    }
    auto* total = list->GetFooterRecords()->Add(new kit::ReportRecord);
    total->AddItem(new kit::ReportRecordItemText);
    total->AddItem(new kit::ReportRecordItemText);
    total->AddItem(new kit::ReportRecordItemText);
    total->AddItem(new kit::ReportRecordItemText(QStringLiteral("Total")))->SetBold(true);
    total->AddItem(new kit::ReportRecordItemText(QStringLiteral("%1 ofertas").arg(std::size(offers))));
    total->AddItem(new kit::ReportRecordItemText);
    total->AddItem(new kit::ReportRecordItemDouble(totalArea, 2))->SetBold(true);
    total->AddItem(new kit::ReportRecordItemDouble(totalPrice, 2))->SetBold(true);
    total->AddItem(new kit::ReportRecordItemDouble(totalPrice / totalArea, 2))->SetBold(true);
    list->ShowFooterRows();
    list->GetColumns()->SetSortColumn(list->GetColumns()->GetAt(7), false);
    list->Populate();
    list->GetReportHeader()->SetFilterEditCtrl(filter);
    list->GetReportHeader()->SetSubListCtrl(chooser);
    return page;
}

} // namespace

static kitgallery::Demo demo(QStringLiteral("Lista de registros"), [] { return makeReportDemo(); });
