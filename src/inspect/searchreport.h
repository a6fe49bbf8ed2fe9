#pragma once
// The rows of the search results table and its HTML report, without a widget.

#include <QString>
#include <QStringList>
#include <QVector>

class TObj;
class TClassList;

// One row of the results table; valid is false for an entry without a map, whose row
// stays empty.
struct TSearchRow {
    QString number;  // hidden column
    QString code;
    QString x;       // northing of the bounds' centre, 3 decimals
    QString y;       // zoned easting, 3 decimals
    QString name;    // the value of semantics item 9
    QString type;    // the class name, or "Не определен"
    bool valid = false;
};

// The header texts of the six columns.
QStringList SearchHeaderTexts();
// The row of one found entry, its class name looked up in classes.
TSearchRow SearchRowOf(const TObj* entry, const TClassList& classes);
// The report lines: the header texts of columns 1 to 5, then one line per row, the
// fields joined by tabs (the hidden number left out).
QStringList SearchReportLines(const QVector<TSearchRow>& rows);
// Text safe inside an HTML cell: '&', '<', '>' and '"' as entities.
QString HtmlEscape(const QString& text);
// Writes the lines as an HTML table, numbered rows after the header line, in UTF-8 with
// a byte-order mark and LF line ends. The report replaces an older file by a temporary
// and a rename: false, with the system's reason in *reason (when given), when it cannot
// be written in full, and the older file is then as it was.
bool WriteHtmlReport(const QString& fileName, const QStringList& lines, QString* reason = nullptr);
