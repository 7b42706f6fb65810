// A copy of the shipped database with the grid fixture rows, the application object, a
// recorder of message boxes, and helpers to read the grids as the user sees them.
#pragma once

#include "support/AppFixture.h"
#include "support/Screenshot.h"

#include "framework/MessageBox.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "widgets/VirtualGrid.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace gridtest {

// Types text into a widget key by key, as the user does (QTest's own typing takes ASCII only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Whether the widget has its window's focus (the offscreen windows are never active, so
// hasFocus() would say no).
inline bool isFocus(const QWidget* widget)
{
    return widget && widget->window()->focusWidget() == widget;
}

// A dialog's control by its id, typing into an edit as the user does (the masked edits take
// only their digits), and its "Salvar".
template <class W>
W* control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(QString::number(id));
}

inline void type(QWidget* dialog, int id, const QString& text)
{
    auto* edit = control<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    typeText(edit, text);
}

inline void clickSave(QDialog* dialog)
{
    QTest::mouseClick(control<QPushButton>(dialog, 1010), Qt::LeftButton);
}

class GridsTest : public quoraltest::AppTest {
protected:
    void SetUp() override
    {
        quoraltest::AppTest::SetUp();
        m_path = dir.filePath(QStringLiteral("QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;"));
        QFile f(QStringLiteral(QUORAL_FIXTURES_DIR "/grids/editors.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        conn.executeScript(QString::fromUtf8(f.readAll()));
        boxes = std::make_unique<fw::MessageBoxResponder>();
    }
    void TearDown() override
    {
        boxes.reset();
        conn.Close();
        quoraltest::AppTest::TearDown();
    }

    QVariant scalar(const QString& sqlText, const QVariantList& params = {}) { return conn.scalar(sqlText, params); }

    // The texts a grid shows in one data row (grid row, 1 for the first record).
    static QStringList rowTexts(const kit::VirtualGrid& grid, int row)
    {
        QStringList out;
        const QAbstractItemModel* m = grid.model();
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->index(row - 1, c).data().toString();
        return out;
    }
    static QString cell(const kit::VirtualGrid& grid, int row, int column)
    {
        return grid.model()->index(row - 1, column).data().toString();
    }
    static QStringList captions(const kit::VirtualGrid& grid)
    {
        QStringList out;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            out << grid.model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    static int alignment(const kit::VirtualGrid& grid, int row, int column)
    {
        return grid.model()->index(row - 1, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
    }
    // The last box shown, or an empty call.
    fw::MessageBoxCall lastBox() const
    {
        return boxes->calls().empty() ? fw::MessageBoxCall() : boxes->calls().back();
    }
    // Lets queued work (the grid's read-error box) run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString m_path;
    sql::Connection conn;
    std::unique_ptr<fw::MessageBoxResponder> boxes;
};

} // namespace gridtest
