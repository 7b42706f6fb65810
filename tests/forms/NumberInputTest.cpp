// Every number box of the ten record forms and of the valuation-report form they open, found by
// type on the opened windows: a number typed in the pt_BR form, in each way a user types one, is
// kept exactly; anything else is refused with a message naming the field, and the previous value
// stays. The last number taken in each box reaches its column.
#include "FormsFixture.h"

#include "framework/Numbers.h"
#include "widgets/NumberEdit.h"

#include <QStyle>
#include <QStyleOptionFrame>

#include <iostream>
#include <optional>

using namespace formstest;

namespace {

// What a box takes, from its field's digits and the declared type of its column.
struct Rule {
    int whole;
    int frac; // 0: whole numbers only
    double lo;
    double hi;
    bool currency;
};

// One typed text and what the box must make of it.
struct Input {
    QString text;
    std::optional<double> value; // nullopt: refused
    const char* why = nullptr;   // part of the refusal's message
};

std::vector<Input> inputsFor(const Rule& r)
{
    const QString head = QStringLiteral("1234").left(std::min(r.whole, 4));
    const QString frac = QStringLiteral("56").left(std::min(r.frac, 2));
    const QString plain = head + (frac.isEmpty() ? QString() : u',' + frac);
    const double plainValue = (head + (frac.isEmpty() ? QString() : u'.' + frac)).toDouble();
    const QString ninesC = QString(r.whole, u'9') + (r.frac ? u'.' + QString(r.frac, u'9') : QString());
    const double nines = ninesC.toDouble();
    std::vector<Input> in = {
        {QStringLiteral("0"), 0.0},
        {plain, plainValue},
        {QStringLiteral("abc12x"), std::nullopt, "não é um número válido"},
        {QStringLiteral("1e400"), std::nullopt, "não é um número válido"},
        {QStringLiteral("45.5"), std::nullopt, "não é um número válido"},
        {QStringLiteral("1,2,3"), std::nullopt, "não é um número válido"},
        {QStringLiteral("12-"), std::nullopt, "não é um número válido"},
        {u'1' + QString(r.whole, u'0'), std::nullopt, "está fora dos limites"},
    };
    if (r.whole >= 4)
        in.push_back({QStringLiteral("1.234") + (frac.isEmpty() ? QString() : u',' + frac), plainValue});
    if (r.lo < 0)
        in.push_back({u'-' + plain, -plainValue});
    if (r.hi < nines) {
        in.push_back({QString::number(qint64(r.hi)), r.hi});
        in.push_back({QString::number(qint64(r.hi) + 1), std::nullopt, "está fora dos limites"});
        in.push_back({QString::number(qint64(r.lo) - 1), std::nullopt, "está fora dos limites"});
    } else {
        in.push_back({QString(ninesC).replace(u'.', u','), nines});
    }
    if (r.frac > 0) {
        in.push_back({QStringLiteral(",5"), 0.5});
        in.push_back({QStringLiteral("1,") + QString(r.frac + 1, u'1'), std::nullopt, "tem mais casas decimais"});
    } else {
        in.push_back({QStringLiteral("12,5"), std::nullopt, "não é um número inteiro"});
    }
    if (r.currency)
        in.push_back({QStringLiteral("R$ 12"), 12.0});
    return in;
}

// The ways a user types a whole text into a box that holds another.
enum class Style { SelectAllTyped, CaretAtStart, CaretInMiddle, Pasted, Corrected };
constexpr Style kStyles[] = {Style::SelectAllTyped, Style::CaretAtStart, Style::CaretInMiddle, Style::Pasted,
                             Style::Corrected};

void typeInto(QLineEdit* e, const QString& text, Style style)
{
    e->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    if (style != Style::SelectAllTyped && style != Style::Pasted)
        QTest::keyClick(e, Qt::Key_Delete);
    const qsizetype n = text.size();
    switch (style) {
    case Style::SelectAllTyped: QTest::keyClicks(e, text); break;
    case Style::CaretAtStart:
        QTest::keyClicks(e, text.mid(n / 2));
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClicks(e, text.left(n / 2));
        break;
    case Style::CaretInMiddle:
        QTest::keyClicks(e, text.left(n / 3) + text.mid(2 * n / 3));
        for (qsizetype i = 2 * n / 3; i < n; ++i)
            QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClicks(e, text.mid(n / 3, 2 * n / 3 - n / 3));
        break;
    case Style::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        break;
    case Style::Corrected:
        QTest::keyClicks(e, u'9' + text + u'9');
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Delete);
        break;
    }
}

// A column a box wrote, and the number it must hold.
struct Stored {
    sql::RowAccessor* row;
    int ordinal;
    double value;
    QString field;
};

struct Tally {
    int boxes = 0;
    int readOnly = 0;
    int inputs = 0;
};

class FormsNumberInput : public FormsTest {
protected:
    Rule ruleOf(const forms::CTablePage& page, const forms::FieldDef& f)
    {
        const QString type = declaredType(conn, page.m_pRecord->TableName(), f.ordinal);
        Rule r{f.whole, f.frac, -1.0e308, 1.0e308, f.kind == forms::Kind::Currency};
        if (type == QStringLiteral("SMALLINT")) {
            r = {f.whole, 0, -32768.0, 32767.0, false};
        } else if (type == QStringLiteral("INTEGER")) {
            r = {f.whole, 0, -2147483648.0, 2147483647.0, false};
        } else if (type == QStringLiteral("CURRENCY")) {
            r.lo = -999999999999999.9999;
            r.hi = 999999999999999.9999;
        } else {
            EXPECT_TRUE(type == QStringLiteral("DOUBLE") || type == QStringLiteral("REAL")) << type.toStdString();
        }
        return r;
    }

    // Runs the table of inputs over every number box of the window, then leaves in each a
    // number of its own for the save to write.
    void typeIntoEveryBox(QWidget* window, Tally& tally, std::vector<Stored>& stored)
    {
        const QList<kit::NumberEdit*> found = window->findChildren<kit::NumberEdit*>();
        EXPECT_FALSE(found.isEmpty());
        for (kit::NumberEdit* e : found) {
            SCOPED_TRACE(e->objectName().toStdString());
            if (e->isReadOnly()) {
                // Shown only: the keys change nothing.
                ++tally.readOnly;
                const QString before = e->text();
                e->setFocus(Qt::MouseFocusReason);
                QTest::keyClicks(e, QStringLiteral("12"));
                EXPECT_EQ(e->text(), before);
                continue;
            }
            forms::CTablePage* page = pageOf(e);
            const forms::FieldDef* field = page ? fieldOf(*page, e) : nullptr;
            if (!page || !field || !page->m_pRecord) {
                ADD_FAILURE() << "a number box the user types in writes no column";
                continue;
            }
            ++tally.boxes;
            // The field as its label names it, or as its page names a box of a table.
            const QString name = e->fieldName();
            EXPECT_FALSE(name.isEmpty());
            if (field->label)
                EXPECT_TRUE(name.contains(QString::fromUtf8(field->label).remove(u':').trimmed())) << name.toStdString();
            const Rule rule = ruleOf(*page, *field);
            for (const Input& in : inputsFor(rule)) {
                for (std::size_t s = 0; s < std::size(kStyles); ++s) {
                    SCOPED_TRACE(QStringLiteral("%1 style %2").arg(in.text).arg(s).toStdString());
                    ++tally.inputs;
                    const QString beforeText = e->text();
                    const double before = e->GetValue();
                    const std::size_t told = boxes->calls().size();
                    typeInto(e, in.text, kStyles[s]);
                    ASSERT_EQ(e->text(), in.text) << "the box shows what was typed";
                    // Enter on a taken number would reach the dialog's default button: it is
                    // pressed only where the box refuses.
                    QTest::keyClick(e, s % 2 && !in.value ? Qt::Key_Return : Qt::Key_Tab);
                    QCoreApplication::processEvents();
                    if (in.value) {
                        EXPECT_EQ(e->GetValue(), *in.value);
                        EXPECT_EQ(fw::parseNumber(e->text()), *in.value) << e->text().toStdString();
                        EXPECT_EQ(boxes->calls().size(), told);
                    } else {
                        EXPECT_EQ(e->text(), beforeText);
                        EXPECT_EQ(e->GetValue(), before);
                        ASSERT_EQ(boxes->calls().size(), told + 1);
                        const QString message = boxes->calls().back().text;
                        EXPECT_TRUE(message.startsWith(u'"' + in.text + u'"')) << message.toStdString();
                        EXPECT_TRUE(message.contains(QString::fromUtf8(in.why))) << message.toStdString();
                        EXPECT_TRUE(message.contains(u'"' + name + u'"')) << message.toStdString();
                        EXPECT_TRUE(message.endsWith(QStringLiteral("O valor anterior foi mantido.")));
                    }
                }
            }
            // A number of the box's own, so that two boxes on one column would show.
            const int k = int(stored.size() % 9) + 1;
            const QString last = QString::number(k) + (rule.frac > 0 ? QStringLiteral(",25").left(std::min(rule.frac, 2) + 1) : QString());
            typeInto(e, last, Style::SelectAllTyped);
            QTest::keyClick(e, Qt::Key_Tab);
            stored.push_back({page->m_pRecord, field->ordinal, QString(last).replace(u',', u'.').toDouble(), name});
            EXPECT_EQ(e->GetValue(), stored.back().value);
        }
    }

    void expectStored(const std::vector<Stored>& stored)
    {
        for (const Stored& s : stored) {
            const QVariantList row = rowOf(conn, s.row->TableName(), s.row->CurrentRowId());
            EXPECT_EQ(row.value(s.ordinal - 1).toDouble(), s.value) << s.field.toStdString();
        }
    }
};

TEST_F(FormsNumberInput, EveryNumberBoxKeepsATypedNumberExactlyAndRefusesAnythingElseWhole)
{
    RegisterLaudoForm();
    Tally tally;
    for (int tipo = 1; tipo <= 10; ++tipo) {
        SCOPED_TRACE(tipo);
        openType(tipo);
        QApplication::setActiveWindow(form.get());
        showEveryTab();
        std::vector<Stored> stored;
        typeIntoEveryBox(form.get(), tally, stored);
        ASSERT_TRUE(form->isVisible()) << "no key closed the form";
        if (tipo == 1)
            withReportForm([&](CFrmUP& laudo) { typeIntoEveryBox(&laudo, tally, stored); });
        const std::size_t told = boxes->calls().size();
        ASSERT_TRUE(form->OnSalvarRegistro());
        EXPECT_EQ(boxes->calls().size(), told);
        expectStored(stored);
    }
    std::cout << "number boxes typed into: " << tally.boxes << ", shown-only boxes: " << tally.readOnly
              << ", inputs typed: " << tally.inputs << std::endl;
    RecordProperty("number_boxes", tally.boxes);
    RecordProperty("inputs", tally.inputs);
}

// A number still being typed when the user saves with Ctrl+S is judged before the save: refused,
// the column keeps what it held and the user is told.
TEST_F(FormsNumberInput, ASaveJudgesTheNumberStillBeingTyped)
{
    addThree();
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    auto* elevadores = qobject_cast<kit::NumberEdit*>(tab(3)->control(4459));
    ASSERT_TRUE(elevadores);
    for (const char* typed : {"1e400", "3"}) {
        SCOPED_TRACE(typed);
        typeInto(elevadores, QString::fromUtf8(typed), Style::SelectAllTyped);
        QTest::keyClick(elevadores, Qt::Key_S, Qt::ControlModifier);
        // The command runs queued, and the refusal is told after it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const bool refused = typed[0] != '3';
        EXPECT_EQ(value(QStringLiteral("SELECT Qtd_Elevadores_Prd FROM TAB_Apartamentos WHERE Id = ?"), {m_ids[0]}).toInt(),
                  refused ? 1 : 3);
        ASSERT_EQ(boxTexts().size(), 1);
        EXPECT_TRUE(boxTexts().front().startsWith(QStringLiteral("\"1e400\" não é um número válido para "
                                                                 "\"Quantidade de elevadores no prédio\"")));
    }
}

// The degrees and seconds of a coordinate show whole in their boxes, up to the widest value they
// hold, with the window as small as it goes.
TEST_F(FormsNumberInput, CoordinatesShowWhole)
{
    addThree();
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET LatitudeG = 22, LatitudeM = 54, LatitudeS = 12.25, "
                                "LongitudeG = 43, LongitudeM = 10, LongitudeS = 59.99999999"));
    open(m_ids[0]);
    // As small as the user can make the window.
    form->resize(form->minimumSizeHint());
    forms::CTablePage* page = tab(0);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    quoraltest::screenshot(form.get(), QStringLiteral("FormsNumberInput_coordinates"));
    const std::pair<int, const char*> widest[] = {
        {4414, "-180"}, {4418, "-180"}, {4416, "12,25"}, {4416, "59,99999999"}, {4420, "59,99999999"}};
    for (const auto& [id, text] : widest) {
        auto* box = qobject_cast<kit::NumberEdit*>(page->control(id));
        ASSERT_TRUE(box);
        box->setText(QString::fromUtf8(text));
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        // The room for the text: the contents less the line edit's margin of 2 on each side.
        const QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        EXPECT_GE(room.width() - 4, box->fontMetrics().horizontalAdvance(box->text())) << id << " " << text;
    }
}

} // namespace

// A refused number leaves what its column holds: the save that follows writes the value as it was
// read, also where the column keeps more decimals than the box shows (a currency with five).
TEST_F(FormsNumberInput, ARefusedNumberLeavesItsStoredValueExactly)
{
    addThree();
    struct Currency {
        QString table;
        qint64 row;
        int ordinal;
    };
    const auto currencyBoxes = [&] {
        std::vector<std::pair<kit::NumberEdit*, Currency>> out;
        for (kit::NumberEdit* e : form->findChildren<kit::NumberEdit*>()) {
            forms::CTablePage* page = pageOf(e);
            const forms::FieldDef* field = page ? fieldOf(*page, e) : nullptr;
            if (e->isReadOnly() || !field || !page->m_pRecord ||
                declaredType(conn, page->m_pRecord->TableName(), field->ordinal) != QStringLiteral("CURRENCY"))
                continue;
            out.push_back({e, {page->m_pRecord->TableName(), page->m_pRecord->CurrentRowId(), field->ordinal}});
        }
        return out;
    };
    const double stored = 1234.56789;
    open(m_ids[0]);
    showEveryTab();
    for (const auto& [box, c] : currencyBoxes()) {
        sql::Statement info = conn.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(c.table));
        for (int i = 1; info.step(); ++i)
            if (i == c.ordinal)
                conn.execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = %3 WHERE Id = %4")
                                 .arg(c.table, info.value(1).toString())
                                 .arg(stored, 0, 'g', 17)
                                 .arg(c.row));
    }
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    showEveryTab();
    const auto boxesNow = currencyBoxes();
    ASSERT_FALSE(boxesNow.empty());
    for (const auto& [box, c] : boxesNow) {
        typeInto(box, QStringLiteral("abc"), Style::SelectAllTyped);
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(form->OnSalvarRegistro());
    for (const auto& [box, c] : boxesNow)
        EXPECT_EQ(rowOf(conn, c.table, c.row).value(c.ordinal - 1).toDouble(), stored)
            << c.table.toStdString() << " " << c.ordinal;
}

// A save leaves every number box judged against what its column now holds: the value read
// typed back after a save is a change, asked about on closing and written by the next save.
TEST_F(FormsNumberInput, TheValueReadTypedBackAfterASaveIsSavedAgain)
{
    addThree();
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    showEveryTab();
    struct Box {
        kit::NumberEdit* edit;
        sql::RowAccessor* row;
        int ordinal;
        QString readText;
        double read;
    };
    std::vector<Box> all;
    for (kit::NumberEdit* e : form->findChildren<kit::NumberEdit*>()) {
        forms::CTablePage* page = pageOf(e);
        const forms::FieldDef* field = page ? fieldOf(*page, e) : nullptr;
        if (e->isReadOnly() || !field || !page->m_pRecord)
            continue;
        const QVariantList row = rowOf(conn, page->m_pRecord->TableName(), page->m_pRecord->CurrentRowId());
        all.push_back({e, page->m_pRecord, field->ordinal, e->text(), row.value(field->ordinal - 1).toDouble()});
    }
    ASSERT_GT(all.size(), 20u);
    const auto stored = [&](const Box& b) {
        return rowOf(conn, b.row->TableName(), b.row->CurrentRowId()).value(b.ordinal - 1).toDouble();
    };
    for (const Box& b : all) {
        typeInto(b.edit, b.read == 7.0 ? QStringLiteral("8") : QStringLiteral("7"), Style::SelectAllTyped);
        QTest::keyClick(b.edit, Qt::Key_Tab);
    }
    ASSERT_TRUE(form->OnSalvarRegistro());
    for (const Box& b : all)
        ASSERT_EQ(stored(b), b.read == 7.0 ? 8.0 : 7.0) << b.edit->objectName().toStdString();
    for (const Box& b : all) {
        typeInto(b.edit, b.readText, Style::SelectAllTyped);
        QTest::keyClick(b.edit, Qt::Key_Tab);
    }
    EXPECT_TRUE(form->IsRecordChanged());
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    for (const Box& b : all)
        EXPECT_EQ(stored(b), b.read) << b.edit->objectName().toStdString() << " " << b.readText.toStdString();
    EXPECT_FALSE(form->IsRecordChanged());
}
