// The address page (UF and municipalities, typed street and neighbourhood, the one-line
// address) and the inspection page (photos chosen, saved, deleted, shown; the thumbnails' fit).
#include "FormsFixture.h"

#include "platform/database/Types.h"
#include "support/Espera.h"
#include "support/TextFit.h"
#include "reports/photos/FotoEscolherDlg.h"
#include "widgets/PhotoButton.h"
#include "widgets/Thumbnail.h"
#include "support/Prazo.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace formstest;

namespace {

class FormsPages : public FormsTest {
protected:
    QVariant endereco(const char* column, qint32 id)
    {
        return value(QStringLiteral("SELECT %1 FROM TabAux_Endereco WHERE Id = (SELECT Id_Endereco FROM TAB_Apartamentos "
                                    "WHERE Id = ?)")
                         .arg(QLatin1String(column)),
                     {id});
    }
    QVariant vistoria(const char* column, qint32 id)
    {
        return value(QStringLiteral("SELECT %1 FROM TabAux_Vistoria WHERE Id = (SELECT Id_Vistoria FROM TAB_Apartamentos "
                                    "WHERE Id = ?)")
                         .arg(QLatin1String(column)),
                     {id});
    }
    CDataComboBox* box(int id) { return form->paginaEndereco().list(id); }
    void pick(int id, int index)
    {
        box(id)->setCurrentIndex(index);
        emit box(id)->activated(index);
    }
    void typeInto(int id, const QString& text)
    {
        QLineEdit* e = box(id)->lineEdit();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }
    QString photo(const QString& name, const QSize& size = QSize(40, 30))
    {
        QDir().mkpath(dir.filePath(QStringLiteral("origem")));
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("origem/") + name);
        EXPECT_TRUE(img.save(path, "JPG"));
        return path;
    }
};

// A state chosen lists the entry of no state, "Não informado", then the state's municipalities,
// and chooses the state's first municipality by name, which the save stores.
TEST_F(FormsPages, AChangeOfUFListsItsMunicipalitiesAndChoosesTheFirst)
{
    addThree();
    open(m_ids[0]);
    EXPECT_EQ(box(4002)->currentText(), QStringLiteral("Manaus"));
    const int nenhum = value(QStringLiteral("SELECT Id FROM TabAux_Municipios WHERE Cod_UF = 0")).toInt();
    for (const auto& [uf, primeiro] : {std::pair{"SC", "Blumenau"}, std::pair{"AC", "Rio Branco"},
                                       std::pair{"SP", "Campinas"}}) {
        SCOPED_TRACE(uf);
        pick(4082, box(4082)->findText(QLatin1String(uf)));
        const int ufId = box(4082)->itemData(box(4082)->currentIndex()).toInt();
        EXPECT_EQ(box(4002)->currentText(), QString::fromUtf8(primeiro));
        const int escolhido = box(4002)->itemData(box(4002)->currentIndex()).toInt();
        EXPECT_EQ(value(QStringLiteral("SELECT Cod_UF FROM TabAux_Municipios WHERE Id = ?"), {escolhido}).toInt(), ufId);
        ASSERT_EQ(box(4002)->count(),
                  value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Municipios WHERE Cod_UF IN (0, ?)"), {ufId}).toInt());
        EXPECT_EQ(box(4002)->itemData(0).toInt(), nenhum);
        for (int i = 1; i < box(4002)->count(); ++i)
            EXPECT_EQ(value(QStringLiteral("SELECT Cod_UF FROM TabAux_Municipios WHERE Id = ?"), {box(4002)->itemData(i)})
                          .toInt(),
                      ufId);
        ASSERT_TRUE(form->OnSalvarRegistro());
        EXPECT_EQ(endereco("UF", m_ids[0]).toInt(), ufId);
        EXPECT_EQ(endereco("Municipio", m_ids[0]).toInt(), escolhido);
    }
    // A stored "Não informado" under a state still shows as such.
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET Municipio = ? WHERE Id = (SELECT Id_Endereco FROM "
                                "TAB_Apartamentos WHERE Id = ?)"),
                 {nenhum, m_ids[0]});
    // Read again, the record shows its state and "Não informado".
    form->OnUltimoRegistro();
    form->OnPrimeiroRegistro();
    EXPECT_EQ(box(4082)->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(box(4002)->currentText(), QStringLiteral("Não informado"));
    pick(4082, 0); // "--": every municipality, each with its own Id, "Não informado" chosen
    EXPECT_EQ(box(4002)->count(), value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Municipios")).toInt());
    EXPECT_EQ(box(4002)->currentText(), QStringLiteral("Não informado"));
    for (int i = 0; i < box(4002)->count(); ++i)
        EXPECT_GT(box(4002)->itemData(i).toInt(), 0);
    // Loading another record lists the municipalities of its UF again.
    boxes->answer(fw::IDNO);
    form->OnUltimoRegistro();
    boxes->clear();
    EXPECT_EQ(box(4002)->currentText(), QStringLiteral("Manaus"));
}

// Coming to a page puts the user in its first field: on the address page the latitude's first two
// characters selected, on the inspection page the whole of the notes; so at the form's opening too.
TEST_F(FormsPages, ComingToAPageSelectsWhatItsFirstFieldHolds)
{
    addThree();
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET LatitudeG = -123 WHERE Id = (SELECT Id_Endereco FROM "
                                "TAB_Apartamentos WHERE Id = ?)"),
                 {m_ids[0]});
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Observacoes = 'nota de teste' WHERE Id = (SELECT "
                                "Id_Vistoria FROM TAB_Apartamentos WHERE Id = ?)"),
                 {m_ids[0]});
    open(m_ids[0]);
    QApplication::setActiveWindow(form.get());
    auto* latitude = qobject_cast<QLineEdit*>(form->paginaEndereco().control(4414));
    ASSERT_TRUE(latitude);
    const auto latitudeSelecionada = [&] {
        EXPECT_TRUE(latitude->hasFocus());
        EXPECT_EQ(latitude->selectionStart(), 0);
        EXPECT_EQ(latitude->selectedText(), latitude->text().left(2));
        EXPECT_EQ(latitude->selectedText().size(), 2) << latitude->text().toStdString();
    };
    latitudeSelecionada();
    auto* notas = qobject_cast<QPlainTextEdit*>(tab(5)->control(4541));
    ASSERT_TRUE(notas);
    EXPECT_TRUE(notas->hasFocus());
    EXPECT_EQ(notas->textCursor().selectedText(), QStringLiteral("nota de teste"));
    // Typing replaces the selection; back on the address page and again on the notes.
    QTest::keyClicks(notas, QStringLiteral("outra"));
    EXPECT_EQ(notas->toPlainText(), QStringLiteral("outra"));
    tab(0);
    latitudeSelecionada();
    tab(5);
    EXPECT_EQ(notas->textCursor().selectedText(), QStringLiteral("outra"));
}

// The area, level and age edits of the office and garage pages: their label before them and
// their unit after them, on the same line.
TEST_F(FormsPages, UnitsStandAfterTheirEdits)
{
    struct Case {
        int tipo, id;
        const char* label;
        const char* unit;
    };
    const Case cases[] = {
        {5, 4358, "Escritório", " m² (*)"},      {5, 4385, "Varandas", " m² (*)"},
        {5, 4365, "Garagens", " m² (*)"},        {8, 1112, "Privativa", " m² (*)"},
        {8, 1113, "Nível do piso", "(em relação à rua)"}, {8, 4403, "Idade estimada", "(anos)"},
    };
    int shownTipo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.tipo != shownTipo) {
            openType(c.tipo, 0);
            shownTipo = c.tipo;
        }
        QWidget* edit = tab(3)->control(c.id);
        ASSERT_TRUE(edit);
        const QRect at(edit->mapTo(form.get(), QPoint(0, 0)), edit->size());
        const QLabel* before = nullptr;
        const QLabel* after = nullptr;
        int afterLeft = 0;
        for (const QLabel* l : edit->parentWidget()->findChildren<QLabel*>()) {
            const QRect r(l->mapTo(form.get(), QPoint(0, 0)), l->size());
            if (!l->isVisible() || r.bottom() < at.top() || r.top() > at.bottom())
                continue; // another line
            if (l->buddy() == edit)
                before = l;
            else if (r.left() >= at.right() && (!after || r.left() < afterLeft)) {
                after = l;
                afterLeft = r.left();
            }
        }
        ASSERT_TRUE(before && after);
        EXPECT_EQ(before->text(), QString::fromUtf8(c.label));
        EXPECT_LT(before->mapTo(form.get(), QPoint(0, 0)).x(), at.left());
        EXPECT_EQ(after->text(), QString::fromUtf8(c.unit));
    }
}

// The address page's lists of names are in Portuguese order: accents after their base letter,
// so "São …" comes before "Sorocaba".
TEST_F(FormsPages, NameListsAreInPortugueseOrder)
{
    addThree();
    open(m_ids[0]);
    pick(4082, box(4082)->findText(QStringLiteral("SP")));
    auto texts = [this](int id) {
        QStringList out;
        for (int i = 0; i < box(id)->count(); ++i)
            out << box(id)->itemText(i);
        return out;
    };
    EXPECT_EQ(texts(4002), (QStringList{QStringLiteral("Não informado"), QStringLiteral("Campinas"),
                                        QStringLiteral("Guarulhos"), QStringLiteral("Osasco"),
                                        QStringLiteral("Ribeirão Preto"), QStringLiteral("Santo André"),
                                        QStringLiteral("Santos"), QStringLiteral("São Bernardo do Campo"),
                                        QStringLiteral("São José dos Campos"), QStringLiteral("São Paulo"),
                                        QStringLiteral("Sorocaba")}));
    for (int id : {4000, 4001}) { // neighbourhoods and streets
        const QStringList shown = texts(id);
        QStringList sorted = shown;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString& a, const QString& b) { return sql::collateCompare(a, b) < 0; });
        EXPECT_EQ(shown, sorted) << id;
    }
}

TEST_F(FormsPages, ATypedStreetIsAddedInCapitalsAndAKnownNameTakesItsEntry)
{
    addThree();
    open(m_ids[0]);
    const int ruas = value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Logradouro")).toInt();
    typeInto(4001, QStringLiteral("  rua das flores "));
    typeInto(4000, QStringLiteral("centro")); // an entry, case folded
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Logradouro")).toInt(), ruas + 1);
    const int nova = value(QStringLiteral("SELECT Id FROM TabAux_Logradouro WHERE Logradouro = 'RUA DAS FLORES'")).toInt();
    EXPECT_GT(nova, 0);
    EXPECT_EQ(endereco("Logradouro_Nome", m_ids[0]).toInt(), nova);
    EXPECT_EQ(box(4001)->currentText(), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(endereco("Bairro", m_ids[0]).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt(), 2);
}

// The one-line address the valuation report form shows: the parts shown, each after its mark;
// a part the lists give as "Não informado" is left out with its mark.
TEST_F(FormsPages, MontarEnderecoJoinsThePartsShown)
{
    addThree();
    open(m_ids[0]);
    struct Case {
        int tipo, trat;
        const char* rua;
        const char* numero;
        const char* complemento;
        const char* expected;
    };
    const Case cases[] = {
        {1, 9, "QUIRINO", "1200", "", "Rua Coronel QUIRINO - 1200, Manaus / AM"},
        {1, 0, "CORONEL QUIRINO", "1200", "", "Rua CORONEL QUIRINO - 1200, Manaus / AM"},
        {1, -1, "Não informado", "12", "", "Rua - 12, Manaus / AM"},
        {1, 1, "Não informado", "12", "", "Rua Doutor - 12, Manaus / AM"},
        {2, -1, "Não informado", "", "Bloco B", "Avenida, Bloco B, Manaus / AM"},
        {-1, 0, "Não informado", "", "", "Manaus / AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        box(4034)->setCurrentIndex(c.tipo);
        box(4035)->setCurrentIndex(c.trat);
        box(4001)->setEditText(QString::fromUtf8(c.rua));
        qobject_cast<QLineEdit*>(form->paginaEndereco().control(4540))->setText(QString::fromUtf8(c.numero));
        qobject_cast<QLineEdit*>(form->paginaEndereco().control(4514))->setText(QString::fromUtf8(c.complemento));
        EXPECT_EQ(form->paginaEndereco().MontarEndereco(), QString::fromUtf8(c.expected));
    }
}

// The datum list sorts itself by name, so a stored position names the datum at that place of
// the sorted list: a new record's default (1) is "Não informado", and a choice stores its place.
TEST_F(FormsPages, TheDatumListIsSortedAndPositionsCountInThatOrder)
{
    addThree();
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET Datum = 3 WHERE Id = (SELECT Id_Endereco FROM "
                                "TAB_Apartamentos WHERE Id = ?)"),
                 {m_ids[1]});
    open(m_ids[0]);
    QStringList textos;
    for (int i = 0; i < box(4012)->count(); ++i)
        textos << box(4012)->itemText(i);
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Córrego Alegre"), QStringLiteral("Não informado"),
                                   QStringLiteral("SAD 69"), QStringLiteral("SIRGAS 2000"), QStringLiteral("WGS 84")}));
    EXPECT_EQ(box(4012)->currentText(), QStringLiteral("Não informado")); // stored 1, the default
    pick(4012, 4);
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(endereco("Datum", m_ids[0]).toInt(), 4);
    EXPECT_EQ(box(4012)->currentText(), QStringLiteral("WGS 84"));
    boxes->answer(fw::IDNO);
    form->OnProximoRegistro();
    EXPECT_EQ(box(4012)->currentText(), QStringLiteral("SIRGAS 2000")); // stored 3
    boxes->clear();
}

TEST_F(FormsPages, PhotosAreCopiedOnSaveAndDeletedOnlyWhenNoRowNamesThem)
{
    addThree();
    open(m_ids[0]);
    auto& pagina = form->paginaVistoria();
    tab(5);
    // No photo, and no "noimage.png" in the photo folder: white.
    EXPECT_EQ(pagina.photoButton(1)->GetPhotoPath(), QString());
    QStringList shownPaths;
    fw::ModalDialogHook hook([&](QDialog* d) {
        if (auto* f = qobject_cast<CFrmShowFoto*>(d))
            shownPaths << f->m_strFoto;
        d->done(fw::IDOK);
    });
    const QString src = photo(QStringLiteral("fachada.JPG"));
    files->answer(src);
    pagina.OnEscolherFoto(2);
    EXPECT_EQ(pagina.positionText(2), src);
    EXPECT_TRUE(pagina.positionChanged(2));
    EXPECT_EQ(shownPaths, QStringList{src});
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QString nome = QStringLiteral("%1_Apto_F2.JPG").arg(m_ids[0]);
    EXPECT_EQ(vistoria("Foto2_Loc", m_ids[0]).toString(), nome);
    EXPECT_EQ(vistoria("Foto1_Loc", m_ids[0]).toString(), QString()); // never the placeholder's name
    EXPECT_TRUE(QFile::exists(m_fotos + nome));
    EXPECT_FALSE(pagina.positionChanged(2));

    // A duplicate shares the file; deleting it from the copy keeps it for the original.
    boxes->answer(fw::IDYES);
    form->OnDuplicarRegistro();
    const qint32 copia = g_IdRegistroAtual;
    EXPECT_EQ(vistoria("Foto2_Loc", copia).toString(), nome);
    auto excluir = [&](int radio, bool apagar) {
        fw::ModalDialogHook del([&](QDialog* d) {
            d->findChild<QRadioButton*>(QString::number(radio))->click();
            if (apagar)
                d->findChild<QCheckBox*>()->setChecked(true);
            d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        pagina.OnExcluirFoto();
    };
    excluir(10001, true);
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(vistoria("Foto2_Loc", copia).toString(), QString());
    EXPECT_TRUE(QFile::exists(m_fotos + nome));
    // Without the check box only the reference goes.
    form->OnPrimeiroRegistro();
    excluir(10001, false);
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(vistoria("Foto2_Loc", m_ids[0]).toString(), QString());
    EXPECT_TRUE(QFile::exists(m_fotos + nome));
    // The last row that named it, with the check box: the file goes after the row is written.
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto3_Loc = ? WHERE Id = (SELECT Id_Vistoria FROM "
                                "TAB_Apartamentos WHERE Id = ?)"),
                 {nome, m_ids[0]});
    form->OnUltimoRegistro();
    form->OnPrimeiroRegistro();
    excluir(10002, true);
    EXPECT_TRUE(QFile::exists(m_fotos + nome));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_FALSE(QFile::exists(m_fotos + nome));
}

// A stored photo that cannot be shown (its file gone from the photo folder, no picture, or a
// picture of a type thumbnails do not draw) leaves its frame white, told apart from a position
// without a photo (a name of one character or none), which shows the photo folder's
// "noimage.png"; the column keeps its name. The view of the photo leaves it white too, with its
// path.
TEST_F(FormsPages, AStoredPhotoThatCannotBeShownLeavesItsFrameWhite)
{
    addThree();
    QFile texto(m_fotos + QStringLiteral("texto.jpg"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("não é foto");
    texto.close();
    ASSERT_TRUE(QFile::copy(photo(QStringLiteral("boa.jpg")), m_fotos + QStringLiteral("boa.jpg")));
    QImage xpm(40, 30, QImage::Format_RGB32);
    xpm.fill(Qt::red);
    ASSERT_TRUE(xpm.save(m_fotos + QStringLiteral("outra.xpm"), "XPM"));
    QImage semFoto(40, 30, QImage::Format_RGB32);
    semFoto.fill(Qt::lightGray);
    ASSERT_TRUE(semFoto.save(m_fotos + QStringLiteral("noimage.png"), "PNG"));
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = 'sumiu.jpg', Foto2_Loc = 'texto.jpg', "
                                "Foto3_Loc = 'boa.jpg', Foto4_Loc = 'x' WHERE Id = (SELECT Id_Vistoria FROM TAB_Apartamentos "
                                "WHERE Id = ?)"),
                 {m_ids[0]});
    open(m_ids[0]);
    auto& pagina = form->paginaVistoria();
    tab(5);
    const QStringList esperados = {QString(), QString(), m_fotos + QStringLiteral("boa.jpg"),
                                   m_fotos + QStringLiteral("noimage.png")};
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(QDir::cleanPath(pagina.photoButton(p)->GetPhotoPath()), QDir::cleanPath(esperados[p - 1])) << p;
    EXPECT_EQ(pagina.positionText(1), QStringLiteral("sumiu.jpg"));
    for (int p = 1; p <= 4; ++p)
        ASSERT_TRUE(quoraltest::ateQue([&] { return !pagina.photoButton(p)->IsLoading(); }));
    quoraltest::screenshot(form.get(), QStringLiteral("FrmApartamentos_fotos_sem_arquivo"));
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(vistoria("Foto1_Loc", m_ids[0]).toString(), QStringLiteral("sumiu.jpg"));
    EXPECT_EQ(vistoria("Foto4_Loc", m_ids[0]).toString(), QStringLiteral("x"));

    // The view of a stored name that cannot be drawn: white, the path shown.
    for (const char* nome : {"sumiu.jpg", "texto.jpg", "outra.xpm"}) {
        SCOPED_TRACE(nome);
        CFrmShowFoto dlg;
        dlg.m_strFoto = m_fotos + QLatin1String(nome);
        dlg.OnInitDialog();
        const QImage face = dlg.findChild<kit::PhotoButton*>()->image();
        ASSERT_FALSE(face.isNull());
        EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), QColor(Qt::white));
        EXPECT_EQ(dlg.findChild<QLineEdit*>()->text(), dlg.m_strFoto);
    }
}

TEST_F(FormsPages, AChosenPhotoIsShownAsChosenAndForgottenWhenTheRecordChanges)
{
    addThree();
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = 'x' WHERE Id = (SELECT Id_Vistoria FROM "
                                "TAB_Apartamentos WHERE Id = ?)"),
                 {m_ids[0]});
    open(m_ids[0]);
    auto& pagina = form->paginaVistoria();
    tab(5);
    EXPECT_EQ(pagina.positionText(1), QString()); // one character names no photo
    const QString src = photo(QStringLiteral("sala.jpg"));
    QStringList shownPaths;
    int chooserRuns = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        if (auto* f = qobject_cast<CFrmShowFoto*>(d))
            shownPaths << f->m_strFoto;
        if (qobject_cast<CFotoEscolherDlg*>(d)) {
            ++chooserRuns;
            d->findChild<QRadioButton*>(QStringLiteral("6251"))->click(); // position 3
            d->findChild<QPushButton*>(QStringLiteral("1"))->click();
            return;
        }
        d->done(fw::IDOK);
    });
    files->answer(src);
    pagina.OnIncluirFoto();
    EXPECT_EQ(pagina.positionText(3), src);
    pagina.OnAmpliarFoto();
    EXPECT_EQ(chooserRuns, 2);
    EXPECT_EQ(shownPaths, (QStringList{src, src}));
    boxes->answer(fw::IDNO);
    form->OnUltimoRegistro();
    EXPECT_FALSE(pagina.positionChanged(3));
    EXPECT_EQ(pagina.positionText(3), QString());
    form->OnPrimeiroRegistro();
    EXPECT_EQ(vistoria("Foto1_Loc", m_ids[0]).toString(), QStringLiteral("x")); // kept as stored
    EXPECT_EQ(vistoria("Foto3_Loc", m_ids[0]).toString(), QString());
}

TEST_F(FormsPages, ThumbnailsFitCentredAndOnlySupportedFiles)
{
    struct Fit {
        QSize photo, box;
        QRect expected;
    };
    const Fit fits[] = {
        {{4000, 3000}, {200, 120}, {20, 0, 160, 120}},
        {{100, 50}, {200, 120}, {50, 35, 100, 50}},
        {{0, 50}, {200, 120}, {}},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(kit::fitRect(f.photo, f.box), f.expected) << f.photo.width();
    const QString jpg = photo(QStringLiteral("CASA.JPG"), QSize(400, 300));
    QFile::copy(jpg, dir.filePath(QStringLiteral("origem/casa.jpg.txt")));
    struct Draw {
        QString path;
        bool drawn;
    };
    QImage xpm(400, 300, QImage::Format_RGB32);
    xpm.fill(Qt::red);
    const QString xpmPath = dir.filePath(QStringLiteral("origem/casa.xpm"));
    ASSERT_TRUE(xpm.save(xpmPath, "XPM"));
    const Draw draws[] = {{jpg, true},
                          {dir.filePath(QStringLiteral("origem/casa.jpg.txt")), false},
                          {xpmPath, false},
                          {QString(), false}};
    for (const Draw& d : draws) {
        QImage image(200, 120, QImage::Format_ARGB32);
        CarregarMiniatura(d.path, image, nullptr);
        EXPECT_EQ(image.pixelColor(100, 60) != QColor(Qt::white), d.drawn) << d.path.toStdString();
        EXPECT_EQ(image.pixelColor(5, 60), QColor(Qt::white)) << d.path.toStdString(); // outside the fit
        EXPECT_EQ(DesenhaMiniatura(d.path), d.drawn) << d.path.toStdString(); // the page's thumbnails alike
    }
}

} // namespace

namespace {

TEST_F(FormsPages, APhotoThatCannotBeCopiedKeepsTheStoredNameAndIsReported)
{
    addThree();
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto4_Loc = 'antiga.jpg' WHERE Id = (SELECT Id_Vistoria FROM "
                                "TAB_Apartamentos WHERE Id = ?)"),
                 {m_ids[0]});
    open(m_ids[0]);
    auto& pagina = form->paginaVistoria();
    tab(5);
    fw::ModalDialogHook hook([](QDialog* d) { d->done(fw::IDOK); });
    const QString src = photo(QStringLiteral("some.jpg"));
    files->answer(src);
    pagina.OnEscolherFoto(4);
    QFile::remove(src); // gone before the save
    boxes->clear();
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(vistoria("Foto4_Loc", m_ids[0]).toString(), QStringLiteral("antiga.jpg"));
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.startsWith(QStringLiteral("A foto da posição 4 não pôde ser copiada")));
}

// A file that is no picture (a PDF renamed to ".jpg", an empty file) is refused when chosen as a
// photo: the user is told, the position keeps what it showed, and nothing is copied or stored.
TEST_F(FormsPages, AFileThatIsNoPictureIsRefusedAsAPhoto)
{
    addThree();
    open(m_ids[0]);
    auto& pagina = form->paginaVistoria();
    tab(5);
    int views = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        ++views;
        d->done(fw::IDOK);
    });
    QDir().mkpath(dir.filePath(QStringLiteral("origem")));
    const QString pdf = dir.filePath(QStringLiteral("origem/Apto.jpg"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");
    f.close();
    const QString vazio = dir.filePath(QStringLiteral("origem/vazio.png"));
    QFile(vazio).open(QIODevice::WriteOnly);
    for (const QString& path : {pdf, vazio}) {
        SCOPED_TRACE(path.toStdString());
        boxes->clear();
        files->answer(path);
        pagina.OnEscolherFoto(2);
        EXPECT_FALSE(pagina.positionChanged(2));
        EXPECT_EQ(pagina.positionText(2), QString());
        EXPECT_EQ(views, 0);
        ASSERT_EQ(boxes->calls().size(), 1u);
        EXPECT_TRUE(boxes->calls()[0].text.contains(QDir::toNativeSeparators(path)));
        EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("não é uma imagem")));
    }
    EXPECT_FALSE(form->IsRecordChanged());
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(vistoria("Foto2_Loc", m_ids[0]).toString(), QString());
    EXPECT_TRUE(QDir(m_fotos).entryList(QDir::Files).isEmpty());
    // A picture is still taken.
    files->answer(photo(QStringLiteral("sala.jpg")));
    pagina.OnEscolherFoto(2);
    EXPECT_TRUE(pagina.positionChanged(2));
}

// Professionals who share a name show what tells them apart (their CPF, or their CREA where the
// CPF does not), in the inspection page's list and in the valuation-report form's lists of the
// technical and legal responsibles; what is stored is still the professional's Id.
TEST_F(FormsPages, NamesakeProfessionalsShowTheirCPFOrCREA)
{
    addThree();
    struct Prof {
        int id;
        const char* nome;
        const char* cpf;
        const char* crea;
        int categoria;
    };
    const Prof profs[] = {
        {901, "João da Silva", "123.123.123-00", "CREA-1", 2},
        {902, "João da Silva", "321.321.321-00", "CREA-2", 2},
        {903, "João da Silva", "123.123.123-00", "CREA-3", 1},
        {904, "Maria Souza", "555.555.555-55", "CREA-4", 2},
    };
    for (const Prof& p : profs)
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id, Nome, CPF, CREA, Categoria) VALUES (?, ?, ?, ?, ?)"),
                     {p.id, QString::fromUtf8(p.nome), QString::fromUtf8(p.cpf), QString::fromUtf8(p.crea), p.categoria});
    RegisterLaudoForm();
    open(m_ids[0]);
    auto textsOf = [](CDataComboBox* b) {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    };
    CDataComboBox* inspetor = tab(5)->list(4061);
    ASSERT_TRUE(inspetor);
    // All three namesakes in one list: the first and the third share a CPF.
    EXPECT_EQ(textsOf(inspetor), (QStringList{QStringLiteral("João da Silva (CREA CREA-1)"),
                                              QStringLiteral("João da Silva (CPF 321.321.321-00)"),
                                              QStringLiteral("João da Silva (CREA CREA-3)"), QStringLiteral("Maria Souza")}));
    const int segundo = inspetor->findData(902);
    inspetor->setCurrentIndex(segundo);
    emit inspetor->activated(segundo);
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_EQ(vistoria("Responsavel_Vistoria", m_ids[0]).toInt(), 902);

    tab(1);
    withReportForm([&](CFrmUP& laudo) {
        forms::CTablePage* fim = laudo.page(laudo.pageCount() - 1);
        EXPECT_EQ(textsOf(fim->list(4040)), (QStringList{QStringLiteral("João da Silva (CPF 123.123.123-00)"),
                                                         QStringLiteral("João da Silva (CPF 321.321.321-00)"),
                                                         QStringLiteral("Maria Souza")}));
        EXPECT_EQ(textsOf(fim->list(4039)), QStringList{QStringLiteral("João da Silva")}); // no namesake in its list
        laudo.sheet()->SetActivePage(laudo.pageCount() - 1);
        QCoreApplication::processEvents();
        for (const QString& c : quoraltest::cutTexts(&laudo))
            ADD_FAILURE() << c.toStdString();
        quoraltest::screenshot(&laudo, QStringLiteral("FrmUP_profissionais_homonimos"));
    });
    for (const QString& c : quoraltest::cutTexts(form.get()))
        ADD_FAILURE() << c.toStdString();
    quoraltest::screenshot(form.get(), QStringLiteral("FrmApartamentos_vistoriadores_homonimos"));
}

// The valuation-report form of a new record, opened the first time from the event page's button:
// the professionals it preselects as signatories show their CPF and CREA at once.
TEST_F(FormsPages, ANewRecordsReportShowsItsSignatoriesDocuments)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id, Nome, CPF, CREA, Categoria) VALUES "
                                "(911, 'Ana Técnica', '111.222.333-44', 'CREA-SP 0601112223', 2), "
                                "(912, 'Rui Legal', '555.666.777-88', 'CREA-RJ 2009998887', 1)"));
    RegisterLaudoForm();
    open(0);
    tab(1);
    withReportForm([&](CFrmUP& laudo) {
        const int last = laudo.pageCount() - 1;
        laudo.sheet()->SetActivePage(last);
        forms::CTablePage* fim = laudo.page(last);
        EXPECT_EQ(fim->list(4040)->currentText(), QStringLiteral("Ana Técnica"));
        EXPECT_EQ(fim->list(4039)->currentText(), QStringLiteral("Rui Legal"));
        const struct {
            int id;
            const char* shown;
        } documents[] = {{4518, "111.222.333-44"}, {4520, "CREA-SP 0601112223"}, {4517, "555.666.777-88"},
                         {4519, "CREA-RJ 2009998887"}};
        for (const auto& d : documents)
            EXPECT_EQ(qobject_cast<QLineEdit*>(fim->control(d.id))->text(), QString::fromUtf8(d.shown)) << d.id;
        quoraltest::screenshot(&laudo, QStringLiteral("FrmUP_signatarios_registro_novo"));
    });
}

TEST(FormsConversions, SignPadAndVariantToDouble)
{
    EXPECT_EQ(FormatDoubleSignPad(12), QStringLiteral(" 12"));
    EXPECT_EQ(FormatDoubleSignPad(-1.5), QStringLiteral("-1.5"));
    EXPECT_EQ(FormatDoubleSignPad(0), QStringLiteral(" 0"));
    EXPECT_EQ(FormatDoubleSignPad(1234567.0), QStringLiteral(" 1.23457e+06"));
    EXPECT_EQ(FormatString("%i_%s_F%i", 25, "Apto", 2), QStringLiteral("25_Apto_F2"));
    const QVariant v(25);
    EXPECT_DOUBLE_EQ(VariantToDouble(v), 25.0);
    EXPECT_EQ(v.typeId(), QMetaType::Int);
}

} // namespace
