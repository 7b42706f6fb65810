// A copy of the shipped database, the report row in memory (a new row's defaults, as the record
// form makes it) and the form opened on it without its modal loop.
#pragma once

#include "reports/form/FrmUP.h"
#include "support/AppFixture.h"
#include "support/Screenshot.h"

#include "db/TableAccessors.h"
#include "framework/MessageBox.h"
#include "grids/DataComboBox.h"
#include "platform/database/Connection.h"
#include "widgets/PropertySheet.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace laudotest {

inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class FrmUPTest : public quoraltest::AppTest {
protected:
    void SetUp() override
    {
        quoraltest::AppTest::SetUp();
        m_path = dir.filePath(QStringLiteral("QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_connection = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;");
        conn.Open(m_connection);
        boxes = std::make_unique<fw::MessageBoxResponder>();
        ASSERT_EQ(laudo.OpenAll(m_connection), sql::S_OK);
        laudo.SetNewRecordDefaults();
        g_TipoImovelAtual = 1;
    }
    void TearDown() override
    {
        form.reset();
        // A refusal told after the focus settled still finds the recorder of message boxes.
        QCoreApplication::processEvents();
        boxes.reset();
        laudo.Close();
        conn.Close();
        quoraltest::AppTest::TearDown();
    }

    void open(const QString& connection = QString())
    {
        form = std::make_unique<CFrmUP>();
        form->m_strConnection = connection.isEmpty() ? m_connection : connection;
        form->m_pLaudo = &laudo;
        form->m_strEndereco = QStringLiteral("Rua das Flores, 10 - Centro - Niterói - RJ");
        form->Create(); // connects button 1, initialises, shows
    }
    // Shows a page as the user does: a click on its tab, which the window shows whole.
    forms::CTablePage* tab(int index)
    {
        QCoreApplication::processEvents(); // the window as painted, laid out
        QTabBar* bar = form->sheet()->GetTabBar();
        EXPECT_TRUE(bar->isVisible() && bar->height() > 0) << "no tab strip";
        const QRect r = bar->tabRect(index);
        EXPECT_TRUE(r.isValid() && bar->rect().contains(r)) << "tab " << index + 1 << " is not shown whole";
        EXPECT_TRUE(form->rect().contains(QRect(bar->mapTo(form.get(), r.topLeft()), r.size())))
            << "tab " << index + 1 << " lies outside the window";
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
        EXPECT_EQ(form->sheet()->GetActiveIndex(), index);
        return form->page(index);
    }
    template <class W>
    W* ctl(int page, int id)
    {
        return qobject_cast<W*>(form->page(page)->control(id));
    }
    QVariant col(int ordinal) const { return laudo.GetColumnValue(std::size_t(ordinal)); }
    void set(int ordinal, const QVariant& v) { laudo.SetColumnValue(std::size_t(ordinal), v); }

    QString m_path, m_connection;
    sql::Connection conn;
    CTabAux_Laudo_AvaliacaoAccessor laudo;
    std::unique_ptr<fw::MessageBoxResponder> boxes;
    std::unique_ptr<CFrmUP> form;
};

} // namespace laudotest
