#pragma once
// "Análise da Variância": the analysis-of-variance table of the selected model, with the table's
// looks (bold header, sort arrow, minimum and fitted column widths, row colours, sorting by a
// column). Nothing it changes reaches the model.

#include "framework/Dialog.h"

#include <QColor>

class CModelo;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QTreeWidget;

class CAnaliseVarianciaDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6149 };

    CAnaliseVarianciaDlg(const CModelo& modelo, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // The minimum column width, 0 to 100: a width outside is refused with the framework's message.
    void DoDataExchange(fw::DataExchange& dx) override;

    QTreeWidget* Lista() const { return m_lista; }
    // A click on a column's header: the same column again while ascending sorts descending; the
    // right button keeps the header's direction.
    void OrdenarPor(int coluna, bool botaoDireito = false);
    void AjustarColunas();
    void DefinirCores(const QColor& texto, const QColor& fundo);

    int m_nLarguraMinima = 0;
    int m_nColunaOrdenada = -1;
    bool m_bAscendente = true;

private:
    void aplicarNegrito();
    void aplicarLarguraMinima();

    const CModelo& m_Modelo;
    QTreeWidget* m_lista = nullptr;
    QLabel* m_nota = nullptr;
    QCheckBox* m_negrito = nullptr;
    QCheckBox* m_seta = nullptr;
    QCheckBox* m_largura = nullptr;
    QLineEdit* m_editLargura = nullptr;
    QComboBox* m_coluna = nullptr;
    QColor m_clrTexto;
    QColor m_clrFundo;
};
