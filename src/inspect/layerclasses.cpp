/*
 * Reads a map's class text into two parallel lists, codes and names, and finds the name to show
 * for a code. Load chooses the resource and the parser by the type of the map. DisplayName takes
 * the name at the index of the code, so a parser must append to both lists or to neither.
 */
#include "inspect/layerclasses.h"

#include <QRegularExpression>

#include "model/tmap.h"
#include "model/tresf.h"
#include "model/tresfstore.h"

namespace {

QByteArray BytesOf(const TResF* resource) {
    if (!resource || !resource->Data || resource->Size <= 0) return {};
    // A text resource counts its closing zero byte.
    int size = resource->Size;
    while (size > 0 && resource->Data[size - 1] == '\0') --size;
    return QByteArray(resource->Data, size);
}

}  // namespace

void TLayerClassNames::Clear() {
    codes.clear();
    names.clear();
}

bool TLayerClassNames::Load(const TObj* map) {
    const auto* m = dynamic_cast<const TMap*>(map);
    if (!m || !m->Store) return false;
    if (m->Type == kObjVectorMap) {
        const TResF* file = m->Store->Find("SPRAV", "Class TextFile");
        if (file) ParseClassFile(BytesOf(file));
        return true;
    }
    if (m->Type == kObjUserMap) {
        const TResF* file = m->Store->Find("TABLIBQOR", "ObjQor TextFile");
        if (!file) return false;
        // ParseUserClassFile appends to the lists, so the old entries have to go first.
        Clear();
        return ParseUserClassFile(BytesOf(file)) != 0;
    }
    return true;
}

void TLayerClassNames::ParseClassFile(const QByteArray& bytes) {
    // One row per line "code:name/"; a line whose code has no name keeps the lists
    // parallel with an empty name (shown as a blank).
    static const QRegularExpression codeForm(QStringLiteral("[0-9]{7}"));
    Clear();
    const QString text = QString::fromUtf8(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString code = colon < 0 ? line : line.left(colon);
        // Lines without a run of seven digits before the colon are skipped. "1234567:Road/" gives
        // code "1234567" and name "Road/".
        if (!code.contains(codeForm)) continue;
        const QString name = colon < 0 ? QString() : line.mid(colon + 1);
        codes.append(code);
        names.append(name);
    }
}

// Reads the rows between the first '$' and the next '@', and returns the number of fields in the
// last row. Without both marks it returns 0 and adds nothing.
int TLayerClassNames::ParseUserClassFile(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    const int dollar = text.indexOf(QLatin1Char('$'));
    if (dollar < 0) return 0;
    const int at = text.indexOf(QLatin1Char('@'), dollar + 1);
    if (at < 0) return 0;
    int fields = 0;
    const QStringList lines = text.mid(dollar + 1, at - dollar - 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        fields = int(parts.size());
        // Index 11 is read below, so a row needs at least 12 non-empty fields.
        if (fields >= 12) {
            codes.append(parts.at(1).simplified());
            names.append(parts.at(11).simplified());
        }
    }
    return fields;
}

QString TLayerClassNames::DisplayName(const QString& code) const {
    const int index = int(codes.indexOf(code));
    // Covers an unknown code (-1) and the first entry (0), which both show as a blank.
    if (index <= 0 || index >= names.size()) return QStringLiteral(" ");
    QString name = names.at(index);
    // Class-file names close with "/" (and the rest of the line).
    const int slash = int(name.indexOf(QLatin1Char('/')));
    // Takes out the slash and one character after it, so "Road/" becomes "Road".
    if (slash >= 0) name.remove(slash, 2);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral(" ") : name;
}
