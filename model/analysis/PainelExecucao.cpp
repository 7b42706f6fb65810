/*
 * Builds the widgets of a run panel and hands them back in a struct, leaving their behaviour to
 * the caller, since no signal is connected here. The caller fills its own column first, because
 * the progress bar and the listing are appended below whatever it already holds.
 */
#include "PainelExecucao.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "platform/charts/Plotvia.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace analysis {

CPainelExecucao MontarPainelExecucao(QWidget* dialogo, QHBoxLayout* layout, QVBoxLayout* esquerda)
{
    CPainelExecucao p;
    p.progresso = new QProgressBar(dialogo);
    p.progresso->setTextVisible(false);
    esquerda->addWidget(p.progresso);
    p.texto = new QTextEdit(dialogo);
    p.texto->setReadOnly(true);
    p.texto->setLineWrapMode(QTextEdit::NoWrap);
    esquerda->addWidget(p.texto, 1);
    // Stretch 0 here against 1 for the right side, so extra width goes to the chart.
    layout->addLayout(esquerda, 0);

    auto* direita = new QVBoxLayout;
    p.grafico = new CPlotvia(dialogo);
    p.grafico->Create(dialogo, QRect(), 6059);
    p.grafico->setMinimumSize(420, 300);
    // Without a strip the chart stands directly over the buttons.
    if (QWidget* faixa = p.grafico->GetStrip())
        direita->addWidget(faixa);
    direita->addWidget(p.grafico, 1);
    auto* botoes = new QDialogButtonBox(dialogo);
    p.iniciar = botoes->addButton(QStringLiteral("&Iniciar"), QDialogButtonBox::ActionRole);
    p.fechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::AcceptRole);
    fw::Dialog::setControlId(p.fechar, fw::IDOK);
    p.fechar->setDefault(true);
    direita->addWidget(botoes);
    layout->addLayout(direita, 1);
    return p;
}

} // namespace analysis
