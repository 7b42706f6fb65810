// The valuation-report data form: seven tab pages over the record form's in-memory report row.
// The form never opens the table; the record form writes the row when it saves the record.
//
//   CFrmUP dlg;
//   dlg.m_strConnection = connection; dlg.m_pLaudo = &laudo; dlg.m_strEndereco = address;
//   dlg.DoModal();   // "Fechar" writes every page shown into the row; Esc drops the page shown
#pragma once

#include "forms/PageEngine.h"
#include "framework/Dialog.h"
#include "framework/SessionEnd.h"

#include "platform/database/Recordset.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace kit {
class NumberEdit;
class PropertySheet;
} // namespace kit

// A page of the form: a table of fields over the report row. Leaving it writes it (page 5 only
// on "Fechar"); texts are cut to the column, a ticked box stores the database's true (-1).
class CFrmUPPage : public forms::CTablePage {
    Q_OBJECT
public:
    explicit CFrmUPPage(const forms::PageDef& def, bool savesOnLeave = true) : CTablePage(def), m_savesOnLeave(savesOnLeave)
    {
    }
    bool OnKillActive() override;

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
    // Lists the rows of the field's lookup table, as db/ reads them for the form's type.
    bool FillList(const forms::FieldDef& field, CDataComboBox& box) override;
    bool SaveField(const forms::FieldDef& field, forms::CFieldEditor& editor) override;
    // Stores a text cut to one character less than the column holds.
    void StoreText(int ordinal, QString text);
    // The number an edit's text reads as (0 when none); a number still being typed is read as it
    // stands, so a sum is taken from numbers the user finished (AoAlterar) or a save ended.
    double Numero(int id) const;
    // Sets a computed value into an edit (a bound one then writes its column); an amount in a
    // currency edit is rounded to centavos first, so it shows and stores what it prints.
    void Definir(int id, double value);
    // Runs `handler` every time the user finishes changing the number edit (a number taken on
    // Enter, on leaving the edit or by a save; never a refused one).
    void AoAlterar(int id, std::function<void()> handler);
    // Moves the labelless edits of a group into a table: `cells` row by row, -1 an empty cell,
    // under the column headings and beside the row headings.
    void Tabela(int groupField, const std::vector<const char*>& columns, const std::vector<const char*>& rows,
                const std::vector<std::vector<int>>& cells);

private:
    bool m_savesOnLeave;
};

// Page 1, identification: the masked O.S., CPF and CNPJ.
class CFrmUP_AbasFrm_Page1 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page1();

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
    void AfterLoad() override;
    bool SaveField(const forms::FieldDef& field, forms::CFieldEditor& editor) override;
};

// Page 2, region and land.
class CFrmUP_AbasFrm_Page2 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page2();

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
};

// Page 3, building and areas: the area totals follow their inputs as the user leaves them.
class CFrmUP_AbasFrm_Page3 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page3();
    bool SalvarDados() override;
    // The sums of leaving one input edit.
    void Somar(int inputId);

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
};

// Page 4, the value: words of the value, the global product and the itemised products.
class CFrmUP_AbasFrm_Page4 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page4();
    bool SalvarDados() override;
    void CalcularValorGlobal();
    void CalcularProdutos();
    void CalcularSomaItemizada();
    void AtualizarExtenso();

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
    void AfterLoad() override;

private:
    kit::NumberEdit* m_produtos[3] = {};
    kit::NumberEdit* m_soma = nullptr;
    QPlainTextEdit* m_extenso = nullptr;
};

// Page 5, diagnosis: written only on "Fechar".
class CFrmUP_AbasFrm_Page5 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page5();
};

// Page 6, documentation.
class CFrmUP_AbasFrm_Page6 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page6();
};

// Page 7, place, date and the two signatories with their CPF and CREA.
class CFrmUP_AbasFrm_Page7 : public CFrmUPPage {
    Q_OBJECT
public:
    CFrmUP_AbasFrm_Page7();
    ~CFrmUP_AbasFrm_Page7() override;

protected:
    void AfterBuild(QGridLayout* pageLayout) override;
    void AfterLoad() override;
    bool FillList(const forms::FieldDef& field, CDataComboBox& box) override;

private:
    void MostrarProfissional(int listId);
    sql::Recordset m_rsProfissionais;
    std::map<int, std::pair<QLineEdit*, QLineEdit*>> m_documentos; // list -> CPF, CREA
};

class CFrmUP : public fw::Dialog, public fw::SessionEnd {
    Q_OBJECT
public:
    explicit CFrmUP(QWidget* parent = nullptr);
    ~CFrmUP() override;

    QString m_strConnection;
    QString m_strEndereco;
    sql::RowAccessor* m_pLaudo = nullptr;

    bool OnInitDialog() override;
    // Writes every page whose window exists, first to last.
    bool SalvarPaginas();
    kit::PropertySheet* sheet() const { return m_sheet; }
    CFrmUPPage* page(int index) const { return m_pages[std::size_t(index)].get(); }
    int pageCount() const { return int(m_pages.size()); }

protected:
    // "Fechar" (button 1).
    void OnOK() override;
    // As "Fechar": every page goes into the row, and the record form asks about its record.
    void OnSessionEnd() override { OnOK(); }
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Not resizable: the designed size, or what the largest page needs when its texts, frames or
    // lists are larger (more dots per inch, a wider face, a look's margins, long entries), so
    // nothing is cut. Every page is built at the start, so the size is the same on every page.
    void ajustarTamanho();

    kit::PropertySheet* m_sheet = nullptr;
    QPlainTextEdit* m_endereco = nullptr;
    std::vector<std::unique_ptr<CFrmUPPage>> m_pages;
};

// The opener of the event page's button 3204: runs the form modally on the row; its result.
int EditarLaudo(QString connection, int idLaudo, sql::RowAccessor* laudo, QString address);
// Enters EditarLaudo in the property-database document's table of windows.
void RegisterLaudoForm();
