// The whole program on a database the user may only read: it starts without a word, lists the
// houses at a click, opens a record's form, and a save there says once that the file can only
// be read.
#include "ProgramFixture.h"

#include "ChildFrame.h"
#include "DatabaseIds.h"
#include "QuoralDoc.h"
#include "ReportView.h"

#include "forms/RecordForm.h"
#include "platform/database/Connection.h"
#include "support/DiskFaults.h"
#include "support/ReadOnlyFolder.h"
#include "widgets/PropertySheet.h"
#include "widgets/ReportControl.h"
#include "widgets/TaskPanel.h"

#include <QLineEdit>

#include <optional>

namespace {

class ReadOnlyProgram : public programtest::ProgramFixture, public ::testing::WithParamInterface<bool> {
protected:
    void beforeStart() override
    {
        m_db = placeUserDatabase();
        addHouse(m_db);
        m_ro.emplace((GetParam() ? QFileInfo(m_db).path() : m_db).toStdString());
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        m_ro.reset();
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& c : boxes.calls())
            out << c.text;
        return out;
    }

    QString m_db;
    std::optional<ReadOnlyPath> m_ro;
};

TEST_P(ReadOnlyProgram, StartsListsOpensTheFormAndRefusesASaveOnce)
{
    EXPECT_EQ(texts(), QStringList{}) << "the start said something";
    // The houses listed at a click, and the record's form: it shows the record; a save of an edit says once that the file can
    // only be read; closed letting the edit go.
    bool visto = false;
    onDialog = [&](QDialog* dialog) {
        auto* form = qobject_cast<forms::CRecordForm*>(dialog);
        if (!form)
            return;
        visto = true;
        form->sheet()->SetActivePage(1);
        auto* informante = qobject_cast<QLineEdit*>(form->paginaEvento().control(4535));
        ASSERT_NE(informante, nullptr);
        EXPECT_EQ(informante->text(), QStringLiteral("Informante"));
        informante->setFocus();
        informante->selectAll();
        QTest::keyClicks(informante, QStringLiteral("Outro"));
        EXPECT_EQ(texts(), QStringList{}) << "listing the houses said something";
        boxes.clear();
        EXPECT_FALSE(form->OnSalvarRegistro());
        // A folder that may not be written keeps the journal out, whatever the file allows: it is named.
        const QString motivo =
            GetParam() ? pastaSemGravacao(m_db)
                       : QStringLiteral("o arquivo do banco de dados \"%1\" só pode ser lido, não alterado").arg(m_db);
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Não foi possível gravar o registro: %1. Nada foi gravado.").arg(motivo)});
        boxes.answer(fw::IDNO);
        form->OnFechar();
    };
    editFirstHouse();
    EXPECT_TRUE(visto);
}

INSTANTIATE_TEST_SUITE_P(FileOrFolder, ReadOnlyProgram, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReadOnlyFolder" : "ReadOnlyFile"; });

} // namespace
