#pragma once
// "Importar modelo do Melkon Windows": what the header of a sibling product's model file says
// (author, creation date, number of variables and of data records), shown before the file is
// converted. A file that may not be opened without its password hides author and date and keeps
// "Importar" disabled until the password is typed.

#include "framework/Dialog.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace kit {
class PropertyGrid;
class PropertyGridItem;
}

class CMlkImportSettingsDialog : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6152, IDC_PRIMEIRO = 6297, IDC_QUANTIDADE = 6296, IDC_GRADE = 6299, ID_DESBLOQUEAR = 6290 };

    // What the dialog reads of a header.
    struct Cabecalho {
        QString Autor;
        QString DataCriacao;
        QString Senha;
        bool Protegido = false;
        int TipoSenha = 0;
        int Variaveis = 0;
        int Dados = 0;
    };
    // Nothing for a buffer shorter than its format's header or with negative counts.
    static std::optional<Cabecalho> LerCabecalho(const QByteArray& buffer, bool melkon);

    explicit CMlkImportSettingsDialog(QWidget* parent = nullptr);

    // The converter's header (not owned; it outlives the dialog). With both set, Melkon's.
    const QByteArray* m_pCabecalhoMelkon = nullptr;
    const QByteArray* m_pCabecalhoBravel = nullptr;
    int m_nPrimeiro = 0;
    int m_nQuantidade = 0;

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnDesbloquear();

    kit::PropertyGrid* GetGrade() const { return m_pGrade; }
    QPushButton* GetImportar() const { return m_pImportar; }
    kit::PropertyGridItem* GetSenha() const { return m_pSenha; }

private:
    kit::PropertyGrid* m_pGrade;
    QPushButton* m_pImportar;
    kit::PropertyGridItem* m_pAutor = nullptr;
    kit::PropertyGridItem* m_pData = nullptr;
    kit::PropertyGridItem* m_pVariaveis = nullptr;
    kit::PropertyGridItem* m_pSenha = nullptr;
    Cabecalho m_Cabecalho;
};
