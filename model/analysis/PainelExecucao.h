#pragma once
// The bagging and pruning dialogs' shared look: beside their own fields (the left column), a
// progress bar and a read-only listing under them, and on the right the run's chart over the
// "Iniciar" and "Fechar" buttons.

class CPlotvia;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class QWidget;

namespace analysis {

struct CPainelExecucao {
    QProgressBar* progresso = nullptr;
    QTextEdit* texto = nullptr;
    CPlotvia* grafico = nullptr;
    QPushButton* iniciar = nullptr;
    QPushButton* fechar = nullptr; // the dialog's default button, id IDOK
};

// Completes the left column with the progress bar and the listing, puts it into the layout and
// builds the right side; the chart takes id 6059.
CPainelExecucao MontarPainelExecucao(QWidget* dialogo, QHBoxLayout* layout, QVBoxLayout* esquerda);

} // namespace analysis
