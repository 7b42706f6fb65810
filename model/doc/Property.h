#pragma once
// The property values of the modelling dialogs' property grids: a password checked against the
// model's, a choice that tells its owner, the search's transformations and the linked variables
// as check lists, a number and a text. Each takes what the user typed when an edit is committed
// (Apply).

#include "widgets/PropertyGridItem.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class COpcoesCalculoRL;
class CModeloVariaveis;

namespace fw {
class CommandTarget;
}

// A window that takes the program's own notices of its property values and grid cells. They
// arrive queued, after the handler that raised them, and are dropped once the window is gone.
class CJanelaNotificacao {
public:
    virtual ~CJanelaNotificacao() = default;
    virtual void OnNotificacao(int mensagem, qint64 primeiro, qint64 segundo) = 0;
};
// Queues the notice for the window (a QObject that is a CJanelaNotificacao); nothing when the
// window is null, gone or takes no notices.
void PostarNotificacao(QObject* janela, int mensagem, qint64 primeiro, qint64 segundo);

// The model's password: the cell shows a mask and starts empty, never the stored value. A typed
// text that matches the stored password (ConferirSenha, case-sensitive) posts command 6290 to the
// window; any other shows "A senha não é valida! Tente novamente.".
class CProperty_Password : public kit::PropertyGridItemPassword {
public:
    CProperty_Password(const QString& name, const std::wstring& senha, fw::CommandTarget* janela);
    void Apply();

protected:
    void OnCommit() override { Apply(); }

private:
    std::weak_ptr<fw::CommandTarget*> m_janela;
    std::wstring m_strSenha;
};

// A choice; Apply keeps the chosen index and tells the window (notice 1: the id, the index).
class CProperty_ComboBox : public kit::PropertyGridItem {
public:
    CProperty_ComboBox(const QString& name, const QString& description, int notifyId, QObject* janela);
    void Apply();
    int GetSelecao() const { return m_nSelecao; }

protected:
    void OnCommit() override { Apply(); }

private:
    int m_nNotifyId;
    int m_nSelecao = -1;
    QPointer<QObject> m_janela;
};

// The transformations the regression search may try: "1/x" … "1/x½" (item data 1 to 6),
// checked as the options' flags of codes 2 to 7.
class CProperty_ComboFitLR : public kit::PropertyGridItemCheckList {
public:
    CProperty_ComboFitLR(const COpcoesCalculoRL& opcoes, const QString& name, const QString& description);
};

// A number with its decimals (0: a whole number), in the user's notation.
class CProperty_Number : public kit::PropertyGridItemNumber {
public:
    CProperty_Number(const QString& name, const QString& description, double value, int decimals);
    void Apply();
    const QString& GetTexto() const { return m_strTexto; }

protected:
    void OnCommit() override { Apply(); }

private:
    QString m_strTexto;
};

class CProperty_String : public kit::PropertyGridItem {
public:
    CProperty_String(const QString& name, const QString& description, const QString& text);
    void Apply();
    const QString& GetTexto() const { return m_strTexto; }

protected:
    void OnCommit() override { Apply(); }

private:
    QString m_strTexto;
};

// The numeric variables of a model (text variables left out), item data 0, 1, 2 … over them.
class CProperty_ComboVarVinc : public kit::PropertyGridItemCheckList {
public:
    CProperty_ComboVarVinc(const CModeloVariaveis& variaveis, const QString& name, const QString& description);
};
