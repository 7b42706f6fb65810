// The tab pages of the record forms: the shared address, event, condominium and inspection pages
// and the type pages, each a configuration of the page engine with its own hooks.
#pragma once

#include "PageTables.h"

#include "db/PhotoStaging.h"

#include "platform/database/Recordset.h"
#include "platform/files/Identity.h"

#include <QHash>
#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
namespace kit {
class PhotoButton;
}

class CFrmEndereco_AbasFrm_Page1 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmEndereco_AbasFrm_Page1();
    ~CFrmEndereco_AbasFrm_Page1() override;
    std::int32_t* m_pIdEndereco = nullptr;
    bool OnInitDialog() override;
    bool CarregarDados() override;
    // The one-line address from what the page shows ("Rua Direita - 12, Alfa / AB").
    QString MontarEndereco();
    QString m_strEndereco;
    // A user's choice of UF: the municipalities of that UF, its first one chosen.
    void OnSelChangeUF();

protected:
    bool LoadsOnInit() const override { return false; }
    bool FillList(const forms::FieldDef& field, CDataComboBox& box) override;
    bool SaveField(const forms::FieldDef& field, forms::CFieldEditor& editor) override;

private:
    bool fillMunicipios(CDataComboBox& box, int ufId);
    int selectedUfId() const;
    int m_ufListed = -1; // UF Id the municipality list holds (0: all)
};

class CFrmEvento_AbasFrm_Page2 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmEvento_AbasFrm_Page2();
    std::int32_t* m_pIdEvento = nullptr;
    std::int32_t* m_pIdLaudo = nullptr;
    CFrmEndereco_AbasFrm_Page1* m_pEndereco = nullptr;
    sql::RowAccessor* m_pLaudo = nullptr;
    // Button 3204: the valuation-report form on the form's report row.
    void OnEditarLaudo();
    // The report row's edits count as the record's until the form saves or reloads it.
    bool IsRecordChanged() const override;
    void ClearChanged() override;

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
    void AfterLoad() override { m_bLaudoAlterado = false; }

private:
    QPushButton* m_editarLaudo = nullptr;
    bool m_bLaudoAlterado = false; // the report form changed the row since it was read or written
};

class CFrmCondominio_AbasFrm_Page3 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmCondominio_AbasFrm_Page3() : CTablePage(forms::kPaginaCondominio) {}
    std::int32_t* m_pIdCondominio = nullptr;
};

// The inspection row and the four photos. Chosen photos are copied into the photo folder when
// the form saves; a stored position without a photo shows the program's placeholder picture.
class CFrmVistoria_AbasFrm_PageLast : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmVistoria_AbasFrm_PageLast();
    ~CFrmVistoria_AbasFrm_PageLast() override;
    std::int32_t* m_pIdVistoria = nullptr;
    int m_nTipoImovel = 1;
    QString m_strFotosPath;
    QString m_strFilter;
    // Set by the form while it saves: the photos copied go back if its write rolls back.
    PhotoStaging* m_pFotos = nullptr;

    bool CarregarDados() override;
    bool SalvarDados() override;
    bool IsRecordChanged() const override;
    void ClearChanged() override;
    // Inside the form's write, before its rows: puts the photos SalvarDados copied in place, and
    // takes the files the positions let go (see PhotoStaging::PutInPlace). The refusal, when one
    // cannot go, or when a changed position of the inspection row `idVistoria` (0: not written
    // yet) no longer holds the name read.
    std::optional<PhotoStaging::Refusal> ColocarFotos(PhotoStaging& fotos, qint64 idVistoria);
    // Tells the user, once the write rolled back, why the photo could not go, naming its position.
    // For a photo another save put under its name since the record was read, asks whether to read
    // the record again: true for "Sim"; with "Não" the next save puts the user's photo there.
    bool TratarRecusaDeFoto(const PhotoStaging::Refusal& recusa);
    // Tells the user, once the write went through, of each photo that could not take its name in
    // the folder (PhotoStaging::Commit). Before ClearChanged.
    void TratarFotosSemNome(const std::vector<PhotoStaging::Refusal>& semNome);

    void OnEscolherFoto(int position); // 1..4
    void OnIncluirFoto();
    void OnExcluirFoto();
    void OnAmpliarFoto();
    void MostrarFoto(int position, bool relative);

    // What each position holds: a stored name, a chosen full path, or empty.
    const QString& positionText(int position) const { return m_strFoto[position - 1]; }
    bool positionChanged(int position) const { return m_bChanged[position - 1]; }
    kit::PhotoButton* photoButton(int position) const { return m_foto[position - 1]; }

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
    bool FillList(const forms::FieldDef& field, CDataComboBox& box) override;

private:
    // Copies the chosen photos of the changed positions into the photo folder; the positions that
    // could not be copied, each with the system's reason (0 when none is known).
    std::vector<std::pair<int, int>> copiarFotos(int recordId);
    // Runs a step on the photo folder under the "Salvar fotos" window.
    void comEspera(const std::function<void()>& passo);
    void mostrarMiniatura(int position);
    std::array<bool, 4> m_bChanged{};
    std::array<int, 4> m_vezMiniatura{}; // each showing of a position's photo, so that a late look-up fills only its own
    std::array<QString, 4> m_strFoto;
    std::array<kit::PhotoButton*, 4> m_foto{};
    std::array<QString, 4> m_strGravada; // what the save put into each changed position's column
    std::array<QString, 4> m_strLida;    // the name each column holds, as read or last written
    std::array<QString, 4> m_strDeixada; // the stored name the save let go from each position
    std::array<bool, 4> m_bApagar{};     // the stored file goes from the folder with the rows
    // The stored photos as the user saw them, by name: a save replaces only those files.
    QHash<QString, std::optional<files::Identity>> m_vistas;
};

class CFrmApartamentos_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmApartamentos_AbasFrm_Page4() : CTablePage(forms::kPaginaApartamentos4) {}
};

class CFrmApartamentos_AbasFrm_Page5 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmApartamentos_AbasFrm_Page5() : CTablePage(forms::kPaginaApartamentos5) {}
};

class CFrmArmazens_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmArmazens_AbasFrm_Page4() : CTablePage(forms::kPaginaArmazens4) {}
};

class CFrmEscritorios_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmEscritorios_AbasFrm_Page4() : CTablePage(forms::kPaginaEscritorios4) {}
};

class CFrmGaragens_AbasFrm_Page4 : public forms::CTablePage {
    Q_OBJECT
public:
    CFrmGaragens_AbasFrm_Page4() : CTablePage(forms::kPaginaGaragens4) {}
};

// Whether thumbnails draw the file: a readable picture of one of the photo types, told by the
// extension in any case: of `nome` when given (the photo's name, for its file read under another).
bool DesenhaMiniatura(const QString& path, const QString& nome = QString());

// Draws the photo, shrunk to fit and centred, into the image (white first) and gives the button
// the image. A missing or unreadable file leaves it white.
void CarregarMiniatura(const QString& path, QImage& image, kit::PhotoButton* button);

// Dialog 514: one photo at a large size with its path.
class CFrmShowFoto : public fw::Dialog {
    Q_OBJECT
public:
    explicit CFrmShowFoto(QWidget* parent = nullptr);
    QString m_strFoto;
    bool OnInitDialog() override;
    void CarregarFoto();

private:
    kit::PhotoButton* m_thumb;
    QImage m_image;
    class QLineEdit* m_path;
    CLabelStyle m_lblTitulo, m_lblPath;
};
