// One picture per tab of each form, and the photo view.
#include "FormsFixture.h"

#include "support/TextFit.h"
#include "widgets/PhotoButton.h"
#include "support/Prazo.h"

#include "framework/ProgramFolder.h"

#include <QDir>

using namespace formstest;

namespace {

class FormsScreenshots : public FormsTest {};

template <class Form>
void shootTabsOnce(FormsScreenshots* t, Form& f, const QString& name)
{
    for (int i = 0; i < f.sheet()->GetPageCount(); ++i) {
        f.sheet()->SetActivePage(i);
        QCoreApplication::processEvents();
        // The thumbnails decode in the background.
        for (int p = 1; p <= 4 && i == f.sheet()->GetPageCount() - 1; ++p)
            (void)QTest::qWaitFor([&] { return !f.paginaVistoria().photoButton(p)->IsLoading(); },
                                  quoraltest::limiteMs(5000));
        for (const QString& c : quoraltest::cutTexts(&f))
            ADD_FAILURE() << name.toStdString() << " tab " << i + 1 << ": " << c.toStdString();
        quoraltest::screenshot(&f, QStringLiteral("%1_tab%2").arg(name).arg(i + 1));
    }
    (void)t;
}

// Every tab shot as it is, then checked again with every text larger (more dots per inch, a wider
// face): no label, check box, button or list shows a cut text either way.
template <class Form>
void shootTabs(FormsScreenshots* t, Form& f, const QString& name)
{
    shootTabsOnce(t, f, name);
    quoraltest::enlargeTexts(&f, 1.3);
    shootTabsOnce(t, f, name + QStringLiteral("_maior"));
}

TEST_F(FormsScreenshots, EveryTabOfEveryFormShowsItsTextsWhole)
{
    addThree();
    // An inspector with a long name, and one of two namesakes (told apart by their CPF) chosen in
    // the record shown.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Nome, Categoria) VALUES "
                                "('Maria Aparecida dos Santos Albuquerque', 2)"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Nome, CPF, Categoria) VALUES "
                                "('Maria Aparecida dos Santos', '321.321.321-00', 2)"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Nome, CPF, Categoria) VALUES "
                                "('Maria Aparecida dos Santos', '123.123.123-00', 2)"));
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Responsavel_Vistoria = ? WHERE Id = (SELECT "
                                "Id_Vistoria FROM TAB_Apartamentos WHERE Id = ?)"),
                 {conn.lastInsertId(), m_ids[1]});
    auto& apto = open<CFrmApartamentos>(m_ids[1], 1);
    EXPECT_EQ(apto.sheet()->GetPageCount(), 6);
    shootTabs(this, apto, QStringLiteral("FrmApartamentos"));
    auto& armazem = open<CFrmArmazens>(0, 9);
    EXPECT_EQ(armazem.sheet()->GetPageCount(), 5);
    shootTabs(this, armazem, QStringLiteral("FrmArmazens"));
    auto& escritorio = open<CFrmEscritorios>(0, 5);
    shootTabs(this, escritorio, QStringLiteral("FrmEscritorios"));
    auto& garagem = open<CFrmGaragens>(0, 8);
    shootTabs(this, garagem, QStringLiteral("FrmGaragens"));
    shootTabs(this, open<CFrmGlebas>(0, 6), QStringLiteral("FrmGlebas"));
    shootTabs(this, open<CFrmImoveis_Rurais>(0, 7), QStringLiteral("FrmImoveis_Rurais"));
    shootTabs(this, open<CFrmLojas>(0, 4), QStringLiteral("FrmLojas"));
    shootTabs(this, open<CFrmLotes>(0, 3), QStringLiteral("FrmLotes"));
    shootTabs(this, open<CFrmMoradias>(0, 2), QStringLiteral("FrmMoradias"));
    shootTabs(this, open<CFrmSitios_Historicos>(0, 10), QStringLiteral("FrmSitios_Historicos"));
    CFrmShowFoto foto;
    foto.m_strFoto = QDir(fw::ProgramFolder()).filePath(QStringLiteral("noimage.png"));
    foto.OnInitDialog();
    foto.show();
    quoraltest::screenshot(&foto, QStringLiteral("FrmShowFoto"));
}

} // namespace
