#pragma once
// The rich-text view: shows, edits, saves and prints a report in the paged editor, and answers
// the ribbon's editing commands, font and colour controls, table gallery and bullets.

#include "framework/Colors.h"
#include "framework/View.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CVantroDoc;
class QPrinter;
class QTextDocument;

namespace fw {
class Archive;
}
namespace rtf {
class Editor;
}

class CTerView : public fw::View {
    Q_OBJECT
public:
    explicit CTerView(fw::Document* doc, QWidget* parent = nullptr);
    ~CTerView() override;

    rtf::Editor* editor() const { return m_pEditor; }

    // The document's file: the editor's text as RTF, whole. Loading a file that is not RTF or
    // is cut short raises an archive error and keeps the text.
    void SerializeText(fw::Archive& ar);
    // An empty text.
    void NewText();
    // Pairs placeholder, value (see rtf::replacePlaceholders).
    void ReplacePlaceholders(const QStringList& pairs);

    // The statistical report of the model's selected regression, with its two charts: replaces
    // the text in one step.
    void GerarRelatorioEstatistico(CVantroDoc* doc);
    // The chart pages of that report, appended to the report being composed.
    void GerarGraficosRelatorio(CVantroDoc* doc);
    // The summary of a projection: the model, the values entered for the independents (one item
    // per independent, in model order) and text variables, and the 19 result items of the
    // projection (caption, value). Writes nothing unless there is one item per independent.
    using ItensRelatorio = std::vector<std::pair<QString, QString>>;
    void GerarResumoProjecao(CVantroDoc* doc, const ItensRelatorio& independentes, const ItensRelatorio& textos,
                             const ItensRelatorio& resultados);

    // The model document of the last statistical report, while it is open.
    QPointer<fw::Document> m_pModelDoc;
    // The report being composed: set only while a report is written.
    std::unique_ptr<QTextDocument> m_pRtfDocument;
    // Colours the colour buttons apply: text colour, and highlight (-1: none).
    fw::ColorRef m_clrText;
    qint64 m_clrBack = -1;

    // Printing: the editor's pages, each as on paper.
    // Each page prints in its own orientation; the printer is turned back after the run.
    bool OnPreparePrinting(fw::PrintInfo& info) override;
    void OnPrepareDC(QPainter& painter, fw::PrintInfo* info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnFilePageSetup();

    // Editor command family: forward and update.
    void OnEditorCommand(int command);
    void OnUpdateEditorCommand(fw::CmdUI& ui, int command);

private:
    void buildCommandMap();
    void buildFormatControls();
    void mostrarRelatorio(const QByteArray& rtfTexto);
    // Turns the printer to the orientation of the page (from 0), when it has another.
    void orientar(QPrinter* printer, int page);

    rtf::Editor* m_pEditor;
    // The printer's orientation before a run turned it, restored when the run ends (-1: none).
    int m_nOrientacaoAntes = -1;
};
