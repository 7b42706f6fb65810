/*
 * Sets up the grid values and says what each does with a committed edit. The password and the
 * combo box report to a window they do not own, the first through a life token and a posted
 * command, the second through a QPointer and a queued notice, so the window may go away first. The
 * number and the text only keep what was typed, and the check lists only receive their starting
 * items.
 */
#include "Property.h"

#include "ModelDocStrings.h"

#include "framework/CommandTarget.h"
#include "framework/MessageBox.h"
#include "model/Modelo.h"
#include "model/SenhaModelo.h"

#include <QMetaObject>

void PostarNotificacao(QObject* janela, int mensagem, qint64 primeiro, qint64 segundo)
{
    if (!janela || !dynamic_cast<CJanelaNotificacao*>(janela))
        return;
    // Bound to the window as context: Qt drops the call when the window is deleted first.
    QMetaObject::invokeMethod(
        janela,
        [janela, mensagem, primeiro, segundo] {
            // Cast again when the call runs, because the captured pointer is a plain QObject.
            if (auto* destino = dynamic_cast<CJanelaNotificacao*>(janela))
                destino->OnNotificacao(mensagem, primeiro, segundo);
        },
        Qt::QueuedConnection);
}

CProperty_Password::CProperty_Password(const QString& name, const std::wstring& senha, fw::CommandTarget* janela)
    : kit::PropertyGridItemPassword(name), m_strSenha(senha)
{
    // With no window the token stays empty and Apply, after a right password, posts nothing.
    if (janela)
        m_janela = janela->lifeToken();
    SetDescription(QStringLiteral("Senha para acesso.\nDigite a senha para acesso ao modelo."));
}

void CProperty_Password::Apply()
{
    if (!ConferirSenha(m_strSenha, GetValue().toStdWString())) {
        fw::AfxMessageBox(modeldoc::IDS_SENHA_NAO_VALIDA);
        return;
    }
    if (auto alive = m_janela.lock(); alive && *alive)
        fw::postCommand(*alive, 6290);
}

CProperty_ComboBox::CProperty_ComboBox(const QString& name, const QString& description, int notifyId, QObject* janela)
    : kit::PropertyGridItem(name), m_nNotifyId(notifyId), m_janela(janela)
{
    SetDescription(description);
    SetFlags(HasComboButton);
}

void CProperty_ComboBox::Apply()
{
    // Stored before the notice is queued, so a window that asks GetSelecao on receiving it finds
    // the choice; until the first Apply it is -1.
    m_nSelecao = GetCurrentIndex();
    if (m_janela)
        PostarNotificacao(m_janela, 1, m_nNotifyId, m_nSelecao);
}

CProperty_ComboFitLR::CProperty_ComboFitLR(const COpcoesCalculoRL& opcoes, const QString& name,
                                           const QString& description)
    : kit::PropertyGridItemCheckList(name)
{
    SetDescription(description);
    const char* nomes[] = {"1/x", "Ln(x)", "x²", "x½", "1/x²", "1/x½"};
    for (int i = 0; i < 6; ++i) {
        AddConstraint(QString::fromUtf8(nomes[i]), i + 1);
        // Three numberings meet here: "1/x" is item 0, data 1 and flag 2, and "1/x½" is item 5,
        // data 6 and flag 7.
        SetCheck(i, opcoes.Transformacoes[i + 2]);
    }
    ClearModified();
}

// With 0 decimals the fraction is cut, not rounded: 12.9 becomes 12 and -12.9 becomes -12.
CProperty_Number::CProperty_Number(const QString& name, const QString& description, double value, int decimals)
    : kit::PropertyGridItemNumber(name, decimals == 0 ? double(qint64(value)) : value, decimals)
{
    SetDescription(description);
    ClearModified();
}

// GetTexto is empty until the first commit, unlike the text property's, which starts with the
// given text.
void CProperty_Number::Apply()
{
    m_strTexto = GetValue();
}

CProperty_String::CProperty_String(const QString& name, const QString& description, const QString& text)
    : kit::PropertyGridItem(name, text), m_strTexto(text)
{
    SetDescription(description);
}

void CProperty_String::Apply()
{
    m_strTexto = GetValue();
}

CProperty_ComboVarVinc::CProperty_ComboVarVinc(const CModeloVariaveis& variaveis, const QString& name,
                                               const QString& description)
    : kit::PropertyGridItemCheckList(name)
{
    SetDescription(description);
    qint64 n = 0;
    for (std::size_t v = 0; v < variaveis.Nome.size(); ++v) {
        // A text variable is skipped without using up a number: for A numeric, B text and C
        // numeric, C gets 1. A variable beyond the end of Tipo is listed as numeric.
        if (Eigen::Index(v) < variaveis.Tipo.size() && variaveis.Tipo[Eigen::Index(v)] == 2)
            continue;
        AddConstraint(QString::fromStdWString(variaveis.Nome[v]), n++);
    }
    ClearModified();
}
