// The sibling import dialog on headers built here: the three protection cases, both formats,
// and headers it refuses.

#include "model/data/MlkImportSettingsDialog.h"

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "model/doc/Property.h"
#include "model/reports/LayoutIrmaos.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A header of the format with the fields the dialog shows, placed by the format's own table.
struct Formato {
    // Goes to LerCabecalho as its second argument and must agree with the layout beside it.
    bool melkon;
    const irmaos::Layout& layout;
};
const Formato kMelkon{true, irmaos::kMelkon};
const Formato kBravel{false, irmaos::kBravel};

// Builds a zero-filled header of exactly the format's length. With tipoSenha 0 the password, the
// protection flag and the kind all stay zero; the two counts can be made negative to get a header
// that must be refused.
QByteArray cabecalho(const Formato& f, int tipoSenha, int variaveis = 7, int dados = 42)
{
    const irmaos::Layout& l = f.layout;
    QByteArray b(l.cabecalho, '\0');
    // The author fills its whole field with no terminator: the field that follows must not join it.
    b.replace(l.autor.offset, l.autor.largura, QByteArray(l.autor.largura, 'A'));
    b.replace(l.autor.offset + l.autor.largura, 4, "ZZZZ");
    // Every replace here puts in as many bytes as it takes out. A different length would shift all
    // later fields and change the header's size.
    b.replace(l.data.offset, 10, "01/02/2003");
    if (tipoSenha > 0) {
        b.replace(l.senha.offset, 6, "Segre\xe7");  // "Segreç" in Windows-1252
        b[l.protegido] = 1;
        // The numbers are stored in little-endian order whatever the machine running the test.
        qToLittleEndian<qint32>(tipoSenha, b.data() + l.tipoSenha);
    }
    qToLittleEndian<qint32>(variaveis, b.data() + l.nvNum);
    qToLittleEndian<qint32>(dados, b.data() + l.nd);
    return b;
}

TEST(ModelDataMlkImport, ReadsBothFormatsAndRefusesShortHeaders)
{
    for (const Formato* f : {&kMelkon, &kBravel}) {
        const auto h = CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 2), f->melkon);
        ASSERT_TRUE(h);
        // The author must end at the field's width: one "Z" more would mean the reader ran into
        // the next field.
        EXPECT_EQ(h->Autor, QString(f->layout.autor.largura, QLatin1Char('A')));
        EXPECT_EQ(h->DataCriacao, QStringLiteral("01/02/2003"));
        EXPECT_EQ(h->Senha, QStringLiteral("Segreç"));
        EXPECT_TRUE(h->Protegido);
        EXPECT_EQ(h->TipoSenha, 2);
        EXPECT_EQ(h->Variaveis, 7);
        EXPECT_EQ(h->Dados, 42);
        // One byte less than the format's header is enough for a refusal; the next two lines
        // refuse negative counts in headers of full length.
        EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 0).left(f->layout.cabecalho - 1), f->melkon));
        EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 0, -1), f->melkon));
        EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 0, 3, -5), f->melkon));
    }
    // A Bravel header is too short for a Melkon one.
    EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(kBravel, 0), true));
}

// Kinds 0 and 1 open unlocked although kind 1 carries a password and the protection flag. Kind 2
// keeps Importar disabled and the author blank until the right password is applied.
TEST(ModelDataMlkImport, PasswordUnlocksOnlyTheSecondKind)
{
    fw::MessageBoxResponder boxes;
    for (const int tipo : {0, 1, 2}) {
        SCOPED_TRACE(tipo);
        // The dialog keeps a pointer to these bytes, so they are declared before it and outlive
        // it.
        const QByteArray b = cabecalho(kMelkon, tipo);
        CMlkImportSettingsDialog dlg;
        dlg.m_pCabecalhoMelkon = &b;
        // Runs while DoModal is waiting; the click at its end is what closes the dialog with IDOK.
        fw::ModalDialogHook hook([&](QDialog*) {
            const bool bloqueado = tipo == 2;
            ASSERT_EQ(dlg.GetSenha() != nullptr, bloqueado);
            EXPECT_EQ(dlg.GetImportar()->isEnabled(), !bloqueado);
            kit::PropertyGridItem* autor = dlg.GetGrade()->FindItem(QStringLiteral("Autor"));
            ASSERT_NE(autor, nullptr);
            EXPECT_EQ(autor->GetValue().isEmpty(), bloqueado);
            // The number of variables is shown even while the header is locked.
            EXPECT_EQ(dlg.GetGrade()->FindItem(QStringLiteral("Número de variáveis"))->GetValue(), QStringLiteral("7"));
            if (bloqueado) {
                quoraltest::screenshot(&dlg, QStringLiteral("importar_melkon"));
                auto* senha = static_cast<CProperty_Password*>(dlg.GetSenha());
                senha->SetValue(QStringLiteral("segreç"));  // the case counts
                senha->Apply();
                QCoreApplication::processEvents();
                // The count covers the whole loop: kinds 0 and 1 must have raised no box, and the
                // wrong password raises the first.
                EXPECT_EQ(boxes.calls().size(), 1u);
                EXPECT_FALSE(dlg.GetImportar()->isEnabled());
                senha->SetValue(QStringLiteral("Segreç"));
                senha->Apply();
                QCoreApplication::processEvents();
                EXPECT_TRUE(dlg.GetImportar()->isEnabled());
                EXPECT_EQ(autor->GetValue(), QString(irmaos::kMelkon.autor.largura, QLatin1Char('A')));
            }
            dlg.GetImportar()->click();
        });
        EXPECT_EQ(dlg.DoModal(), fw::IDOK);
        EXPECT_EQ(dlg.m_nPrimeiro, 1);
        // Left untouched, the range covers the whole file: from the first row, all 42 the header
        // declares.
        EXPECT_EQ(dlg.m_nQuantidade, 42);
    }
    // A short header: a box, and no import.
    const QByteArray curto(1000, '\0');
    CMlkImportSettingsDialog dlg;
    dlg.m_pCabecalhoBravel = &curto;
    // No hook is set here, so DoModal has to return by itself.
    EXPECT_EQ(dlg.DoModal(), fw::IDCANCEL);
}

}  // namespace
