// The reader of report templates: one draw object per line, "keyword:param,param,...".
// Numbers use "." whatever the locale; a colon inside a text is written "\colon".
//
//   report_label:1,0.5,7.5,1,Total\colon 10,titulo,0,Arial,120,1,0,0,0,0,1
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

class CDrawObject;

using DrawObjectList = std::vector<std::unique_ptr<CDrawObject>>;

// Appends an object for every line a parser accepts, in order; other lines are skipped.
// Picture files named by the lines resolve inside `folder` (none load when it is empty).
void ParseTemplateLines(DrawObjectList& section, const QStringList& lines, const QString& folder);

// One parser per type: the object of the line, or null when the line is not of that type.
std::unique_ptr<CDrawObject> ParseBox(const QString& line);
std::unique_ptr<CDrawObject> ParseEllipse(const QString& line);
std::unique_ptr<CDrawObject> ParseGrid(const QString& line);
std::unique_ptr<CDrawObject> ParseLine(const QString& line);
std::unique_ptr<CDrawObject> ParsePictureGDI(const QString& line, const QString& folder);
std::unique_ptr<CDrawObject> ParsePicture(const QString& line, const QString& folder);
std::unique_ptr<CDrawObject> ParseField(const QString& line);
std::unique_ptr<CDrawObject> ParseLabel(const QString& line);

// Rectangle, text and name (parameters 0 to 5); returns 7, the first parameter of the type.
int ParseCommonParams(CDrawObject& object, const QStringList& params);

// Pieces between one-character separators; an empty text gives one empty piece.
QStringList SplitString(const QString& text, QChar separator);
void SplitString(const QString& text, QChar separator, QStringList& pieces);
// Parameter i; empty text or 0 past the end. Numbers are read as far as they go ("12;" is 12).
QString GetTextParam(const QStringList& params, int index);
double GetDoubleParam(const QStringList& params, int index);
int GetIntParam(const QStringList& params, int index);
// "\colon", "\semicolon", "\comma" and "\newline" (CR LF) in that order.
QString Unescape(QString text);
// Template text held in memory: ends at its first NUL; CRs removed, cut at LFs, empty lines dropped.
void SplitTextLines(QStringView text, QStringList& lines);
