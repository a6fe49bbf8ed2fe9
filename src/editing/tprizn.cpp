/*
 * Turns classifier text into characteristic definitions and object-type rows, and chooses the
 * resource such text is stored in. The functions chain: PriznResource or ObjTypeResource finds a
 * resource, ResourceText decodes it, ReadPriznText or ReadObjTypeLines cuts it into records, and
 * FindObjTypeLine searches the resulting rows. They keep no state between calls apart from one
 * constant pattern. Pieces with the wrong number of fields are skipped without an error.
 */
#include "editing/tprizn.h"

#include <QRegularExpression>

#include "model/tresf.h"
#include "model/tresfstore.h"

namespace {

// Empty parts between tabs vanish, but a part of blanks only survives as an empty string and still
// counts as a field. That is how a header can have three fields and an empty value type.
QStringList Fields(const QString& piece) {
    QStringList out;
    for (const QString& part : piece.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) out << part.simplified();
    return out;
}

}  // namespace

QVector<TPrizn> ReadPriznText(const QString& text) {
    static const QRegularExpression cut(QStringLiteral("@|\n"));
    QVector<TPrizn> out;
    TPrizn open;
    bool headerExpected = true;
    for (const QString& piece : text.split(cut)) {
        if (piece.trimmed().isEmpty()) {
            if (!headerExpected) out.append(open);
            headerExpected = true;
            continue;
        }
        const QStringList f = Fields(piece);
        if (headerExpected) {
            // A bad header leaves the reader waiting for another one, so the two-field value
            // pieces after it are skipped too.
            if (f.size() != 3) continue;
            open = TPrizn();
            open.code = f[0];
            open.valueType = f[1].isEmpty() ? QChar() : f[1].at(0);
            open.name = f[2];
            headerExpected = false;
        } else if (f.size() == 2) {
            // A repeated value code replaces the earlier name.
            open.values.insert(f[0], f[1]);
        }
    }
    // A record is taken only when an empty piece closes it: one still open at the end
    // of the text is not.
    return out;
}

QVector<ObjTypeLine> ReadObjTypeLines(const QString& text, bool* found) {
    QVector<ObjTypeLine> out;
    const int start = text.indexOf(QLatin1Char('$'));
    const int end = start < 0 ? -1 : text.indexOf(QLatin1Char('@'), start + 1);
    if (found) *found = end >= 0;
    if (end < 0) return out;
    const QString part = text.mid(start + 1, end - start - 1);
    for (QString line : part.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line += QLatin1Char('\t');
        ObjTypeLine row;
        row.fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // Name() reads field 11, so a shorter row could not supply it.
        if (row.fields.size() >= 12) out.append(row);
    }
    return out;
}

// The pointer leads into the caller's vector: it is valid only while that vector lives unchanged.
const ObjTypeLine* FindObjTypeLine(const QVector<ObjTypeLine>& lines, QChar kind, const QString& code) {
    for (const ObjTypeLine& line : lines)
        if (line.Kind().startsWith(kind) && line.Code() == code) return &line;
    return nullptr;
}

QString ResourceText(const TResF& resource) {
    if (resource.Data == nullptr || resource.Size <= 0) return QString();
    int n = 0;
    while (n < resource.Size && resource.Data[n] != '\0') ++n;
    return QString::fromUtf8(resource.Data, n);
}

const TResF* PriznResource(const TResFStore& store, bool userMap) {
    return store.Find("SPRAV", userMap ? "PriznQor TextFile" : "Prizn TextFile");
}

const TResF* ObjTypeResource(const TResFStore& store, bool userMap) {
    return userMap ? store.Find("TABLIBQOR", "ObjQor TextFile") : store.Find("KTI", "Obj TextFile");
}
