// Two copies of the program on one model file. Another copy, a process of its own, saved the model
// after this copy opened it: this copy's save asks before it writes over it. Two saves take turns,
// on a share that is slow to answer too, and a share whose locks fail leaves the check that the file
// is the one checked; no turn is held while a question stands. A model file marked read-only is
// refused, and a saved model keeps its group and mode.
#include "ModelDocFixture.h"

#include "framework/Ids.h"
#include "framework/StringTable.h"
#include "platform/files/Replace.h"
#include "support/AnotherGroup.h"
#include "support/OtherCopy.h"
#include "support/ProgressProperty.h"
#include "support/Screenshot.h"
#include "support/ShareFaults.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

using namespace modeltest;

namespace {

class ModelOtherCopy : public ModelDocTest {
protected:
    std::wstring descricao(const QString& path)
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        EXPECT_TRUE(d.LerModelo(path.toStdString()));
        return m.Identificacao.Descricao;
    }
};

TEST_F(ModelOtherCopy, ASaveOverAModelAnotherCopySavedAsksFirst)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(OtherCopy::run({"model", path.toStdString(), "salvo pela outra cópia"}).output, "ok\n");

    doc->ModeloAlterado();
    boxes.answer(fw::IDNO);
    comando(doc, fw::ID_FILE_SAVE);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(descricao(path), L"salvo pela outra cópia");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(
        QStringLiteral("Outro usuário ou programa alterou o arquivo \"%1\" depois que ele foi lido ou salvo aqui.")
            .arg(QDir::toNativeSeparators(path))))
        << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNO);

    // The saves a command makes on its own (after a calculation) ask too.
    boxes.clear();
    boxes.answer(fw::IDNO);
    EXPECT_FALSE(doc->SalvarDocumento());
    EXPECT_EQ(boxes.calls().size(), 1u);

    boxes.clear();
    boxes.answer(fw::IDYES);
    comando(doc, fw::ID_FILE_SAVE);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(descricao(path), L"Doze vendas");

    // What this copy wrote itself is no change of another's.
    boxes.clear();
    doc->ModeloAlterado();
    EXPECT_TRUE(doc->SalvarDocumento());
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
}

// Two copies save one model at once: the other copy read it, and asks to save while this copy is
// inside its own save (its check passed, its file not yet in place). The other copy's check waits
// for this save to end, then finds the file changed and asks; before, both checks passed and the
// later writing took the earlier save away unseen.
TEST_F(ModelOtherCopy, TwoSavesAtOnceNeverBothPassTheCheck)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    OtherCopy other({"model", path.toStdString(), "da outra cópia", "hold"});
    ASSERT_EQ(other.readLine(), "holding Doze vendas");
    {
        const files::SaveTurn mine(QFile::encodeName(path).toStdString());
        ASSERT_TRUE(mine.held());
        other.send("go");
        escrever(QStringLiteral("vendas.vtq"), Forma(), [](CModelo& m, CDadosModelo&) { m.Identificacao.Descricao = L"desta cópia"; });
    }
    const std::string answer = other.rest();
    EXPECT_EQ(other.wait(), 1) << answer;
    EXPECT_EQ(answer.rfind("refused: Outro usuário ou programa alterou o arquivo", 0), 0u) << answer;
    EXPECT_EQ(descricao(path), L"desta cópia");
}

// Another copy holds its save's turn (a save on a slow disk or share): this save waits for it, the
// window answering, for as long as it takes, and goes through once the other is done; or the user
// gives the wait up with "Cancelar" and is told, truly, that another copy is saving the file, and
// nothing is written. Before, a wait of a fifth of a second refused the save.
TEST_F(ModelOtherCopy, ASaveWaitsForAnotherCopysSaveOrIsGivenUpSayingSo)
{
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "Cancelar" : "the other copy done");
        boxes.clear();
        const QString path = escrever(QStringLiteral("vendas.vtq"));
        CVantroDoc* doc = abrir(path);
        ASSERT_NE(doc, nullptr);
        doc->m_Modelo.Identificacao.Descricao = L"desta cópia";
        doc->ModeloAlterado();
        auto other = std::make_unique<OtherCopy>(std::vector<std::string>{"turn", QFile::encodeName(path).toStdString()});
        ASSERT_EQ(other->readLine(), "holding");
        bool waited = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<fw::ProgressDialog*>(w); p && p->isRunning() && p->isVisible() && !waited
                    && p->label()->text().contains(QStringLiteral("está salvando"))) {
                    waited = true;
                    if (giveUp) {
                        quoraltest::screenshot(p, QStringLiteral("salvar-aguardando-outra-copia"));
                        p->requestStop();
                    } else {
                        other->send("go");
                        EXPECT_EQ(other->rest(), "ok\n");
                    }
                }
        });
        vigia.start(10);
        comando(doc, fw::ID_FILE_SAVE);
        vigia.stop();
        other.reset();
        EXPECT_TRUE(waited);
        if (!giveUp) {
            EXPECT_FALSE(doc->IsModified());
            EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
            EXPECT_EQ(descricao(path), L"desta cópia");
        } else {
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(descricao(path), L"Doze vendas");
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text,
                      QStringLiteral("Outro usuário ou programa está salvando o arquivo \"%1\" neste momento.\n\n"
                                     "Nada foi gravado: salve de novo em instantes.")
                          .arg(QDir::toNativeSeparators(path)));
        }
        doc->OnCloseDocument();
    }
}

// A share whose every look, opening, flush and lock takes 0.3 s. A copy that opened the model there
// is still checked: this copy saves meanwhile, and the other copy's save asks (its default refuses).
// A save there goes through. Before, the look at the opening gave up after a quarter of a second and
// the other copy's later save wrote over this one's unseen, and the look at saving gave up too and
// refused every save, saying another copy was saving.
TEST_F(ModelOtherCopy, AModelOnASlowShareIsCheckedAndSaved)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    ShareFaults slow;
    slow.files = {"vendas.vtq"};
    slow.delayMs = 300;
    OtherCopy second({"model", path.toStdString(), "da segunda", "hold"}, slow.environment());
    ASSERT_EQ(second.readLine(), "holding Doze vendas");
    doc->m_Modelo.Identificacao.Descricao = L"desta cópia";
    doc->ModeloAlterado();
    EXPECT_TRUE(doc->SalvarDocumento());
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    second.send("go");
    const std::string answer = second.rest();
    EXPECT_EQ(second.wait(), 1) << answer;
    EXPECT_EQ(answer.rfind("refused: Outro usuário ou programa alterou o arquivo", 0), 0u) << answer;
    EXPECT_EQ(descricao(path), L"desta cópia");

    EXPECT_EQ(OtherCopy::run({"model", path.toStdString(), "lenta"}, slow.environment()).output, "ok\n");
    EXPECT_EQ(descricao(path), L"lenta");
}

// A share whose client refuses every lock, as NFS refuses one on a file open only to read (EBADF)
// or a server without a lock service does (ENOLCK): the other copy saves without a turn. It checked
// the model and wrote its new file, and stopped there; this copy's save goes through meanwhile, and
// leaves the other's new file alone, whether the other runs on this computer or on another. The
// other's save then finds that the model is no longer the one it checked and refuses, saying so.
// Before, the second save removed the first's new file as a leftover, and the first failed saying
// the folder did not exist.
TEST_F(ModelOtherCopy, AShareWithoutLocksLeavesTheCheckBeforeTheReplace)
{
    for (const char* error : {"EBADF", "ENOLCK"})
        for (const bool elsewhere : {false, true}) {
            SCOPED_TRACE(std::string(error) + (elsewhere ? ", on another computer" : ", on this computer"));
            const QString path = escrever(QStringLiteral("vendas.vtq"));
            ShareFaults share;
            share.files = {"vendas.vtq"};
            share.lockError = error;
            share.stopAtFsync = true;
            share.anotherComputer = elsewhere;
            OtherCopy first({"model", path.toStdString(), "da primeira", "hold"}, share.environment());
            ASSERT_EQ(first.readLine(), "holding Doze vendas");
            first.send("go");
            ASSERT_TRUE(first.waitStopped()) << first.rest();
            EXPECT_EQ(OtherCopy::run({"model", path.toStdString(), "da segunda"}).output, "ok\n");
            first.resume();
            const std::string answer = first.rest();
            EXPECT_EQ(first.wait(), 1) << answer;
            EXPECT_EQ(answer, "refused: O arquivo \"" + path.toStdString()
                                  + "\" não pôde ser gravado: outro usuário ou programa alterou o arquivo durante esta "
                                    "gravação.\n");
            EXPECT_EQ(descricao(path), L"da segunda");
            EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".vendas.vtq*")}, QDir::Files | QDir::Hidden),
                      QStringList());
        }
}

// The question about a model another copy changed stands, and a third copy saves meanwhile: it is
// not held up, for no turn is held while a question stands. Answered "Sim", the save looks at the
// file again, finds the third copy's save, and asks again.
TEST_F(ModelOtherCopy, NoTurnIsHeldWhileTheQuestionStands)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(OtherCopy::run({"model", path.toStdString(), "da outra cópia"}).output, "ok\n");
    doc->m_Modelo.Identificacao.Descricao = L"desta cópia";
    doc->ModeloAlterado();
    std::string meanwhile;
    boxes.answers({fw::IDYES, fw::IDYES});
    boxes.whileShown([&] {
        if (meanwhile.empty())
            meanwhile = OtherCopy::run({"model", path.toStdString(), "da terceira"}).output;
    });
    comando(doc, fw::ID_FILE_SAVE);
    EXPECT_EQ(meanwhile, "ok\n");
    ASSERT_EQ(boxes.calls().size(), 2u);
    for (const auto& call : boxes.calls())
        EXPECT_TRUE(call.text.startsWith(QStringLiteral("Outro usuário ou programa alterou o arquivo"))) << call.text.toStdString();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(descricao(path), L"desta cópia");
}

// The real engine, whose new workbook waits until the test lets it go: a save's job is then under
// way, at work that no stop interrupts.
class MotorQueSegura : public ISpreadsheetEngine {
public:
    explicit MotorQueSegura(ISpreadsheetEngine* real) : m_real(real) {}
    void AddRef() noexcept override {}
    void Release() noexcept override {}
    const char* LastError() const noexcept override { return m_real->LastError(); }
    SpreadsheetStatus TryOpen(const char* r, const char* w, ISpreadsheetWorkbook** wb) noexcept override
    {
        return m_real->TryOpen(r, w, wb);
    }
    SpreadsheetStatus TryCreate(const char* path, ISpreadsheetWorkbook** wb) noexcept override
    {
        return m_real->TryCreate(path, wb);
    }
    SpreadsheetStatus TryCreateInMemory(ISpreadsheetWorkbook** wb) noexcept override
    {
        std::unique_lock lock(m_m);
        m_segurando = true;
        m_cv.wait(lock, [this] { return m_solto; });
        return m_real->TryCreateInMemory(wb);
    }
    SpreadsheetStatus TryOpenFromBytes(const void* data, std::size_t size, ISpreadsheetWorkbook** wb) noexcept override
    {
        return m_real->TryOpenFromBytes(data, size, wb);
    }
    bool segurando()
    {
        const std::lock_guard lock(m_m);
        return m_segurando;
    }
    void soltar()
    {
        const std::lock_guard lock(m_m);
        m_solto = true;
        m_cv.notify_all();
    }

private:
    ISpreadsheetEngine* m_real;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_segurando = false;
    bool m_solto = false;
};

// "Cancelar" of "Salvar modelo" (or the session's end, which stops every job) comes while the save
// builds the workbook, where nothing stops it: the file this copy then writes is its own, not a
// change of another's. Either the save went in (the model saved, the file the new one) or it gave
// up (the model still to save, the file the old one); the next save asks nothing. Before, a save
// that went in after the stop left the model as unsaved, and its next save took the file just
// written for another user's change.
TEST_F(ModelOtherCopy, ASaveStoppedTooLateIsThisCopysOwn)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    MotorQueSegura motor(g_pXlsEngine.get());
    doc->m_Dados.SetEngine(&motor);
    doc->m_Modelo.Identificacao.Descricao = L"desta cópia";
    doc->ModeloAlterado();
    bool cancelado = false;
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (cancelado || !motor.segurando())
            return;
        if (QPushButton* b = quoraltest::progresso::botaoDeParar(QStringLiteral("Cancelar"))) {
            b->click();
            cancelado = true;
            motor.soltar();
        }
    });
    vigia.start();
    comando(doc, fw::ID_FILE_SAVE);
    vigia.stop();
    motor.soltar();
    doc->m_Dados.SetEngine(g_pXlsEngine.get());
    ASSERT_TRUE(cancelado) << "no \"Cancelar\" while the save was held";
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    if (doc->IsModified()) {
        EXPECT_EQ(descricao(path), L"Doze vendas") << "the file was written, the model still says it is to save";
    } else {
        EXPECT_EQ(descricao(path), L"desta cópia");
    }

    doc->m_Modelo.Identificacao.Descricao = L"salvo de novo";
    doc->ModeloAlterado();
    comando(doc, fw::ID_FILE_SAVE);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(descricao(path), L"salvo de novo");
}

TEST_F(ModelOtherCopy, AModelMarkedReadOnlyIsRefusedAndASavedOneKeepsItsGroupAndMode)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    const std::string file = QFile::encodeName(path).toStdString();
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);

    // By its mode, also for the superuser, whom the system would let write it.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    doc->ModeloAlterado();
    EXPECT_FALSE(doc->SalvarDocumento());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6304));
    EXPECT_EQ(descricao(path), L"Doze vendas");

    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    gid_t group = 0;
    if (!giveAnotherGroup(file, group))
        GTEST_SKIP() << "no second group to give the file";
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    doc->m_Modelo.Identificacao.Descricao = L"do grupo";
    EXPECT_TRUE(doc->SalvarDocumento());
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(descricao(path), L"do grupo");
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
}

} // namespace
