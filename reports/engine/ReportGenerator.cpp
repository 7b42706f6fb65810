/*
 * Builds a report from templates and turns it into pages. Each load reads its input as lines, lets
 * ParseTemplateLines make objects of them and files these as one section, a first page in front
 * and a last page at the end. FillGrid and SetFieldText then bring in the data, and Paginate turns
 * the row counts into page ranges stored in the sections. DrawPage looks a page up in those
 * ranges, so Paginate has to run again after sections or rows change; Print does that itself.
 */
#include "ReportGenerator.h"

#include "DrawGrid.h"

#include "framework/FileDialog.h"
#include "framework/ProgramFolder.h"
#include "framework/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

QString DefaultFolder(const QString& folder)
{
    return folder.isEmpty() ? fw::ProgramPath(QStringLiteral("Report")) : folder;
}

// The bytes of a UTF-16 text in the system's order; the line splitter ends it at its first NUL.
QString Utf16Text(const QByteArray& bytes)
{
    // The view only borrows the bytes; toString copies them, so the result may outlive the array.
    // An odd last byte is dropped by the division.
    QStringView view(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    return view.toString();
}

// A grid that takes rows: one that fits at least one row on a page.
bool TakesRows(const CDrawGrid* grid)
{
    return grid && grid->GetRowsPerPage() > 0;
}

// The first grid of that name, or null. The cast relies on the type tag alone, so only a CDrawGrid
// may carry kGrid.
CDrawGrid* GridNamed(const CContainer& section, const QString& name)
{
    for (const auto& object : section.m_Objects)
        if (object->GetType() == CDrawObject::kGrid && object->GetName() == name)
            return static_cast<CDrawGrid*>(object.get());
    return nullptr;
}

} // namespace

std::vector<CDrawGrid*> CContainer::Grids() const
{
    std::vector<CDrawGrid*> grids;
    for (const auto& object : m_Objects)
        if (object->GetType() == CDrawObject::kGrid)
            grids.push_back(static_cast<CDrawGrid*>(object.get()));
    return grids;
}

// --- CTextFile

CTextFile::CTextFile(const QString& defaultExt, const QString& lineEnd)
    : m_strDefaultExt(defaultExt), m_strLineEnd(lineEnd)
{
}

// On success the path names the file that was read, which callers need to find the template's
// folder. A cancelled dialog gives false with an empty error text, and a failure leaves the lines
// as they were.
bool CTextFile::ReadLines(QString& path, QStringList& lines)
{
    m_strError.clear();
    if (path.isEmpty() && !AskFileName(false, path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_strError = file.errorString().left(255);
        return false;
    }
    if (file.size() > kMaxTemplateBytes) {
        m_strError = QStringLiteral("O arquivo %1 é grande demais.").arg(QFileInfo(path).fileName()).left(255);
        return false;
    }
    // A file may grow after the size check or report a size of 0, so one byte beyond the limit is
    // asked for; getting it proves the file too big.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.size() > kMaxTemplateBytes) {
        m_strError = QStringLiteral("O arquivo %1 é grande demais.").arg(QFileInfo(path).fileName()).left(255);
        return false;
    }
    lines.clear();
    for (QString line : fw::fromWindows1252(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line
    return true;
}

bool CTextFile::AskFileName(bool save, QString& path)
{
    QString filter;
    if (!m_strDefaultExt.isEmpty())
        filter = QStringLiteral("%1-files (*.%1);;All Files (*)").arg(m_strDefaultExt);
    const QString chosen = save ? fw::GetSaveFileName(QString(), QString(), filter, m_strDefaultExt)
                                : fw::GetOpenFileName(QString(), QString(), filter);
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

// --- CReportGenerator

CReportGenerator::~CReportGenerator()
{
    RemoveAll();
}

void CReportGenerator::SetTitle(const QString& title)
{
    if (!m_strTitle.isEmpty())
        RemoveAll();
    // Assigned last, since RemoveAll clears the title as well.
    m_strTitle = title;
}

void CReportGenerator::RemoveAll()
{
    m_Sections.clear();
    m_strTitle.clear();
}

void CReportGenerator::ClearData()
{
    for (const auto& section : m_Sections)
        for (const auto& object : section->m_Objects)
            object->ClearData();
}

// Looking at the two ends is enough because AddSection keeps a first page in front and a last page
// at the back. Loaders that take a type ask here before reading anything.
bool CReportGenerator::CanAddSection(int type) const
{
    if (m_Sections.empty())
        return true;
    if (type == kFirstPage)
        return m_Sections.front()->m_nType != kFirstPage;
    if (type == kLastPage)
        return m_Sections.back()->m_nType != kLastPage;
    return true;
}

// Returns false, without an error text, when no line of the template was recognised.
bool CReportGenerator::AddSection(const QStringList& lines, int type, const QString& folder)
{
    auto section = std::make_unique<CContainer>(type);
    ParseTemplateLines(section->m_Objects, lines, folder);
    if (section->m_Objects.empty())
        return false;
    // A body section goes in before an existing last page: A and last page Z become A, B, Z when B
    // is added.
    if (type == kFirstPage)
        m_Sections.insert(m_Sections.begin(), std::move(section));
    else if (type == kLastPage || m_Sections.empty() || m_Sections.back()->m_nType != kLastPage)
        m_Sections.push_back(std::move(section));
    else
        m_Sections.insert(m_Sections.end() - 1, std::move(section));
    return true;
}

// Body sections are accepted in any number, so CanAddSection is not asked. False with an empty
// error text means a cancelled dialog or a template without objects.
bool CReportGenerator::Load(const QString& path)
{
    m_strError.clear();
    CTextFile file;
    QString chosen = path;
    QStringList lines;
    if (!file.ReadLines(chosen, lines)) {
        m_strError = file.GetErrorText();
        return false;
    }
    return AddSection(lines, kBody, QFileInfo(chosen).absolutePath());
}

bool CReportGenerator::LoadFromPath(const QString& path, int type)
{
    if (!CanAddSection(type))
        return false;
    m_strError.clear();
    CTextFile file;
    QString chosen = path;
    QStringList lines;
    if (!file.ReadLines(chosen, lines)) {
        m_strError = file.GetErrorText();
        return false;
    }
    return AddSection(lines, type, QFileInfo(chosen).absolutePath());
}

bool CReportGenerator::LoadFromArray(const QStringList& lines, int type, const QString& folder)
{
    if (!CanAddSection(type))
        return false;
    m_strError.clear();
    return AddSection(lines, type, DefaultFolder(folder));
}

bool CReportGenerator::LoadFromText(QStringView text, int type, const QString& folder)
{
    if (!CanAddSection(type))
        return false;
    m_strError.clear();
    QStringList lines;
    SplitTextLines(text, lines);
    return AddSection(lines, type, DefaultFolder(folder));
}

bool CReportGenerator::LoadFromFile(QIODevice& file, int type, const QString& folder)
{
    if (!CanAddSection(type))
        return false;
    // Counted from the current position, so a caller may have read a header first.
    const qint64 length = file.size() - file.pos();
    if (length <= 0 || length > CTextFile::kMaxTemplateBytes)
        return false;
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return false;
    return LoadFromText(Utf16Text(bytes), type, folder);
}

bool CReportGenerator::LoadFromResource(int id, int type)
{
    if (!CanAddSection(type))
        return false;
    const QString folder = QStringLiteral(":/RG_REPORT");
    QFile resource(QStringLiteral("%1/%2").arg(folder).arg(id));
    if (!resource.open(QIODevice::ReadOnly) || resource.size() > CTextFile::kMaxTemplateBytes)
        return false;
    return LoadFromText(Utf16Text(resource.readAll()), type, folder);
}

// Numbers the pages in section order and returns their count. With a first page, a body grid of 45
// rows at 20 per page and a last page, the body needs 3 pages and gets 2 to 4, the last page gets
// 5, and the result is 5. The longest grid decides for its body section; one without grids takes
// one page.
int CReportGenerator::Paginate()
{
    int counter = 0;
    for (int s = 0; s < GetSectionCount(); ++s) {
        CContainer& section = *m_Sections[s];
        // Tested before the empty grids, so a first page is printed even when its grid has no
        // rows.
        if (section.m_nType == kFirstPage) {
            ++counter;
            section.m_nFirstPage = section.m_nLastPage = 1;
            SetGridPageBase(s, 1);
            continue;
        }
        // The counter stays where it is, so the next printed section takes over the page number.
        if (HasEmptyGrid(s)) {
            section.m_nFirstPage = section.m_nLastPage = -1;
            SetGridPageBase(s, -1);
            continue;
        }
        if (section.m_nType == kLastPage) {
            ++counter;
            section.m_nFirstPage = section.m_nLastPage = counter;
            SetGridPageBase(s, counter);
            continue;
        }
        int pages = 1;
        for (const CDrawGrid* grid : section.Grids()) {
            const int perPage = grid->GetRowsPerPage();
            // Grids without room for a row would divide by zero here; they ask for no pages of
            // their own.
            if (perPage > 0)
                pages = std::max(pages, static_cast<int>((grid->GetRows().size() + perPage - 1) / perPage));
        }
        section.m_nFirstPage = counter + 1;
        section.m_nLastPage = counter + pages;
        SetGridPageBase(s, counter + 1);
        counter += pages;
    }
    return counter;
}

bool CReportGenerator::HasEmptyGrid(int section) const
{
    if (section < 0 || section >= GetSectionCount())
        return false;
    // A grid that holds no rows at all (rows per page 0) is drawn as a frame and never
    // keeps its section from printing.
    for (const CDrawGrid* grid : m_Sections[section]->Grids())
        if (TakesRows(grid) && grid->GetRows().isEmpty())
            return true;
    return false;
}

void CReportGenerator::SetGridPageBase(int section, int page)
{
    if (section < 0 || section >= GetSectionCount())
        return;
    for (CDrawGrid* grid : m_Sections[section]->Grids())
        grid->SetPageBase(page);
}

// Pages count from 1, so sections not yet paginated (0 to 0) and sections not printed (-1 to -1)
// do not match.
CContainer* CReportGenerator::FindSectionForPage(int page) const
{
    CContainer* found = nullptr;
    for (const auto& section : m_Sections)
        if (section->m_nFirstPage <= page && section->m_nLastPage >= page)
            found = section.get();
    return found;
}

void CReportGenerator::DrawPage(QPainter& painter, int page)
{
    CContainer* section = FindSectionForPage(page);
    if (!section)
        return;
    const DrawContext dc = DrawContext::forPainter(painter);
    if (dc.dpi <= 0)
        return;
    // List order is painting order: later objects cover earlier ones.
    for (const auto& object : section->m_Objects)
        object->Draw(page, dc);
}

// Deals the rows out in order: the first F to the first page, the tail to the last page, the rest
// to the body. With 50 rows, F = 10, 15 rows per body page and room for 20 at the end, (50 - 10) %
// 15 = 10 rows go last: rows 0 to 9 open, 10 to 39 fill two body pages, 40 to 49 close. False
// means that a row found no body grid; rows dealt out before it stay in their grids.
bool CReportGenerator::FillGrid(const QString& name, const QStringList& rows)
{
    if (m_Sections.empty())
        return true;
    const int n = static_cast<int>(rows.size());

    CDrawGrid* firstGrid = nullptr;
    if (m_Sections.front()->m_nType == kFirstPage)
        firstGrid = GridNamed(*m_Sections.front(), name);
    // F is 0 without a usable first-page grid, which keeps the loop below from touching a null
    // firstGrid.
    const int F = TakesRows(firstGrid) ? firstGrid->GetRowsPerPage() : 0;

    std::vector<CDrawGrid*> bodyGrids;
    for (const auto& section : m_Sections)
        if (section->m_nType == kBody)
            if (CDrawGrid* grid = GridNamed(*section, name); TakesRows(grid))
                bodyGrids.push_back(grid);
    // Every body grid of that name gets the same rows, but the page size of the first one alone
    // decides the split.
    const CDrawGrid* B = bodyGrids.empty() ? nullptr : bodyGrids.front();

    CDrawGrid* lastGrid = nullptr;
    int lastStart = n;
    if (m_Sections.back()->m_nType == kLastPage)
        lastGrid = GridNamed(*m_Sections.back(), name);
    if (lastGrid) {
        const int L = lastGrid->GetRowsPerPage();
        int k;
        if (B) {
            k = (n - F) % B->GetRowsPerPage(); // the remainder keeps the sign of n - F
            // Rows beyond L go back to the body: with L = 4, six of the ten remaining rows need
            // another body page. A negative k puts lastStart past the end, so the last page gets
            // nothing: 5 rows with F = 10 give k = -5 and lastStart = 10.
            k = std::min(k, L);
        } else {
            // Without a body the last page takes as many rows as it holds; any left between F and
            // lastStart make the loop return false.
            k = L;
        }
        lastStart = n - k;
    }

    for (int r = 0; r < n; ++r) {
        if (r < F) {
            firstGrid->AddRow(rows.at(r));
        } else if (lastGrid && r >= lastStart) {
            lastGrid->AddRow(rows.at(r));
        } else {
            if (bodyGrids.empty())
                return false;
            for (CDrawGrid* grid : bodyGrids)
                grid->AddRow(rows.at(r));
        }
    }
    return true;
}

int CReportGenerator::SetFieldText(const QString& name, const QString& text, int section)
{
    m_strError.clear();
    if (m_Sections.empty())
        return 0;
    // Only the first object of that name counts; when it is not a field, nothing changes.
    if (CDrawObject* object = FindObject(name, section); object && object->GetType() == CDrawObject::kField)
        object->SetText(text);
    return 0;
}

// Section -1 searches all sections in order. The section keeps ownership, so the pointer is dead
// after RemoveAll.
CDrawObject* CReportGenerator::FindObject(const QString& name, int section) const
{
    if (section >= GetSectionCount() || section < -1)
        return nullptr;
    const int from = section < 0 ? 0 : section;
    const int to = section < 0 ? GetSectionCount() : section + 1;
    for (int s = from; s < to; ++s)
        for (const auto& object : m_Sections[s]->m_Objects)
            if (object->GetName() == name)
                return object.get();
    return nullptr;
}

int CReportGenerator::GetObjectCount(int section) const
{
    if (section < 0 || section >= GetSectionCount())
        return 0;
    return static_cast<int>(m_Sections[section]->m_Objects.size());
}

QString CReportGenerator::GetObjectName(int object, int section) const
{
    if (section < 0 || section >= GetSectionCount())
        return QString();
    const DrawObjectList& objects = m_Sections[section]->m_Objects;
    if (object < 0 || object >= static_cast<int>(objects.size()))
        return QString();
    return objects[object]->GetName();
}

int CReportGenerator::GetObjectType(const QString& name, int section) const
{
    const CDrawObject* object = FindObject(name, section);
    // Types count from 1, which leaves 0 for "not found".
    return object ? object->GetType() : 0;
}

int CReportGenerator::GetGridColumnCount(const QString& name, int section) const
{
    const CDrawObject* object = FindObject(name, section);
    if (!object || object->GetType() != CDrawObject::kGrid)
        return -1;
    return static_cast<const CDrawGrid*>(object)->GetColumnCount();
}

// After success the caller's pointer is null and the object is drawn after the section's others.
bool CReportGenerator::AddObject(std::unique_ptr<CDrawObject>& object, int section)
{
    if (!object || section < 0 || section >= GetSectionCount())
        return false;
    m_Sections[section]->m_Objects.push_back(std::move(object));
    return true;
}

bool CReportGenerator::Print(QPrinter& printer)
{
    const int pages = Paginate();
    printer.setDocName(m_strTitle);
    QPainter painter;
    if (!painter.begin(&printer))
        return true;
    for (int page = 1; page <= pages; ++page) {
        // begin has already opened page 1, so only later pages are started here.
        if (page > 1 && !printer.newPage()) {
            // The abort comes before end, which would otherwise finish the job normally.
            printer.abort();
            painter.end();
            return false;
        }
        DrawPage(painter, page);
    }
    painter.end();
    return true;
}

int CReportGenerator::PrintDefault()
{
    if (QPrinterInfo::defaultPrinter().isNull())
        return 0;
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // Puts the painter's origin at the paper's corner, from where the templates measure.
    printer.setFullPage(true);
    Print(printer);
    return 0;
}
