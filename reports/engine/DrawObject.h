// The objects a report page is made of: labels, fields, boxes, ellipses, lines and pictures
// (the grid has its own header). Geometry is kept in inches from the paper's top-left corner
// and font sizes in tenths of a point; each drawing turns them into device units with the
// scale of the device it draws on.
#pragma once

#include "framework/Colors.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QFont;
class QPainter;
class QPen;

// What one drawing needs of its device. The scale is the device's vertical resolution and
// serves both axes, as the templates' inches assume.
struct DrawContext {
    QPainter* painter = nullptr;
    int dpi = 0;            // vertical dots per inch
    QPoint printableOrigin; // where the painter's origin lies on the paper, device units

    // The scale and origin of the painter's device: a printer not in full-page mode draws
    // from its printable area, every other device from the paper's corner.
    static DrawContext forPainter(QPainter& painter);
};

// Device units from inches and points, rounded half up as the templates were measured.
int InchesToDevice(double inches, int dpi);
int PointsToDevice(double points, int dpi);
// The object rectangle (inches) in device units, counted from the painter's origin.
QRect RectToDevice(double top, double left, double right, double bottom, int dpi);
void PaperToPrintable(const DrawContext& dc, QRect& rect);
// Removes every occurrence of the marker and says how many there were.
int RemoveMarker(QString& text, const QString& marker);

// Text-format flags of the templates (the values of the Windows DrawText call they were made
// for) and their Qt meaning.
namespace ReportFormat {
constexpr unsigned kCenter = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kVCenter = 0x4;
constexpr unsigned kBottom = 0x8;
constexpr unsigned kWordBreak = 0x10;
constexpr unsigned kSingleLine = 0x20;
constexpr unsigned kExpandTabs = 0x40;
constexpr unsigned kNoClip = 0x100;
constexpr unsigned kNoPrefix = 0x800;
int toQtFlags(unsigned format);
} // namespace ReportFormat

// A Windows pen style (0 solid … 6 inside frame) at a width in device units (0 is the thinnest).
QPen ReportPen(int style, int width, fw::ColorRef color);
// A font whose character cell (ascent plus descent) is `cellHeight` device units on the device.
QFont ReportFont(const QString& face, int cellHeight, bool bold, bool italic, bool underline, bool strikeOut,
                 QPainter& painter);
// Draws text as the templates expect it: CR LF breaks lines; clipped unless kNoClip.
void DrawReportText(QPainter& painter, const QRect& rect, unsigned format, const QString& text);

class CBorderLine {
public:
    virtual ~CBorderLine() = default;
    int GetEnabled() const { return m_nEnabled; }
    void SetEnabled(int on) { m_nEnabled = on; }
    int GetStyle() const { return m_nStyle; }
    void SetStyle(int style) { m_nStyle = style; }
    fw::ColorRef GetColor() const { return m_crColor; }
    void SetColor(fw::ColorRef color) { m_crColor = color; }
    double GetWidth() const { return m_dWidth; }
    void SetWidth(double inches) { m_dWidth = inches; }
    QPen pen(int dpi) const;

private:
    int m_nEnabled = 0;
    int m_nStyle = 0;
    fw::ColorRef m_crColor = 0;
    double m_dWidth = 0.0;
};

class CDrawObject {
public:
    enum Type { kGrid = 1, kField = 2, kLabel = 3, kBox = 4, kEllipse = 5, kLine = 6, kPicture = 7, kPictureGDI = 8 };

    virtual ~CDrawObject() = default;
    CDrawObject(const CDrawObject&) = delete;
    CDrawObject& operator=(const CDrawObject&) = delete;

    virtual void Draw(int page, const DrawContext& dc) = 0;
    // Pictures load the file; other objects ignore it.
    virtual void SetPictureFile(const QString& path);
    // Data set at print time (field texts, grid rows) is emptied; other objects keep theirs.
    virtual void ClearData() {}

    void GetRect(double& top, double& left, double& right, double& bottom) const;
    void SetRect(double top, double left, double right, double bottom);
    QString GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const CBorderLine& GetBorder() const { return m_Border; }
    void SetBorder(const CBorderLine& line) { m_Border = line; }
    const CBorderLine& GetVerticalRule() const { return m_VerticalRule; }
    void SetVerticalRule(const CBorderLine& line) { m_VerticalRule = line; }
    const CBorderLine& GetHorizontalRule() const { return m_HorizontalRule; }
    void SetHorizontalRule(const CBorderLine& line) { m_HorizontalRule = line; }
    int GetFill() const { return m_nFill; }
    void SetFill(int on) { m_nFill = on; }
    fw::ColorRef GetFillColor() const { return m_crFill; }
    void SetFillColor(fw::ColorRef color) { m_crFill = color; }
    QString GetFaceName() const { return m_strFaceName; }
    void SetFaceName(const QString& face) { m_strFaceName = face; }
    int GetFontSize() const { return m_nFontSize; }
    void SetFontSize(int tenthsOfPoint) { m_nFontSize = tenthsOfPoint; }
    int GetBold() const { return m_nBold; }
    void SetBold(int on) { m_nBold = on; }
    int GetItalic() const { return m_nItalic; }
    void SetItalic(int on) { m_nItalic = on; }
    int GetUnderline() const { return m_nUnderline; }
    void SetUnderline(int on) { m_nUnderline = on; }
    int GetStrikeOut() const { return m_nStrikeOut; }
    void SetStrikeOut(int on) { m_nStrikeOut = on; }
    fw::ColorRef GetTextColor() const { return m_crText; }
    void SetTextColor(fw::ColorRef color) { m_crText = color; }
    unsigned GetTextFormat() const { return m_nTextFormat; }
    void SetTextFormat(unsigned format) { m_nTextFormat = format; }
    QString GetText() const { return m_strText; }
    void SetText(const QString& text) { m_strText = text; }
    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }
    int GetPreview() const { return m_nPreview; }
    void SetPreview(int on) { m_nPreview = on; }

protected:
    explicit CDrawObject(int type) : m_nType(type) {}
    // The rectangle in device units from the painter's origin.
    QRect DeviceRect(const DrawContext& dc) const;
    // Draws the text of a label or field with this object's font, colour and format.
    void DrawText(const DrawContext& dc, QString text, bool bold, bool italic) const;

private:
    double m_dTop = 0, m_dLeft = 0, m_dRight = 0, m_dBottom = 0;
    QString m_strName;
    CBorderLine m_Border;
    CBorderLine m_VerticalRule;
    CBorderLine m_HorizontalRule;
    int m_nFill = 0;
    fw::ColorRef m_crFill = 0;
    QString m_strFaceName;
    int m_nFontSize = 0;
    int m_nBold = 0, m_nItalic = 0, m_nUnderline = 0, m_nStrikeOut = 0;
    fw::ColorRef m_crText = 0;
    unsigned m_nTextFormat = 0;
    QString m_strText;
    int m_nType;
    int m_nPreview = 0;
};

// A fixed text; knows the page, date and time variables but prints markers as written.
class CDrawLabel : public CDrawObject {
public:
    CDrawLabel() : CDrawObject(kLabel) {}
    void Draw(int page, const DrawContext& dc) override;
};

// A text set at print time; "[%bold%]" and "[%italic%]" in it change the font.
class CDrawField : public CDrawObject {
public:
    CDrawField() : CDrawObject(kField) {}
    void Draw(int page, const DrawContext& dc) override;
    void ClearData() override { SetText(QString()); }

    // Replaces "[%page%]", "[%date%]" and "[%time%]"; the date and time are those of the call.
    static void ReplaceVariables(int page, QString& text);
    static int RemoveBoldMarker(QString& text);
    static int RemoveItalicMarker(QString& text);
};

class CDrawBox : public CDrawObject {
public:
    CDrawBox() : CDrawObject(kBox) {}
    void Draw(int page, const DrawContext& dc) override;
};

class CDrawEllipse : public CDrawObject {
public:
    CDrawEllipse() : CDrawObject(kEllipse) {}
    void Draw(int page, const DrawContext& dc) override;
};

// From (left, top) to (right, bottom) with the border's pen, whether or not the border is on.
class CDrawLine : public CDrawObject {
public:
    CDrawLine() : CDrawObject(kLine) {}
    void Draw(int page, const DrawContext& dc) override;
};

// A picture stretched over its whole rectangle.
class CDrawPicture : public CDrawObject {
public:
    CDrawPicture() : CDrawObject(kPicture) {}
    void Draw(int page, const DrawContext& dc) override;
    // Stores the path and loads it; a file that does not load leaves the picture empty.
    void SetPictureFile(const QString& path) override;
    void SetImage(const QImage& image) { m_Image = image; }
    const QImage& GetImage() const { return m_Image; }
    QString GetPictureFile() const { return m_strPath; }

private:
    QString m_strPath;
    QImage m_Image;
};

// A photo: fitted inside its rectangle keeping its proportions, centred and top-aligned, the
// same in preview and print; transparent parts print white.
class CDrawPictureGDI : public CDrawObject {
public:
    CDrawPictureGDI() : CDrawObject(kPictureGDI) {}
    void Draw(int page, const DrawContext& dc) override;
    // Stores the path and loads it when not empty (an empty path keeps the held image); a file
    // that does not load leaves the picture empty.
    void SetPictureFile(const QString& path) override;
    // An image decoded elsewhere (decoded once per print job by the caller).
    void SetImage(const QImage& image, const QString& path);
    const QImage& GetImage() const { return m_Image; }
    QString GetPictureFile() const { return m_strPath; }
    // Where the image goes inside a device rectangle: fitted, centred, top-aligned.
    static QRect FitRect(const QRect& deviceRect, QSize imageSize);

private:
    QString m_strPath;
    QImage m_Image;
    // The image as last drawn, scaled to its device size; repaints of a preview reuse it.
    QImage m_Scaled;
};
