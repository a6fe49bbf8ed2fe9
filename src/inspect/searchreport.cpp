// The search results rows and the HTML report.

#include "inspect/searchreport.h"

#include <QIODevice>
#include <QTextStream>

#include "geodesy/projections.h"
#include "inspect/classlist.h"
#include "model/cp1251.h"
#include "model/replacedfile.h"
#include "model/semantics.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"

// SearchReportLines drops the first text and pairs the other five with code, x, y, name and type,
// so a change of order here has to be made there as well.
QStringList SearchHeaderTexts() {
    return {QStringLiteral("Номер"), QStringLiteral("Код объекта"), QStringLiteral("X"), QStringLiteral("Y"),
            QStringLiteral("Наименование"), QStringLiteral("Тип объекта")};
}

// A null entry, an object that is no TVObj and one whose plane has no TMap as Parent all come back
// as the default row, with valid still false. The casts do the checking, since dynamic_cast turns
// null into null.
TSearchRow SearchRowOf(const TObj* entry, const TClassList& classes) {
    TSearchRow row;
    const auto* obj = dynamic_cast<const TVObj*>(entry);
    if (!obj) return row;
    const TPlane* plane = obj->OwnerPlane();
    const auto* map = plane ? dynamic_cast<const TMap*>(plane->Parent) : nullptr;
    if (!map) return row;
    row.valid = true;
    row.number = QString::number(obj->Number);
    row.code = FromCp1251(obj->Code.str());
    double X = 0.0, Y = 0.0;
    const double meridian = map->Param ? map->Param->AxialMeridian : 0.0;
    const TMapFrame& f = map->Frame;
    // The point converted is the middle of the bounding box, not a point of the object's line:
    // bounds from 100 to 300 give 200. A map without Param is converted with meridian 0.
    MapFrameToGaussZoned((obj->Bounds.x1 + obj->Bounds.x2) * 0.5, (obj->Bounds.y1 + obj->Bounds.y2) * 0.5, meridian,
                         f.X0, f.Y0, f.Sin, f.Cos, X, Y);
    row.x = QString::number(X, 'f', 3);
    row.y = QString::number(Y, 'f', 3);
    std::string sem;
    obj->ReadSem(sem);
    int len = 0;
    const int pos = FindSemItem(sem, "9:", &len);
    // The value starts two characters after pos, past the key, and is len - 3 long: pos 4 and len
    // 8 give the five characters from 6 to 10. Testing len >= 3 first matters, because a negative
    // difference would wrap to a huge size_t.
    if (pos >= 0 && len >= 3 && size_t(pos) + 2 + size_t(len - 3) <= sem.size())
        row.name = FromCp1251(sem.substr(size_t(pos) + 2, size_t(len - 3)));
    const QString type = classes.NameOf(row.code);
    row.type = type.isEmpty() ? QStringLiteral("Не определен") : type;
    return row;
}

QStringList SearchReportLines(const QVector<TSearchRow>& rows) {
    const QStringList h = SearchHeaderTexts();
    // mid(1) leaves out the hidden number's header, as the rows below leave out r.number.
    QStringList lines{QStringList(h.mid(1)).join(QLatin1Char('\t'))};
    for (const TSearchRow& r : rows)
        lines << QStringList{r.code, r.x, r.y, r.name, r.type}.join(QLatin1Char('\t'));
    return lines;
}

QString HtmlEscape(const QString& text) { return text.toHtmlEscaped(); }

bool WriteHtmlReport(const QString& fileName, const QStringList& lines, QString* reason) {
    QByteArray body;
    {
        // Line ends are LF on every platform.
        QTextStream out(&body, QIODevice::WriteOnly);
        out.setEncoding(QStringConverter::Utf8);
        auto put = [&out](const QString& s) { out << s << '\n'; };
        for (const char* s : {"<html>", "<body>", "<header>", "<h1 align=center style=color:Black>"})
            put(QLatin1String(s));
        put(QStringLiteral("Перечень объектов"));
        for (const char* s :
             {"</h1>", "</header>", "<table border=1 width=100% cellpadding=5>", "<tr>", "<td>"})
            put(QLatin1String(s));
        put(QStringLiteral("№"));
        put(QStringLiteral("</td>"));
        // Finishes a table row its caller has opened, so it writes the closing tag but no opening
        // one. Empty fields survive the split: "A", two tabs and "B" make three cells, which keeps
        // later columns in place.
        auto cells = [&](const QString& line) {
            for (const QString& field : line.split(QLatin1Char('\t'))) {
                put(QStringLiteral("<td>"));
                put(HtmlEscape(field));
                put(QStringLiteral("</td>"));
            }
            put(QStringLiteral("</tr>"));
        };
        if (lines.isEmpty())
            put(QStringLiteral("</tr>"));
        else
            cells(lines[0]);
        for (int k = 1; k < lines.size(); ++k) {
            put(QStringLiteral("<tr>"));
            put(QStringLiteral("<td>"));
            put(QString::number(k));
            put(QStringLiteral("</td>"));
            cells(lines[k]);
        }
        for (const char* s : {"</table>", "</body>", "</html>"}) put(QLatin1String(s));
    }
    // The stream's scope has ended by now, and its destructor has flushed what it still buffered
    // into body.
    return ReplaceFileWith(fileName, QByteArray("\xEF\xBB\xBF") + body, reason);
}
