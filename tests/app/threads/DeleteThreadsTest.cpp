// Deleting records when the system refuses thread starts (a machine at its thread limit): each
// start of the command refused in turn, alone and with every later one, still deletes the selected
// record with its linked rows, says so once and leaves no window waiting.

#include "DatabaseFixture.h"
#include "DatabaseIds.h"

#include "framework/ProgressDialog.h"
#include "platform/database/Connection.h"
#include "support/ProgressProperty.h"
#include "support/RefusedThreads.h"

#include <QApplication>

using namespace dbtest;

namespace {

class DeleteThreads : public DatabaseTest {
protected:
    bool apagado(const Ids& ids)
    {
        return !contar(QStringLiteral("TabAux_Endereco"), ids.endereco) && !contar(QStringLiteral("TabAux_Evento"), ids.evento)
               && !contar(QStringLiteral("TabAux_Condominio"), ids.condominio)
               && !contar(QStringLiteral("TabAux_Vistoria"), ids.vistoria)
               && !contar(QStringLiteral("TabAux_Laudo_Avaliacao"), ids.laudo)
               && !contar(QStringLiteral("TAB_Apartamentos"), ids.id);
    }
    void selecionarRegistro(CQuoralDoc* doc, int id)
    {
        CRecordsReportControl& l = lista(doc);
        for (int r = 0; r < l.GetRows()->GetCount(); ++r) {
            kit::ReportRow* row = l.GetRows()->GetAt(r);
            row->SetSelected(l.IdCampo(row->GetRecord()->GetIndex(), QStringLiteral("Id")) == id);
        }
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    }
};

} // namespace

TEST_F(DeleteThreads, TheSelectedRecordGoesWhateverStartIsRefused)
{
    const Ids fica = inserir(1);
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    Ids alvo;
    const int starts = forEachRefusal(
        [&] {
            alvo = inserir(1);
            selecionar(doc, 1);
            selecionarRegistro(doc, alvo.id);
            boxes.clear();
            boxes.answer(fw::IDYES);
        },
        [&](const std::string& what) {
            main->SendCommand(dbid::ID_EXCLUIR_DADOS);
            settle();
            EXPECT_TRUE(apagado(alvo)) << what;
            EXPECT_FALSE(apagado(fica)) << what;
            QStringList textos;
            for (const auto& c : boxes.calls())
                textos << c.text;
            EXPECT_EQ(textos, (QStringList{QStringLiteral("Deseja excluir os dados selecionados?"),
                                           QStringLiteral("Registro(s) excluído(s) com sucesso!")}))
                << what;
            // No window waits for the work, and commands run again.
            EXPECT_FALSE(app->isBusy()) << what;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<fw::ProgressDialog*>(w)) {
                    EXPECT_FALSE(w->isVisible()) << what;
                }
            }
            ASSERT_EQ(lista(doc).GetRows()->GetCount(), 1) << what;
        });
    EXPECT_GE(starts, 1) << "the deletion runs on a worker";
}

// "Cancelar" of a deletion of many records, on a worker and with every start refused: the window
// was painted and moved, the deletion stopped before its last batch, and every record and linked
// row is still there, as the message says.
TEST_F(DeleteThreads, CancelledDeletionKeepsEveryRecord)
{
    {
        sql::Transaction tx(conn);
        for (int i = 0; i < 1100; ++i)
            inserir(1);
        tx.commit();
    }
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    const QString contagem = QStringLiteral("SELECT (SELECT COUNT(*) FROM TAB_Apartamentos) || '/' || "
                                            "(SELECT COUNT(*) FROM TabAux_Endereco) || '/' || (SELECT COUNT(*) FROM TabAux_Vistoria)");
    const QString antes = conn.scalar(contagem).toString();
    for (const bool recusar : {false, true}) {
        SCOPED_TRACE(recusar ? "every start refused" : "on a worker");
        selecionar(doc, 1);
        CRecordsReportControl& l = lista(doc);
        ASSERT_EQ(l.GetRows()->GetCount(), 1100);
        for (int r = 0; r < l.GetRows()->GetCount(); ++r)
            l.GetRows()->GetAt(r)->SetSelected(true);
        doc->GetChildFrame()->SetActiveView(doc->GetReportView());
        boxes.clear();
        boxes.answer(fw::IDYES);
        std::unique_ptr<RefusedThreads> recusa;
        if (recusar)
            recusa = std::make_unique<RefusedThreads>(0);
        const quoraltest::Cancelamento c = quoraltest::cancelarNoMeio([&] {
            main->SendCommand(dbid::ID_EXCLUIR_DADOS);
            settle();
        });
        recusa.reset();
        EXPECT_TRUE(c.ok()) << c.porque();
        EXPECT_LT(c.ultimo, 1100) << "stopped before the last batch";
        EXPECT_EQ(conn.scalar(contagem).toString(), antes);
        QStringList textos;
        for (const auto& call : boxes.calls())
            textos << call.text;
        EXPECT_EQ(textos, (QStringList{QStringLiteral("Deseja excluir os dados selecionados?"),
                                       QStringLiteral("A exclusão foi interrompida; nenhum registro foi excluído.")}));
        EXPECT_FALSE(app->isBusy());
    }
}
