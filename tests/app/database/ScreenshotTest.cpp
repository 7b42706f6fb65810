// Pictures of the database window as a user sees it, written when QUORAL_SCREENSHOTS names a
// folder: the whole window with a type listed and a record shown, then the filter pane.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "support/Screenshot.h"
#include "widgets/Caption.h"
#include "widgets/DockingPane.h"
#include "widgets/PropertyGrid.h"

#include <QMdiSubWindow>
#include <QTest>

using namespace dbtest;

using ShellScreenshot = DatabaseTest;

TEST_F(ShellScreenshot, DatabaseWindowAndFilterPane)
{
    for (int i = 0; i < 12; ++i) {
        Imovel m;
        m.numero = QString::number(100 + i * 7);
        m.preco = 180000 + i * 23500;
        m.area = 55 + i * 6.5;
        m.cobertura = i % 4 == 0;
        m.bairro = 2 + i % 3;
        m.dataEvento = QDateTime(QDate(2020 + i % 4, 1 + i % 12, 3 + i), QTime(0, 0));
        inserir(1, m);
    }
    // The whole main window, ribbon and status bar included, at a common laptop's size.
    ASSERT_EQ(static_cast<CMainFrame*>(main)->OnCreate(), 0);
    main->resize(1366, 768);
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = doc->GetChildFrame();
    frame->subWindow()->showMaximized();
    settle();
    selecionar(doc, 1);
    frame->SendCommand(dbid::ID_EXIBIR_DADOS);
    lista(doc).GetRows()->GetAt(2)->SetSelected(true);
    doc->GetReportView()->ExibirDadosRegistro(2);
    settle();
    ASSERT_GT(lista(doc).GetRows()->GetCount(), 0);
    quoraltest::screenshot(main, QStringLiteral("shell_database_window"));
    // Every look: the caption above the tree readable on its own face.
    for (int look = 6382; look <= 6390; ++look) {
        main->SendCommand(look);
        settle();
        quoraltest::screenshot(frame->m_wndCaption, QStringLiteral("shell_database_caption_%1").arg(look));
        // Its words (right of its icon, which stands left of the middle) stand out from its face:
        // many pixels far lighter or darker than the face.
        const QImage bar = frame->m_wndCaption->grab().toImage();
        const auto light = [](QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); };
        const double face = light(bar.pixel(2, bar.height() / 2));
        int ink = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = bar.width() / 2; x < bar.width() / 2 + 40; ++x)
                ink += std::abs(light(bar.pixel(x, y)) - face) > 85 ? 1 : 0;
        EXPECT_GT(ink, 40) << "look " << look;
    }
    main->SendCommand(6390);

    frame->m_paneManager->ShowPane(dbid::ID_PANE_FILTRO, false);
    frame->m_pItemUF->SetCurrentIndex(26);
    frame->m_pItemBairro->SetValue(QStringLiteral("Centro;Vila Nova"));
    frame->SendCommand(dbid::ID_ADICIONAR_FILTRO);
    settle();
    quoraltest::screenshot(main, QStringLiteral("shell_database_filter"));
    quoraltest::screenshot(frame->m_wndFiltro->parentWidget(), QStringLiteral("shell_database_filter_pane"));

    frame->m_paneManager->setAnimationDuration(0);
    frame->m_paneManager->ShowPane(dbid::ID_PANE_SQL, false);
    QTest::qWait(50);
    quoraltest::screenshot(main, QStringLiteral("shell_database_sql"));
}
