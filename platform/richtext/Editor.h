#pragma once
// The paged rich-text editor: a QTextEdit that lays its document out on the pages of the
// document's page setup (or flows it to the window), draws a header and footer on each page,
// paints any page for printing, and answers the editor command numbers of EditorCommands.h.

#include "PageSetup.h"
#include "RtfReader.h"

#include <QPageLayout>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace rtf {

class Editor : public QTextEdit {
    Q_OBJECT
public:
    explicit Editor(QWidget* parent = nullptr);
    ~Editor() override;

    // Content. Loading keeps the old text when the bytes cannot be read; both clear the
    // modified flag and the undo history.
    ReadStatus loadRtf(QByteArrayView bytes);
    QByteArray saveRtf() const;
    void newText();

    // Pages.
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup& setup);
    // Takes the paper size of a printer's layout; margins and header stay the document's.
    void setPaper(const QPageLayout& layout);
    bool isPageMode() const { return m_pageMode; }
    void setPageMode(bool on);
    int zoom() const { return m_zoom; }
    void setZoom(int percent); // 25 … 400
    // The pages as printed. A section of the file may state its own orientation: each run of
    // sections lying otherwise than the paper (wider than high is landscape) is laid out and
    // printed on the paper turned, at its width. The view lays the whole text out on the paper.
    int pageCount() const;
    // Paints printed page `page` (from 0) with its header and footer into `target` (the whole
    // sheet, in the painter's coordinates), as on paper.
    void drawPage(QPainter& painter, int page, const QRectF& target) const;
    // Page of the caret in the view, from 0.
    int currentPage() const;
    // The orientation printed page `page` (from 0) lies in.
    QPageLayout::Orientation pageOrientation(int page) const;

    // Editor commands (numbers of EditorCommands.h). Unknown numbers are unavailable.
    bool isCommandAvailable(int command) const;
    bool isCommandOn(int command) const;
    // Runs the command when it is available; false otherwise.
    bool executeCommand(int command);

    // Caret format and the formats the ribbon applies to the selection (or the caret).
    QString currentFontFamily() const;
    int currentFontSizeTwips() const;
    QColor currentTextColor() const;      // the automatic colour reads as the palette's text colour
    QColor currentHighlightColor() const; // invalid when none
    void setFontFamily(const QString& family);
    void setFontSizeTwips(int twips);
    void setTextColor(const QColor& color);
    void setHighlightColor(const QColor& color); // invalid: removes the highlight
    void insertTable(int rows, int columns);
    bool bulletsOn() const;
    void setBullets(bool on);

    // Find and replace from the caret; wraps once around the text.
    bool findText(const QString& text, QTextDocument::FindFlags flags = {});
    bool replaceNext(const QString& text, const QString& replacement, QTextDocument::FindFlags flags = {});
    int replaceAll(const QString& text, const QString& replacement, QTextDocument::FindFlags flags = {});
    QString lastSearch() const { return m_lastSearch; }

signals:
    // The page count or the page of the caret changed.
    void pagesChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void applyLayout();
    void ensurePaged() const;
    void updateMargins();
    double pageHeight() const;
    double pageWidth() const;
    void drawDecorations(QPainter& p, int page, double top, double width, const PageSetup& setup) const;
    QTextDocument* pagedDocument() const;
    // A run of sections of one orientation as printed: its text laid out on its paper.
    struct PrintPart {
        QTextDocument* doc;
        std::unique_ptr<QTextDocument> own; // a copy holding the run alone, when the text turns
        PageSetup setup;
        QPageLayout::Orientation orientation;
    };
    const std::vector<PrintPart>& printParts() const;
    // The part printing page `page`, which becomes the page's number within it.
    const PrintPart* partOf(int& page) const;
    void dropPrintCopies();
    void mergeFormat(const QTextCharFormat& f);
    void runFindDialog(bool replace);
    void insertPicture();
    QTextTable* currentTable() const;

    bool m_pageMode = true;
    int m_zoom = 100;
    QString m_lastSearch;
    QTextDocument::FindFlags m_lastFlags;
    mutable std::unique_ptr<QTextDocument> m_printCopy; // flow mode: a paged copy for printing
    mutable std::vector<PrintPart> m_printParts;
    class ZoomDevice;
    std::unique_ptr<ZoomDevice> m_zoomDevice;
};

// Lays a document out on the pages of a setup (paper size, margins) at a given scale.
void paginate(QTextDocument& doc, const PageSetup& setup, double scale = 1.0);

} // namespace rtf
