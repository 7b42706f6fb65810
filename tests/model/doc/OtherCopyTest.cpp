// Two copies of the program on one model file. Another copy, a process of its own, saved the model
// after this copy opened it: this copy's save asks before it writes over it. A model file marked
// read-only is refused, and a saved model keeps its group and mode.
#include "ModelDocFixture.h"

#include "framework/Ids.h"
#include "framework/StringTable.h"
#include "platform/files/Replace.h"
#include "support/AnotherGroup.h"
#include "support/OtherCopy.h"
#include "support/ProgressProperty.h"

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
        other.send("go");
        escrever(QStringLiteral("vendas.vtq"), Forma(), [](CModelo& m, CDadosModelo&) { m.Identificacao.Descricao = L"desta cópia"; });
    }
    const std::string answer = other.rest();
    EXPECT_EQ(other.wait(), 1) << answer;
    // Refused as changed, or (this save lasting longer than its wait) as being saved right now.
    EXPECT_TRUE(answer.rfind("refused: Outro usuário ou programa alterou o arquivo", 0) == 0
                || answer.rfind("refused: Outro usuário ou programa está salvando o arquivo", 0) == 0)
        << answer;
    EXPECT_EQ(descricao(path), L"desta cópia");
}

// Another copy holds its save's turn longer than this copy waits for it (a slow disk or share):
// this save is refused, saying so, and nothing is written; the edits stay and go in once the other
// save ended. Before, the save went on without its turn and one of the two saves was lost unseen.
TEST_F(ModelOtherCopy, ASaveWhileAnotherCopyIsSavingIsRefusedAndKept)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.Identificacao.Descricao = L"desta cópia";
    doc->ModeloAlterado();
    {
        const files::SaveTurn other(QFile::encodeName(path).toStdString());
        comando(doc, fw::ID_FILE_SAVE);
    }
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(descricao(path), L"Doze vendas");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Outro usuário ou programa está salvando o arquivo \"%1\" neste momento.\n\n"
                             "Nada foi gravado: salve de novo em instantes.")
                  .arg(QDir::toNativeSeparators(path)));

    boxes.clear();
    comando(doc, fw::ID_FILE_SAVE);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(descricao(path), L"desta cópia");
}

// The look at the file gives up before it has the save's turn (a share slow to open the file; here
// a pipe in the file's place, whose opening waits for a writer): the save is refused as when the
// other copy holds the turn, and nothing is written. Before, no answer was taken as leave to write,
// with neither the turn nor the check that the file changed since it was read.
TEST_F(ModelOtherCopy, ASaveWhoseLookAtTheFileGetsNoAnswerIsRefused)
{
    const QString path = escrever(QStringLiteral("vendas.vtq"));
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    const std::string file = QFile::encodeName(path).toStdString();
    const std::string pipe = file + ".pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::rename(pipe.c_str(), file.c_str()), 0);
    doc->ModeloAlterado();
    comando(doc, fw::ID_FILE_SAVE);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Outro usuário ou programa está salvando o arquivo \"%1\" neste momento.\n\n"
                             "Nada foi gravado: salve de novo em instantes.")
                  .arg(QDir::toNativeSeparators(path)));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "nothing was put in the file's place";
    // The look still waiting ends once the pipe has a writer (a look that never came ends the wait at
    // the bound of a hang).
    int fd = -1;
    for (const QDeadlineTimer prazo(quoraltest::limiteMs(10000));
         (fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO && !prazo.hasExpired();)
        ::usleep(10000);
    ASSERT_GE(fd, 0);
    ::close(fd);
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
