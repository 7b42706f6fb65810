// The sibling import dialog on headers built here: the three protection cases, both formats,
// and headers it refuses.

#include "model/data/MlkImportSettingsDialog.h"

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "model/doc/Property.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

struct Formato {
    bool melkon;
    int tamanho, autor, data, senha, protegido, tipo, variaveis, dados;
};
const Formato kMelkon{true, 353072, 101, 353, 1096, 1109, 1112, 44116, 44120};
const Formato kBravel{false, 144576, 71, 303, 1048, 1061, 1064, 32996, 33000};

QByteArray cabecalho(const Formato& f, int tipoSenha, int variaveis = 7, int dados = 42)
{
    QByteArray b(f.tamanho, '\0');
    // The author fills its 50 bytes with no terminator: the date that follows must not join it.
    b.replace(f.autor, 50, QByteArray(50, 'A'));
    b.replace(f.data, 10, "01/02/2003");
    if (tipoSenha > 0) {
        b.replace(f.senha, 6, "Segre\xe7");  // "Segreç" in Windows-1252
        b[f.protegido] = 1;
        qToLittleEndian<qint32>(tipoSenha, b.data() + f.tipo);
    }
    qToLittleEndian<qint32>(variaveis, b.data() + f.variaveis);
    qToLittleEndian<qint32>(dados, b.data() + f.dados);
    return b;
}

TEST(ModelDataMlkImport, ReadsBothFormatsAndRefusesShortHeaders)
{
    for (const Formato* f : {&kMelkon, &kBravel}) {
        const auto h = CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 2), f->melkon);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->Autor, QString(50, QLatin1Char('A')));
        EXPECT_EQ(h->DataCriacao, QStringLiteral("01/02/2003"));
        EXPECT_EQ(h->Senha, QStringLiteral("Segreç"));
        EXPECT_TRUE(h->Protegido);
        EXPECT_EQ(h->TipoSenha, 2);
        EXPECT_EQ(h->Variaveis, 7);
        EXPECT_EQ(h->Dados, 42);
        EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 0).left(f->tamanho - 1), f->melkon));
        EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 0, -1), f->melkon));
        EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(*f, 0, 3, -5), f->melkon));
    }
    // A Bravel header is too short for a Melkon one.
    EXPECT_FALSE(CMlkImportSettingsDialog::LerCabecalho(cabecalho(kBravel, 0), true));
}

TEST(ModelDataMlkImport, PasswordUnlocksOnlyTheSecondKind)
{
    fw::MessageBoxResponder boxes;
    for (const int tipo : {0, 1, 2}) {
        SCOPED_TRACE(tipo);
        const QByteArray b = cabecalho(kMelkon, tipo);
        CMlkImportSettingsDialog dlg;
        dlg.m_pCabecalhoMelkon = &b;
        fw::ModalDialogHook hook([&](QDialog*) {
            const bool bloqueado = tipo == 2;
            ASSERT_EQ(dlg.GetSenha() != nullptr, bloqueado);
            EXPECT_EQ(dlg.GetImportar()->isEnabled(), !bloqueado);
            kit::PropertyGridItem* autor = dlg.GetGrade()->FindItem(QStringLiteral("Autor"));
            ASSERT_NE(autor, nullptr);
            EXPECT_EQ(autor->GetValue().isEmpty(), bloqueado);
            EXPECT_EQ(dlg.GetGrade()->FindItem(QStringLiteral("Número de variáveis"))->GetValue(), QStringLiteral("7"));
            if (bloqueado) {
                quoraltest::screenshot(&dlg, QStringLiteral("importar_melkon"));
                auto* senha = static_cast<CProperty_Password*>(dlg.GetSenha());
                senha->SetValue(QStringLiteral("segreç"));  // the case counts
                senha->Apply();
                QCoreApplication::processEvents();
                EXPECT_EQ(boxes.calls().size(), 1u);
                EXPECT_FALSE(dlg.GetImportar()->isEnabled());
                senha->SetValue(QStringLiteral("Segreç"));
                senha->Apply();
                QCoreApplication::processEvents();
                EXPECT_TRUE(dlg.GetImportar()->isEnabled());
                EXPECT_EQ(autor->GetValue(), QString(50, QLatin1Char('A')));
            }
            dlg.GetImportar()->click();
        });
        EXPECT_EQ(dlg.DoModal(), fw::IDOK);
        EXPECT_EQ(dlg.m_nPrimeiro, 1);
        EXPECT_EQ(dlg.m_nQuantidade, 42);
    }
    // A short header: a box, and no import.
    const QByteArray curto(1000, '\0');
    CMlkImportSettingsDialog dlg;
    dlg.m_pCabecalhoBravel = &curto;
    EXPECT_EQ(dlg.DoModal(), fw::IDCANCEL);
}

}  // namespace
