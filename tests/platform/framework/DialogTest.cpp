#include "Fixture.h"

#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/WaitCursor.h"
#include "support/Prazo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QGridLayout>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace fwtest;

namespace {

// A dialog in the shape the program's dialogs take: controls with numeric ids, members and
// data exchange with checks.
class CSampleDlg : public fw::Dialog {
public:
    enum { IDC_NOME = 1001, IDC_ANOS = 1002, IDC_AREA = 1003, IDC_ATIVO = 1004, IDC_TIPO1 = 1005,
           IDC_TIPO2 = 1006, IDC_TIPO3 = 1007, IDC_UF = 1008, IDC_DATA = 1009, IDC_LIMPAR = 1010 };

    QString m_strNome = QStringLiteral("Centro");
    int m_nAnos = 5;
    double m_dArea = 72.5;
    int m_bAtivo = 1;
    int m_nTipo = 1;
    QString m_strUF = QStringLiteral("sp");
    QDate m_data{2024, 2, 29};
    bool initCalled = false;

    CSampleDlg() : fw::Dialog(359)
    {
        auto* layout = new QVBoxLayout(this);
        auto add = [&](QWidget* w, int id) {
            setControlId(w, id);
            layout->addWidget(w);
        };
        add(new QLineEdit, IDC_NOME);
        add(new QLineEdit, IDC_ANOS);
        add(new QLineEdit, IDC_AREA);
        add(new QCheckBox(QStringLiteral("Ativo")), IDC_ATIVO);
        add(new QRadioButton(QStringLiteral("A")), IDC_TIPO1);
        add(new QRadioButton(QStringLiteral("B")), IDC_TIPO2);
        add(new QRadioButton(QStringLiteral("C")), IDC_TIPO3);
        auto* uf = new QComboBox;
        uf->addItems({QStringLiteral("RJ"), QStringLiteral("SP"), QStringLiteral("SPX")});
        add(uf, IDC_UF);
        add(new QDateEdit, IDC_DATA);
        add(new QPushButton(QStringLiteral("Limpar")), IDC_LIMPAR);
        add(new QPushButton(QStringLiteral("OK")), fw::IDOK);
        add(new QPushButton(QStringLiteral("Cancelar")), fw::IDCANCEL);
        onCommand(IDC_LIMPAR, [this] { item<QLineEdit>(IDC_NOME)->clear(); });
    }

    bool OnInitDialog() override
    {
        initCalled = true;
        return fw::Dialog::OnInitDialog();
    }

    void DoDataExchange(fw::DataExchange& dx) override
    {
        fw::DDX_Text(dx, IDC_NOME, m_strNome);
        fw::DDV_MaxChars(dx, m_strNome, 10);
        fw::DDX_Text(dx, IDC_ANOS, m_nAnos);
        fw::DDV_MinMaxInt(dx, m_nAnos, 0, 150);
        fw::DDX_Text(dx, IDC_AREA, m_dArea);
        fw::DDV_MinMaxDouble(dx, m_dArea, 0.5, 1e6);
        fw::DDX_Check(dx, IDC_ATIVO, m_bAtivo);
        fw::DDX_Radio(dx, IDC_TIPO1, m_nTipo);
        fw::DDX_CBString(dx, IDC_UF, m_strUF);
        fw::DDX_DateTimeCtrl(dx, IDC_DATA, m_data);
    }
};

} // namespace

using DialogTest = FrameworkTest;

// The hook sees the dialog inside its modal loop, after OnInitDialog loaded the controls;
// OK stores the controls into the members.
TEST_F(DialogTest, ModalRunWithHookAndDataExchange)
{
    CSampleDlg dlg;
    fw::ModalDialogHook hook([&](QDialog* d) {
        ASSERT_EQ(d, &dlg);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.initCalled);
        EXPECT_EQ(dlg.item<QLineEdit>(CSampleDlg::IDC_NOME)->text(), QStringLiteral("Centro"));
        EXPECT_EQ(dlg.item<QLineEdit>(CSampleDlg::IDC_AREA)->text(), QStringLiteral("72,5"));
        EXPECT_EQ(dlg.item<QLineEdit>(CSampleDlg::IDC_NOME)->maxLength(), 10);
        EXPECT_TRUE(dlg.item<QRadioButton>(CSampleDlg::IDC_TIPO2)->isChecked());
        EXPECT_EQ(dlg.item<QComboBox>(CSampleDlg::IDC_UF)->currentText(), QStringLiteral("SP"));

        dlg.item<QLineEdit>(CSampleDlg::IDC_NOME)->setText(QStringLiteral("Leblon"));
        dlg.item<QLineEdit>(CSampleDlg::IDC_ANOS)->setText(QStringLiteral(" 12 "));
        dlg.item<QLineEdit>(CSampleDlg::IDC_AREA)->setText(QStringLiteral("1.234,75"));
        dlg.item<QCheckBox>(CSampleDlg::IDC_ATIVO)->setChecked(false);
        dlg.item<QRadioButton>(CSampleDlg::IDC_TIPO3)->click();
        dlg.item<QComboBox>(CSampleDlg::IDC_UF)->setCurrentIndex(0);
        dlg.item<QDateEdit>(CSampleDlg::IDC_DATA)->setDate(QDate(2025, 12, 31));
        dlg.item<QPushButton>(fw::IDOK)->click();
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(dlg.m_strNome, QStringLiteral("Leblon"));
    EXPECT_EQ(dlg.m_nAnos, 12);
    EXPECT_DOUBLE_EQ(dlg.m_dArea, 1234.75);
    EXPECT_EQ(dlg.m_bAtivo, 0);
    EXPECT_EQ(dlg.m_nTipo, 2);
    EXPECT_EQ(dlg.m_strUF, QStringLiteral("RJ"));
    EXPECT_EQ(dlg.m_data, QDate(2025, 12, 31));
}

// Cancel, Escape and the title bar end with IDCANCEL and leave the members as they were;
// a button with an id runs its command.
TEST_F(DialogTest, CancelPathsKeepMembers)
{
    for (int way = 0; way < 3; ++way) {
        CSampleDlg dlg;
        fw::ModalDialogHook hook([&](QDialog*) {
            dlg.item<QPushButton>(CSampleDlg::IDC_LIMPAR)->click();
            EXPECT_TRUE(dlg.item<QLineEdit>(CSampleDlg::IDC_NOME)->text().isEmpty());
            if (way == 0)
                dlg.item<QPushButton>(fw::IDCANCEL)->click();
            else if (way == 1)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.close();
        });
        EXPECT_EQ(dlg.DoModal(), fw::IDCANCEL) << way;
        EXPECT_EQ(dlg.m_strNome, QStringLiteral("Centro")) << way;
    }
}

// A dialog may end itself while it initialises (nothing to show): DoModal answers its code
// without showing it; a later run that does not end early shows as usual.
TEST_F(DialogTest, EndDialogDuringInitialisation)
{
    struct EarlyDlg : fw::Dialog {
        bool endEarly = true;
        bool OnInitDialog() override
        {
            if (endEarly)
                EndDialog(fw::IDCANCEL);
            return true;
        }
    } dlg;
    fw::ModalDialogHook hook([](QDialog* d) { d->done(fw::IDOK); });
    EXPECT_EQ(dlg.DoModal(), fw::IDCANCEL);
    EXPECT_EQ(hook.count(), 0);
    EXPECT_FALSE(dlg.isVisible());
    dlg.endEarly = false;
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(hook.count(), 1);
}

// A dialog given a size larger than the screen (a small screen, a large scale) opens within it,
// room left for the frame, as far as it can shrink; one that fits, one that cannot shrink and one
// that takes its layout's size keep theirs.
TEST_F(DialogTest, ADialogLargerThanTheScreenOpensWithinIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QSize given;    // resize(); empty: never resized
        QSize least;    // minimum size
        bool shrinks;
    };
    const Case cases[] = {
        {"larger than the screen", screen.size() + QSize(180, 100), QSize(300, 200), true},
        {"fits", QSize(400, 300), QSize(300, 200), false},
        {"cannot shrink", screen.size() + QSize(50, 50), screen.size() + QSize(50, 50), false},
        {"no size given", QSize(), QSize(), false},
    };
    for (const Case& c : cases) {
        fw::Dialog dlg;
        if (!c.least.isEmpty())
            dlg.setMinimumSize(c.least);
        if (!c.given.isEmpty())
            dlg.resize(c.given);
        const QSize before = dlg.size();
        QRect shown;
        fw::ModalDialogHook hook([&](QDialog* d) {
            shown = d->geometry();
            d->done(fw::IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), fw::IDOK) << c.what;
        if (c.shrinks) {
            EXPECT_LT(shown.width(), screen.width()) << c.what;
            EXPECT_LT(shown.height(), screen.height()) << c.what;
            EXPECT_TRUE(screen.contains(shown)) << c.what;
        } else if (!c.given.isEmpty()) {
            EXPECT_EQ(shown.size(), before) << c.what;
        }
        EXPECT_GE(shown.width(), dlg.minimumWidth()) << c.what;
        EXPECT_GE(shown.height(), dlg.minimumHeight()) << c.what;
    }
}

// A dialog its layout made larger than the screen after it opened (a page built the first time it
// shows) stays within the screen from where it stands: the controls scroll, the whole page reached
// by its bars; it is not moved. Once the page needs less again, the bars go.
TEST_F(DialogTest, ADialogItsLayoutGrowsPastTheScreenScrollsItsControls)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    fw::Dialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* page = new QWidget(&dlg);
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    layout->addWidget(buttons);
    dlg.resize(300, 200);
    QRect grown, shrunk;
    QPoint before;
    QScrollArea* area = nullptr;
    int reach = 0, reachAfter = -1;
    fw::ModalDialogHook hook([&](QDialog* d) {
        d->move(screen.left() + 40, screen.top() + 40);
        QCoreApplication::processEvents();
        before = d->geometry().topLeft();
        page->setMinimumSize(screen.width() + 100, 100);
        (void)QTest::qWaitFor([&] { return d->findChild<QScrollArea*>() && d->geometry().right() <= screen.right(); },
                              quoraltest::limiteMs(2000));
        grown = d->geometry();
        area = d->findChild<QScrollArea*>();
        if (area) {
            QCoreApplication::processEvents();
            reach = area->horizontalScrollBar()->maximum() + area->viewport()->width();
        }
        page->setMinimumSize(100, 100);
        (void)QTest::qWaitFor([&] { return area && area->horizontalScrollBar()->maximum() == 0; },
                              quoraltest::limiteMs(2000));
        shrunk = d->geometry();
        if (area)
            reachAfter = area->horizontalScrollBar()->maximum();
        d->done(fw::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    ASSERT_NE(area, nullptr) << "the page that grew past the screen does not scroll";
    EXPECT_TRUE(area->isAncestorOf(page));
    EXPECT_FALSE(area->isAncestorOf(buttons)) << "the dialog's buttons scroll away with the page";
    EXPECT_LE(grown.right(), screen.right());
    EXPECT_EQ(grown.topLeft(), before);
    EXPECT_GE(reach, screen.width() + 100) << "the bar does not reach the page's right edge";
    EXPECT_EQ(reachAfter, 0);
    EXPECT_EQ(shrunk.topLeft(), before);
}

// A dialog whose controls need more room than the screen holds opens within the screen, its
// frame included, whether it was given a size or takes its layout's: the controls scroll inside
// it, Tab brings each one into view, and the tool bar above them, the buttons below them and the
// button that closes the window beside them stay in view. A dialog whose controls fit keeps its
// layout as it is.
TEST_F(DialogTest, ADialogWhoseControlsNeedMoreThanTheScreenScrollsThem)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        int rows;
        int columns;
        bool sized; // given a size before it opens
        bool scrolls;
    };
    const Case cases[] = {
        {"wider and taller, given a size", 40, 12, true, true},
        {"wider and taller, its layout's size", 40, 12, false, true},
        {"taller only", 40, 1, true, true},
        {"fits", 3, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Dialog dlg;
        auto* layout = new QVBoxLayout(&dlg);
        auto* bar = new QToolBar(&dlg);
        bar->addAction(QStringLiteral("Primeiro"));
        layout->addWidget(bar);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("Endereço do imóvel"), &dlg), 1);
        auto* fechar = new QPushButton(QStringLiteral("Fechar"), &dlg);
        fw::Dialog::setControlId(fechar, fw::IDCANCEL);
        top->addWidget(fechar);
        layout->addLayout(top);
        auto* grid = new QGridLayout;
        std::vector<QLineEdit*> edits;
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.columns; ++k) {
                auto* e = new QLineEdit(&dlg);
                e->setMinimumWidth(90);
                grid->addWidget(e, r, k);
                edits.push_back(e);
            }
        layout->addLayout(grid);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        layout->addWidget(buttons);
        if (c.sized)
            dlg.resize(700, 500);
        QRect shown, client, barShown, buttonsShown, fecharShown;
        QStringList outOfView;
        QScrollArea* area = nullptr;
        fw::ModalDialogHook hook([&](QDialog* d) {
            QCoreApplication::processEvents();
            shown = d->frameGeometry();
            client = d->rect();
            barShown = QRect(bar->mapTo(d, QPoint(0, 0)), bar->size());
            buttonsShown = QRect(buttons->mapTo(d, QPoint(0, 0)), buttons->size());
            area = d->findChild<QScrollArea*>();
            // The keyboard alone reaches every field: the one Tab moves to shows whole.
            QApplication::setActiveWindow(d);
            edits.front()->setFocus(Qt::TabFocusReason);
            for (size_t i = 0; i < edits.size(); ++i) {
                QLineEdit* e = edits[i];
                QCoreApplication::processEvents();
                const QRect r(e->mapTo(d, QPoint(0, 0)), e->size());
                const QRect room = area ? QRect(area->viewport()->mapTo(d, QPoint(0, 0)), area->viewport()->size())
                                        : d->rect();
                if (!e->hasFocus() || !room.contains(r))
                    outOfView.push_back(QStringLiteral("field %1 at %2,%3 %4×%5 outside %6,%7 %8×%9%10")
                                            .arg(i)
                                            .arg(r.x())
                                            .arg(r.y())
                                            .arg(r.width())
                                            .arg(r.height())
                                            .arg(room.x())
                                            .arg(room.y())
                                            .arg(room.width())
                                            .arg(room.height())
                                            .arg(e->hasFocus() ? QString() : QStringLiteral(" (without the focus)")));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // Where the last field has taken the controls.
            fecharShown = QRect(fechar->mapTo(d, QPoint(0, 0)), fechar->size());
            d->done(fw::IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), fw::IDOK);
        EXPECT_EQ(area != nullptr, c.scrolls);
        EXPECT_LE(shown.width(), screen.width());
        EXPECT_LE(shown.height(), screen.height());
        EXPECT_TRUE(client.contains(barShown)) << "the tool bar is out of view";
        EXPECT_TRUE(client.contains(buttonsShown)) << "the buttons are out of view";
        EXPECT_TRUE(client.contains(fecharShown)) << "\"Fechar\" is out of view";
        if (area) {
            EXPECT_FALSE(area->isAncestorOf(bar));
            EXPECT_FALSE(area->isAncestorOf(buttons));
            EXPECT_FALSE(area->isAncestorOf(fechar));
        }
        EXPECT_TRUE(outOfView.isEmpty()) << outOfView.join(u'\n').toStdString();
    }
}

// What the user does with a dialog is the user's: dragged partly off the screen, or sized by hand
// past its edge, it keeps its place and size when its layout changes without growing (a text
// changed, a page shown again), however little of it the screen shows from where it stands.
TEST_F(DialogTest, ADialogTheUserMovedOrSizedKeepsItWhenItsLayoutChanges)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    fw::Dialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(QStringLiteral("Texto"), &dlg);
    layout->addWidget(label);
    layout->addWidget(new QWidget(&dlg));
    dlg.resize(400, 300);
    const auto settle = [] {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    };
    QRect moved, afterMove, sized, afterSize;
    fw::ModalDialogHook hook([&](QDialog* d) {
        settle();
        // The window system moves it as the user drags it: all but 120 pixels past the right edge.
        d->windowHandle()->setPosition(screen.right() - 120, screen.top() + 40);
        settle();
        moved = d->geometry();
        label->setText(QStringLiteral("Outro texto"));
        settle();
        afterMove = d->geometry();
        // Sized by hand: taller than the screen from where it stands.
        d->windowHandle()->resize(QSize(420, screen.height()));
        settle();
        sized = d->geometry();
        label->setText(QStringLiteral("Mais um texto"));
        settle();
        afterSize = d->geometry();
        d->done(fw::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(moved.left(), screen.right() - 120) << "moved as the window system said";
    EXPECT_EQ(afterMove, moved);
    EXPECT_EQ(sized.size(), QSize(420, screen.height()));
    EXPECT_EQ(afterSize, sized);
}

// A dialog that opens while work shows the wait cursor has the arrow; the wait cursor
// comes back when it closes.
TEST_F(DialogTest, DialogUnderWaitCursorShowsTheArrow)
{
    fw::WaitCursor wait;
    Qt::CursorShape inside = Qt::WaitCursor;
    fw::ModalDialogHook hook([&](QDialog* d) {
        inside = QApplication::overrideCursor()->shape();
        d->done(fw::IDOK);
    });
    fw::Dialog dlg;
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(inside, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

// A failed check shows its message, keeps the dialog open with the focus on the control,
// and stores nothing after the failing control.
TEST_F(DialogTest, ValidationFailuresKeepTheDialogOpen)
{
    struct Case {
        int control;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {CSampleDlg::IDC_NOME, "Copacabana 1", "Digite no máximo 10 caracteres."},
        {CSampleDlg::IDC_ANOS, "12a", "Digite um número inteiro."},
        {CSampleDlg::IDC_ANOS, "151", "Digite um número inteiro entre 0 e 150."},
        {CSampleDlg::IDC_ANOS, "99999999999", "Digite um número inteiro."},
        {CSampleDlg::IDC_AREA, "1.5", "Digite um número."},
        {CSampleDlg::IDC_AREA, "0,25", "Digite um número entre 0,5 e 1.000.000."},
        {CSampleDlg::IDC_AREA, "", "Digite um número."},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        CSampleDlg dlg;
        fw::MessageBoxResponder boxes;
        bool stillOpen = false;
        bool focused = false;
        fw::ModalDialogHook hook([&](QDialog*) {
            dlg.activateWindow();
            dlg.item<QCheckBox>(CSampleDlg::IDC_ATIVO)->setChecked(false);
            // A control without its own limit: the check itself must catch the length.
            dlg.item<QLineEdit>(c.control)->setMaxLength(32767);
            dlg.item<QLineEdit>(c.control)->setText(text);
            dlg.item<QPushButton>(fw::IDOK)->click();
            stillOpen = dlg.isVisible();
            focused = dlg.focusWidget() == dlg.item<QLineEdit>(c.control);
            dlg.EndDialog(fw::IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), fw::IDCANCEL) << c.text;
        EXPECT_TRUE(stillOpen) << c.text;
        EXPECT_TRUE(focused) << c.text;
        ASSERT_EQ(boxes.calls().size(), 1u) << c.text;
        EXPECT_EQ(boxes.calls()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONEXCLAMATION);
        EXPECT_EQ(dlg.m_bAtivo, 1) << c.text; // later controls untouched
    }
}

// The responder answers from its queue and records text, caption and flags; with an empty
// queue the default button answers.
TEST_F(DialogTest, MessageBoxResponder)
{
    fw::MessageBoxResponder boxes;
    boxes.answers({fw::IDNO, fw::IDCANCEL});
    EXPECT_EQ(fw::MessageBox(QStringLiteral("Apagar?"), QStringLiteral("Quoral"), fw::MB_YESNO | fw::MB_ICONQUESTION),
              fw::IDNO);
    EXPECT_EQ(fw::AfxMessageBox(QStringLiteral("Continuar?"), fw::MB_OKCANCEL), fw::IDCANCEL);
    EXPECT_EQ(fw::AfxMessageBox(QStringLiteral("x"), fw::MB_YESNOCANCEL | fw::MB_DEFBUTTON2), fw::IDNO);
    EXPECT_EQ(fw::AfxMessageBox(QStringLiteral("y"), fw::MB_OK | fw::MB_ICONHAND), fw::IDOK);

    const auto& calls = boxes.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, QStringLiteral("Apagar?"));
    EXPECT_EQ(calls[0].icon(), fw::MB_ICONQUESTION);
    EXPECT_EQ(calls[0].buttons(), fw::MB_YESNO);
    EXPECT_TRUE(calls[0].fromQueue);
    EXPECT_EQ(calls[1].caption, QStringLiteral("Quoral"));
    EXPECT_FALSE(calls[2].fromQueue);
    EXPECT_EQ(calls[3].icon(), fw::MB_ICONERROR);

    // Nested responders: the inner one answers while it lives.
    {
        fw::MessageBoxResponder inner;
        inner.answer(fw::IDRETRY);
        EXPECT_EQ(fw::AfxMessageBox(QStringLiteral("z"), fw::MB_RETRYCANCEL), fw::IDRETRY);
    }
    EXPECT_EQ(boxes.calls().size(), 4u);
}

// Without a responder a real box shows Portuguese buttons, maps the clicked one back, and
// Escape answers No on a Yes/No box.
TEST_F(DialogTest, RealMessageBoxButtons)
{
    auto clickLater = [](const QString& label) {
        QTimer::singleShot(0, [label] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QStringList texts;
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            texts.sort();
            EXPECT_EQ(texts, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("Não"), QStringLiteral("Sim")}));
            if (label.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == label)
                    b->click();
        });
    };
    clickLater(QStringLiteral("Não"));
    EXPECT_EQ(fw::AfxMessageBox(QStringLiteral("Salvar?"), fw::MB_YESNOCANCEL), fw::IDNO);
    clickLater(QString());
    EXPECT_EQ(fw::AfxMessageBox(QStringLiteral("Salvar?"), fw::MB_YESNOCANCEL), fw::IDCANCEL);
}

// A file's name that looks like markup is shown as it is, and the message keeps its lines.
TEST_F(DialogTest, RealMessageBoxShowsMarkupAsItsText)
{
    const QString texto = QStringLiteral("Arquivo \"<b>a</b> &lt; 1.xlsx\"\n\nMotivo: vazio");
    QString mostrado;
    int altura = 0, linha = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (auto* rotulo = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            mostrado = rotulo->text();
            altura = rotulo->sizeHint().height();
            linha = rotulo->fontMetrics().lineSpacing();
        }
        box->buttons().front()->click();
    });
    fw::AfxMessageBox(texto);
    EXPECT_EQ(mostrado, texto);
    EXPECT_GE(altura, 3 * linha) << "the message's lines were joined, as markup joins them";
}

// A short message under a long caption: the box is as wide as the caption needs in the title
// bar, so the window manager never cuts the caption in its middle.
TEST_F(DialogTest, RealMessageBoxIsWideEnoughForItsCaption)
{
    const QString caption = QStringLiteral("Quoral v4 - Banco de Dados Imobiliário");
    int width = 0;
    QTimer::singleShot(0, [&width] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->buttons().front()->click();
    });
    fw::MessageBox(QStringLiteral("OK?"), caption, fw::MB_OK);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    EXPECT_GE(fw::messageBoxTitleWidth(caption), QFontMetrics(bold).horizontalAdvance(caption) + 100);
    EXPECT_GE(width, fw::messageBoxTitleWidth(caption));
}

// A numbered button of a dialog nested in another (a property page in its sheet) sends its command
// to the nested dialog, never to the outer one, whichever connects its buttons first.
TEST_F(DialogTest, NestedDialogButtonsBelongToTheirOwnDialog)
{
    struct Page : fw::Dialog {
        using fw::Dialog::Dialog;
        void connect() { connectButtons(); }
    };
    for (bool pageFirst : {true, false}) {
        fw::Dialog outer(100);
        auto* page = new Page(101, &outer);
        page->setWindowFlags(Qt::Widget);
        auto* button = new QPushButton(QStringLiteral("Limpar"), page);
        fw::Dialog::setControlId(button, 1010);
        int outerRuns = 0, pageRuns = 0;
        outer.onCommand(1010, [&] { ++outerRuns; });
        page->onCommand(1010, [&] { ++pageRuns; });
        if (pageFirst)
            page->connect();
        outer.Create();
        if (!pageFirst)
            page->connect();
        button->click();
        EXPECT_EQ(pageRuns, 1) << pageFirst;
        EXPECT_EQ(outerRuns, 0) << pageFirst;
    }
}
