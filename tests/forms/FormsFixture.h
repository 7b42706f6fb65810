// A copy of the shipped database with three apartment records (each with its five linked rows),
// a photo folder, a recorder of message boxes, and a form opened on a record without its modal
// loop (its initialisation runs, then the test drives its commands).
#pragma once

#include "forms/FrmGlebas.h"
#include "forms/FrmImoveis_Rurais.h"
#include "forms/FrmLojas.h"
#include "forms/FrmLotes.h"
#include "forms/FrmMoradias.h"
#include "forms/FrmSitios_Historicos.h"
#include "forms/RecordForm.h"
#include "reports/form/FrmUP.h"
#include "support/AppFixture.h"
#include "support/Screenshot.h"

#include "app/ShellWindows.h"
#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "grids/DataComboBox.h"
#include "platform/database/Connection.h"
#include "widgets/MaskEdit.h"
#include "widgets/PropertySheet.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Readable texts in the failures of EXPECT_EQ.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace formstest {

// The tables of an apartment record: its five linked rows, then its own.
inline const char* const kTables[6] = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                       "TabAux_Laudo_Avaliacao", "TAB_Apartamentos"};

inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One row as the database holds it, every column.
inline QVariantList rowOf(const sql::Connection& conn, const QString& table, qint64 id)
{
    QVariantList out;
    sql::Statement st = conn.prepare(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(table));
    st.bindInt(1, id);
    if (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            out << st.value(c);
    return out;
}

// The page a control lies on, and the field of the page's table it is (nullptr when none).
inline forms::CTablePage* pageOf(QWidget* w)
{
    for (QObject* o = w; o; o = o->parent())
        if (auto* page = qobject_cast<forms::CTablePage*>(o))
            return page;
    return nullptr;
}

inline const forms::FieldDef* fieldOf(const forms::CTablePage& page, const QWidget* control)
{
    for (const forms::FieldDef& f : page.definition().fields)
        if (QString::number(f.id) == control->objectName())
            return &f;
    return nullptr;
}

// The declared type of a column by its ordinal (from 1), as the schema gives it.
inline QString declaredType(const sql::Connection& conn, const QString& table, int ordinal)
{
    sql::Statement st = conn.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    for (int i = 1; st.step(); ++i)
        if (i == ordinal)
            return st.value(2).toString().toUpper();
    return QString();
}

// What a text field shows after the user pasted more than its column holds.
struct Overfilled {
    const forms::FieldDef* field;
    QString shown;
};

// Pastes into every text field of the page (line or multi-line edit) more than its column holds,
// as a user would, and checks that the control stops at the column; a masked field is only
// checked to fit its column whole.
inline std::vector<Overfilled> overfillTexts(forms::CTablePage& page)
{
    std::vector<Overfilled> out;
    for (const forms::FieldDef& f : page.definition().fields) {
        if (f.kind != forms::Kind::Text && f.kind != forms::Kind::Memo && f.kind != forms::Kind::Mask)
            continue;
        const int chars = forms::ColumnChars(*page.m_pRecord, f.ordinal);
        EXPECT_GT(chars, 0) << f.id;
        QWidget* w = page.control(f.id);
        if (auto* mask = qobject_cast<kit::MaskEdit*>(w)) {
            EXPECT_LE(mask->GetEditMask().size(), chars) << f.id;
            continue;
        }
        QGuiApplication::clipboard()->setText(QString(chars + 40, QChar(char16_t(u'a' + f.id % 26))));
        w->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->selectAll();
            line->paste();
            out.push_back({&f, line->text()});
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->selectAll();
            memo->paste();
            out.push_back({&f, memo->toPlainText()});
        } else {
            ADD_FAILURE() << "no text control " << f.id;
            continue;
        }
        EXPECT_EQ(out.back().shown.size(), chars) << f.id;
    }
    return out;
}

// A move away from an edited record, the answer to the unsaved-edits question and what must follow.
struct UnsavedCase {
    const char* command; // as FormsTest::command takes it
    int answer;
    bool saved;
    bool stays;
    bool esc = false; // (valuation-report edits) the report form closed with Esc after leaving its page 1
};

class FormsTest : public quoraltest::AppTest {
protected:
    // A photo of one colour in a folder outside the photo folder.
    QString photo(const QString& name, Qt::GlobalColor color)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("origem")));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(color);
        const QString path = dir.filePath(QStringLiteral("origem/") + name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // Chooses the file as the photo of a position of the inspection page, as its dialog does.
    void choose(int position, const QString& path)
    {
        files->answer(path);
        form->paginaVistoria().OnEscolherFoto(position);
    }

    void SetUp() override
    {
        quoraltest::AppTest::SetUp();
        m_path = dir.filePath(QStringLiteral("QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_fotos = dir.filePath(QStringLiteral("Fotos")) + QStringLiteral("/");
        QDir().mkpath(m_fotos);
        m_connection = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;");
        conn.Open(m_connection);
        boxes = std::make_unique<fw::MessageBoxResponder>();
        files = std::make_unique<fw::FileDialogResponder>();
    }
    void TearDown() override
    {
        shell::windows().Unregister(shell::EditarLaudo);
        form.reset();
        // A refusal told after the focus settled still finds the recorder of message boxes.
        QCoreApplication::processEvents();
        files.reset();
        boxes.reset();
        conn.Close();
        quoraltest::AppTest::TearDown();
    }

    // Adds an apartment record with its linked rows; returns its Id. Record n differs from the
    // others in a few columns of every row.
    qint32 addApartment(int n)
    {
        CTabAux_EnderecoAccessor end;
        CTabAux_EventoAccessor evt;
        CTabAux_CondominioAccessor cond;
        CTabAux_VistoriaAccessor vist;
        CTabAux_Laudo_AvaliacaoAccessor laudo;
        CTAB_ApartamentosAccessor apto;
        sql::RowAccessor* linked[5] = {&end, &evt, &cond, &vist, &laudo};
        for (auto* a : linked)
            EXPECT_EQ(a->OpenAll(m_connection), sql::S_OK);
        EXPECT_EQ(apto.OpenAll(m_connection), sql::S_OK);
        end.SetNewRecordDefaults();
        end.SetColumnValue(19, QStringLiteral("%1").arg(10 * n)); // Numero
        end.SetColumnValue(10, 3);                                 // UF position (AM)
        end.SetColumnValue(11, 3);                                 // Manaus
        evt.SetNewRecordDefaults();
        evt.SetColumnValue(2, QStringLiteral("Informante %1").arg(n));
        evt.SetColumnValue(7, 100000.0 * n);
        cond.SetNewRecordDefaults();
        cond.SetColumnValue(22, n == 2 ? -1 : 0); // Piscina
        vist.SetNewRecordDefaults();
        vist.SetColumnValue(9, QStringLiteral("Notas %1").arg(n));
        laudo.SetNewRecordDefaults();
        qint32 ids[5];
        for (int t = 0; t < 5; ++t) {
            linked[t]->Insert(1);
            EXPECT_EQ(linked[t]->UpdateAll(), sql::S_OK);
            ids[t] = qint32(linked[t]->CurrentRowId());
        }
        apto.SetNewRecordDefaults(0);
        const int linkOrd[5] = {2, 3, 4, 48, 49};
        for (int t = 0; t < 5; ++t)
            apto.SetColumnValue(std::size_t(linkOrd[t]), ids[t]);
        apto.SetColumnValue(6, n);       // Qtd_Elevadores_Prd
        apto.SetColumnValue(30, n + 1);  // Qtd_Quartos_Un
        apto.SetColumnValue(44, 1);      // Orientacao de face, position 1
        apto.SetColumnValue(8, 4);       // Padrao_Acabamento_Prd Id 4
        apto.Insert(1);
        EXPECT_EQ(apto.UpdateAll(), sql::S_OK);
        return qint32(apto.CurrentRowId());
    }
    void addThree()
    {
        for (int n = 1; n <= 3; ++n)
            m_ids[n - 1] = addApartment(n);
    }

    // Opens a form of the type on the record (0: none) without its modal loop.
    template <class Form = CFrmApartamentos>
    Form& open(qint32 id, int tipo = 1)
    {
        g_TipoImovelAtual = std::int16_t(tipo);
        g_IdRegistroAtual = id;
        auto f = std::make_unique<Form>();
        f->m_strConnection = m_connection;
        f->m_strFotosPath = m_fotos;
        f->m_strDBPath = m_path;
        Form& ref = *f;
        form = std::move(f);
        form->OnInitDialog();
        form->show();
        return ref;
    }
    // Opens the record form of a property type (1 to 10) on the record (0: none).
    forms::CRecordForm& openType(int tipo, qint32 id = 0)
    {
        switch (tipo) {
        case 1: return open<CFrmApartamentos>(id, tipo);
        case 2: return open<CFrmMoradias>(id, tipo);
        case 3: return open<CFrmLotes>(id, tipo);
        case 4: return open<CFrmLojas>(id, tipo);
        case 5: return open<CFrmEscritorios>(id, tipo);
        case 6: return open<CFrmGlebas>(id, tipo);
        case 7: return open<CFrmImoveis_Rurais>(id, tipo);
        case 8: return open<CFrmGaragens>(id, tipo);
        case 9: return open<CFrmArmazens>(id, tipo);
        default: return open<CFrmSitios_Historicos>(id, tipo);
        }
    }
    // Shows a tab (building its page the first time).
    forms::CTablePage* tab(int index)
    {
        form->sheet()->SetActivePage(index);
        return static_cast<forms::CTablePage*>(form->sheet()->GetPage(index));
    }
    // Shows every tab once, so every page is built.
    void showEveryTab()
    {
        for (int i = 0; i < form->sheet()->GetPageCount(); ++i)
            tab(i);
    }
    // Opens the valuation-report form as a user does, from the event page's button (the test
    // registers the form before it opens the record form), shows every page, runs `inReport` on
    // it and closes it with "Fechar".
    void withReportForm(const std::function<void(CFrmUP&)>& inReport)
    {
        auto* editar = form->findChild<QPushButton*>(QStringLiteral("3204"));
        ASSERT_TRUE(editar && editar->isEnabled());
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* laudo = qobject_cast<CFrmUP*>(d);
            ASSERT_TRUE(laudo);
            QApplication::setActiveWindow(laudo);
            for (int i = 0; i < laudo->pageCount(); ++i)
                laudo->sheet()->SetActivePage(i);
            inReport(*laudo);
            ASSERT_TRUE(laudo->isVisible()) << "no key closed the report form";
            qobject_cast<QPushButton*>(laudo->GetDlgItem(1))->click();
        });
        editar->click();
        ASSERT_EQ(hook.count(), 1);
    }
    // The Id of the record's row in kTables[table].
    qint64 linkOf(int table, qint32 id)
    {
        static const char* const cols[5] = {"Id_Endereco", "Id_Evento", "Id_Condominio", "Id_Vistoria", "Id_Laudo"};
        if (table == 5)
            return id;
        return value(QStringLiteral("SELECT %1 FROM TAB_Apartamentos WHERE Id = ?").arg(QLatin1String(cols[table])), {id})
            .toLongLong();
    }
    // The record's six rows as stored, every column.
    std::vector<QVariantList> snapshot(qint32 id)
    {
        std::vector<QVariantList> rows;
        for (int t = 0; t < 6; ++t)
            rows.push_back(rowOf(conn, QLatin1String(kTables[t]), linkOf(t, id)));
        return rows;
    }
    // A control of a page (shown, so built), and the user choosing or typing in it.
    template <class T>
    T* ctl(int page, int id)
    {
        return qobject_cast<T*>(tab(page)->control(id));
    }
    void pick(int page, int id, int index)
    {
        auto* box = ctl<QComboBox>(page, id);
        ASSERT_TRUE(box) << id;
        ASSERT_LT(index, box->count()) << id;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void type(int page, int id, const QString& text)
    {
        auto* e = ctl<QLineEdit>(page, id);
        ASSERT_TRUE(e) << id;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }
    QVariant value(const QString& sqlText, const QVariantList& params = {}) { return conn.scalar(sqlText, params); }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& c : boxes->calls())
            out << c.text;
        return out;
    }
    QString shown() const { return static_cast<QLineEdit*>(form->GetDlgItem(4528))->text(); }
    // The photo file a position of record `id` names.
    QString storedPhoto(qint32 id, int position)
    {
        return value(QStringLiteral("SELECT Foto%1_Loc FROM TabAux_Vistoria WHERE Id = (SELECT Id_Vistoria FROM "
                                    "TAB_Apartamentos WHERE Id = ?)")
                         .arg(position),
                     {id})
            .toString();
    }
    QColor photoColour(const QString& name) const { return QImage(m_fotos + name).pixelColor(0, 0); }
    // Every file of the photo folder, hidden ones too.
    QStringList photoFolder() const
    {
        QStringList names = QDir(m_fotos).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    // Runs the record command named first, last, new, duplicate, close or closebox.
    void command(const QString& name)
    {
        if (name == QStringLiteral("first"))
            form->OnPrimeiroRegistro();
        else if (name == QStringLiteral("last"))
            form->OnUltimoRegistro();
        else if (name == QStringLiteral("close"))
            form->OnFechar();
        else if (name == QStringLiteral("closebox"))
            form->reject();
        else if (name == QStringLiteral("new"))
            form->OnCriarNovoRegistro();
        else
            form->OnDuplicarRegistro();
    }

    QString m_path, m_fotos, m_connection;
    qint32 m_ids[3] = {};
    sql::Connection conn;
    std::unique_ptr<fw::MessageBoxResponder> boxes;
    std::unique_ptr<fw::FileDialogResponder> files;
    std::unique_ptr<forms::CRecordForm> form;
};


// The first record open on its photos, the photo view closed at once whenever it opens.
class FormsOnPhotos : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addThree();
        open(m_ids[0]);
        tab(5);
        hook = std::make_unique<fw::ModalDialogHook>([](QDialog* d) { d->done(fw::IDOK); }); // the photo view
    }
    void TearDown() override
    {
        hook.reset();
        FormsTest::TearDown();
    }
    std::unique_ptr<fw::ModalDialogHook> hook;
};

} // namespace formstest
