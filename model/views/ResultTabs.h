#pragma once
// The model windows of tabs over the result views: residuals (regression, Cook's distance, DEA,
// network), equations (estimate function, regression equation, network, bagging) and goodness of
// fit (linear regression, network). Which tabs a window has follows the model when it opens.

#include "model/data/ModelTabView.h"

class CResiduosViewTab : public CModelTabView {
    Q_OBJECT
public:
    explicit CResiduosViewTab(CVantroDoc* doc, QWidget* parent = nullptr);

protected:
    void OnAbaAtivada(fw::View* view) override;
};

class CEquacaoViewTab : public CModelTabView {
    Q_OBJECT
public:
    explicit CEquacaoViewTab(CVantroDoc* doc, QWidget* parent = nullptr);

protected:
    void OnAbaAtivada(fw::View* view) override;
};

class CValoresAjustadosTab : public CModelTabView {
    Q_OBJECT
public:
    explicit CValoresAjustadosTab(CVantroDoc* doc, QWidget* parent = nullptr);
};
