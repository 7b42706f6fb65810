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
        sql::Connection conn;
        conn.Open(QStringLiteral("Dbq=") + m_db);
        qint64 links[5];
        for (int t = 0; t < 5; ++t) {
            const char* tables[] = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                    "TabAux_Laudo_Avaliacao"};
            conn.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(tables[t])));
            links[t] = conn.lastInsertId();
        }
        conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Nome_Informante = 'Informante' WHERE Id = ?"), {links[1]});
        conn.execute(QStringLiteral("INSERT INTO TAB_Casas (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {links[0], links[1], links[2], links[3], links[4]});
        conn.Close();
        m_ro.emplace((GetParam() ? QFileInfo(m_db).path() : m_db).toStdString());
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        m_ro.reset();
    }
    CQuoralDoc* database() const
    {
        for (fw::Document* d : app->documents())
            if (auto* doc = qobject_cast<CQuoralDoc*>(d))
                return doc;
        return nullptr;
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
    CQuoralDoc* doc = database();
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = doc->GetChildFrame();
    ASSERT_NE(frame, nullptr);

    // "Casas" in the task panel.
    kit::TaskPanel* panel = frame->m_wndTaskPanel;
    kit::TaskPanelGroupItem* casas = panel->FindItem(140);
    ASSERT_NE(casas, nullptr);
    panel->ensureVisible(casas);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->itemRect(casas).center());
    settle();
    ASSERT_EQ(frame->m_nTpImovel, 2);
    EXPECT_EQ(texts(), QStringList{});
    CRecordsReportControl& lista = doc->GetReportView()->GetRecordsCtrl();
    ASSERT_EQ(lista.GetRows()->GetCount(), 1);
    lista.GetRows()->GetAt(0)->SetSelected(true);
    frame->SetActiveView(doc->GetReportView());

    // The record's form: it shows the record; a save of an edit says once that the file can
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
        boxes.clear();
        EXPECT_FALSE(form->OnSalvarRegistro());
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Não foi possível gravar o registro: o arquivo do banco de dados "
                                                      "\"%1\" só pode ser lido, não alterado. Nada foi gravado.")
                                           .arg(m_db)});
        boxes.answer(fw::IDNO);
        form->OnFechar();
    };
    click(dbid::ID_EDITAR);
    EXPECT_TRUE(visto);
}

INSTANTIATE_TEST_SUITE_P(FileOrFolder, ReadOnlyProgram, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReadOnlyFolder" : "ReadOnlyFile"; });

} // namespace
