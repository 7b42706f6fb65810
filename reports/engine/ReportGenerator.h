// A printed report as an ordered list of sections, each read from one template: a first
// page, body sections (a grid may spread one over several pages) and a last page. It pages
// them, draws one page on a painter, finds objects by name and prints the whole report.
//
//   CReportGenerator report;
//   report.LoadFromPath(folder + "/LAUP_pag1.rpt", CReportGenerator::kBody);
//   const int pages = report.Paginate();
//   report.SetFieldText("Nome_Cliente", name);
//   report.DrawPage(painter, 1);
#pragma once

#include "DrawObject.h"
#include "TemplateParser.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDrawGrid;
class QIODevice;
class QPainter;
class QPrinter;

// One section: its objects in drawing order and the pages it was given.
class CContainer {
public:
    explicit CContainer(int type) : m_nType(type) {}
    DrawObjectList m_Objects;
    int m_nType;          // CReportGenerator::SectionType
    int m_nFirstPage = 0; // -1 when the section is not printed
    int m_nLastPage = 0;

    std::vector<CDrawGrid*> Grids() const;
};

using CContainerArray = std::vector<std::unique_ptr<CContainer>>;

// Reads template files: Windows-1252 text, at most 1 MiB.
class CTextFile {
public:
    static constexpr qint64 kMaxTemplateBytes = 1 << 20;

    explicit CTextFile(const QString& defaultExt = QString(), const QString& lineEnd = QStringLiteral("\n"));
    virtual ~CTextFile() = default;

    // Asks for a path when it is empty; false with the error text set when the file cannot be read.
    bool ReadLines(QString& path, QStringList& lines);
    // The file dialog (save or open); false when cancelled.
    virtual bool AskFileName(bool save, QString& path);
    QString GetErrorText() const { return m_strError; }
    void ClearError() { m_strError.clear(); }
    QString GetDefaultExt() const { return m_strDefaultExt; }

private:
    QString m_strError;
    QString m_strDefaultExt;
    QString m_strLineEnd;
};

class CReportGenerator {
public:
    enum SectionType { kBody = 0, kFirstPage = 1, kLastPage = 2 };

    CReportGenerator() = default;
    virtual ~CReportGenerator();
    CReportGenerator(const CReportGenerator&) = delete;
    CReportGenerator& operator=(const CReportGenerator&) = delete;

    QString GetTitle() const { return m_strTitle; }
    // A generator that already has a title is emptied first.
    void SetTitle(const QString& title);

    // A template file as a body section; an empty path asks for one.
    bool Load(const QString& path);
    bool LoadFromPath(const QString& path, int type);
    // Templates held in memory; pictures they name resolve inside `folder`.
    bool LoadFromText(QStringView text, int type, const QString& folder = QString());
    bool LoadFromArray(const QStringList& lines, int type, const QString& folder = QString());
    // The rest of an open device, taken as UTF-16 text.
    bool LoadFromFile(QIODevice& file, int type, const QString& folder = QString());
    // The resource ":/RG_REPORT/<id>" (UTF-16 text); its pictures resolve beside it.
    bool LoadFromResource(int id, int type);

    // Shares the rows among the grids of that name: first page, body, last page.
    bool FillGrid(const QString& name, const QStringList& rows);
    // Sets the text of the field of that name (section -1: the first found); always 0.
    int SetFieldText(const QString& name, const QString& text, int section = -1);
    void RemoveAll();
    void ClearData();

    // Prints every page as one document named by the title. False only when a page could
    // not be started (the document is then aborted); a printer that refuses the document
    // prints nothing.
    bool Print(QPrinter& printer);
    // The default printer, without a dialog; nothing when there is none.
    int PrintDefault();
    // Draws the section holding the page at the painter's own resolution.
    void DrawPage(QPainter& painter, int page);
    int Paginate();

    int GetSectionCount() const { return static_cast<int>(m_Sections.size()); }
    int GetObjectCount(int section) const;
    QString GetObjectName(int object, int section) const;
    int GetObjectType(const QString& name, int section = -1) const;
    int GetGridColumnCount(const QString& name, int section = -1) const;
    // The section takes the object; for a section that does not exist the caller keeps it.
    bool AddObject(std::unique_ptr<CDrawObject>& object, int section);

    void SetErrorText(const QString& text) { m_strError = text; }
    QString GetErrorText() const { return m_strError; }
    CContainerArray& GetSections() { return m_Sections; }

    CDrawObject* FindObject(const QString& name, int section = -1) const;
    bool AddSection(const QStringList& lines, int type, const QString& folder);
    bool CanAddSection(int type) const;
    CContainer* FindSectionForPage(int page) const;
    bool HasEmptyGrid(int section) const;
    void SetGridPageBase(int section, int page);

private:
    QString m_strTitle;
    CContainerArray m_Sections;
    QString m_strError;
};
