#pragma once
// The dialogs of the workbook import: the choice of workbooks and folders, the review of the
// chosen workbooks' headers and the progress window of the running import.

#include "ImportadorPlanilhas.h"

#include "framework/Dialog.h"
#include "widgets/EditListBox.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace kit {
class FileList;
class FolderTree;
class PathButtons;
class PropertyGrid;
} // namespace kit

// The workbooks and folders to import, chosen in a folder tree and a file list.
class CImportXlsDlg : public fw::Dialog {
    Q_OBJECT
public:
    explicit CImportXlsDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnSelecionarPasta();

    // The folder of the folder browser; also shown in the list once chosen.
    QString m_strPasta;
    // The paths chosen (filled on "Importar"); not owned, set by the caller.
    QStringList* m_pListaPlanilhas = nullptr;

    kit::FileList* fileList() const { return m_list; }
    kit::FolderTree* folderTree() const { return m_tree; }
    // The file types the list shows: the workbooks first, then every file.
    QComboBox* tipos() const { return m_tipos; }

private:
    kit::PathButtons* m_path;
    kit::FolderTree* m_tree;
    kit::FileList* m_list;
    QComboBox* m_tipos;
};

// The workbook list of the review dialog: a selection change sends command 32513.
class CCustomImpEditListBox : public kit::EditListBox {
    Q_OBJECT
public:
    explicit CCustomImpEditListBox(QWidget* parent = nullptr);
    void OnSelectionChanged();
};

// The headers of the chosen workbooks; "Importar" confirms the import of those left listed.
class CImportarDadosDlg : public fw::Dialog {
    Q_OBJECT
public:
    explicit CImportarDadosDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void AtualizarPropriedades();
    void OnEditarPlanilha();

    // The records of the import; not owned. On "Importar", the records still listed stay in
    // the vector (in their order), the others are dropped.
    std::vector<DadosPlanilhaImportacao>* m_pPlanilhas = nullptr;

    CCustomImpEditListBox* lista() const { return m_lista; }
    kit::PropertyGrid* propriedades() const { return m_grid; }

private:
    int selecionada() const;
    CCustomImpEditListBox* m_lista;
    kit::PropertyGrid* m_grid;
};

// The progress window of the import: a bar for the workbooks, one for the rows of the current
// sheet and the log. The work runs on a worker thread while the window is up; "Cancelar" asks
// it to stop after the current row, or ends the reading of a workbook at once.
class CRelatorioImpDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRelatorioImpDlg(QWidget* parent = nullptr);

    // Runs the work on a worker thread and returns when it ends; the application takes no
    // other input meanwhile.
    void run(const std::function<void()>& work);

    // Thread-safe: each may be called from the worker.
    void setPlanilha(int index, const QString& name);
    void setLinha(int row, int total);
    void appendLog(const QString& line);

    const std::atomic<bool>& stopFlag() const { return m_stop; }
    void requestStop();

    QLabel* texto() const { return m_texto; }
    QProgressBar* barraPlanilhas() const { return m_barPlanilhas; }
    QProgressBar* barraLinhas() const { return m_barLinhas; }
    QTextEdit* log() const { return m_log; }
    QPushButton* cancelar() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* m_texto;
    QProgressBar* m_barPlanilhas;
    QLabel* m_arquivo;
    QProgressBar* m_barLinhas;
    QTextEdit* m_log;
    QPushButton* m_cancel;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};
