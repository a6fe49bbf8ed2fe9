// Attribute and code mapping: the characteristics text of each object from its dBASE
// record, the special fields that set code and kind, the height item and the links.

#include "import/shape/shp_f20s.h"
#include "model/cp1251.h"
#include "model/f20sfiles.h"

#include <algorithm>
#include <cstring>

bool shp_f20s::CarriesHeight(const QString& semantics) {
    // A text test over the whole semantics: "7:", "4:" or "6:" anywhere (so "17:" counts
    // too), or an item "1:" that is not the end of "91:" (a second "1:" behind the
    // first "91:" counts).
    if (semantics.contains(QLatin1String("7:")) || semantics.contains(QLatin1String("4:")) ||
        semantics.contains(QLatin1String("6:")))
        return true;
    const int first = semantics.indexOf(QLatin1String("1:"));
    if (first < 0) return false;
    if (first == 0 || semantics[first - 1] != QLatin1Char('9')) return true;
    return semantics.indexOf(QLatin1String("1:"), first + 1) >= 0;
}

int shp_f20s::MakeSemantics(const QString& extra, int mode) {
    QString s;
    semLen = 0;
    const bool attributes = importXar == 1 && (mode == 0 || mode == 1);
    if (attributes) {
        // The parts and outer contours of one shape read its record again: its values
        // are counted for replacedChars and unreadChars at the first reading only.
        const bool counted = int64_t(dbfPos) <= countedRecord_;
        countedRecord_ = std::max<int64_t>(countedRecord_, dbfPos);
        // A record that shows the table misread would give values shifted into other
        // fields (a code, a name cut): the object goes without them, and the layer's
        // warning counts the record.
        const bool misread = DbfRecordMisread(dbfPos);
        if (misread && !counted) ++recordsMisread;
        QStringList values;
        if (ReadDbfRecord(values) != 0) return -1;
        if (misread) values.clear();
        for (int i = 0; i < dbfFieldCount && i < values.size() && i < dbfFieldNames.size(); ++i) {
            const TDbfField& field = dbfFields[std::size_t(i)];
            // A system field ("_NullFlags") is never a characteristic, whatever code an
            // older settings file gave it.
            if (KindOf(field) == FieldKind::kSystem) continue;
            const QString& name = dbfFieldNames[i];
            QString v = values[i];
            if (name.contains(QLatin1String("Name_sh"))) {
                // an ordinary item only
            } else if (name.contains(QLatin1String("KK_F20S"))) {
                if (v.contains(QLatin1String("A1000000"))) v = QStringLiteral("91000000");
                if (v.contains(QLatin1String("A2000000"))) v = QStringLiteral("92000000");
                // An empty value keeps the code in force: it would leave the object
                // without a classifier code.
                if (!v.isEmpty()) objCode = v;
            } else if (name.contains(QLatin1String("XAR_LOC"))) {
                const std::string bytes = ToCp1251(v);
                xarLoc[0] = bytes.empty() ? '\0' : bytes[0];
                xarLoc[1] = 0;
            }
            if (v.isEmpty()) continue;
            if (field.code != 0 && !counted) {
                // What the layer's code page did not read is told apart from what
                // Windows-1251 lacks.
                const int unread = int(v.count(QChar::ReplacementCharacter));
                unreadChars += unread;
                replacedChars += Cp1251Lacks(v) - unread;
            }
            if (field.code != 0) {
                s += QString::number(field.code) + ":" + v + "/";
                if (objCode.contains(QLatin1String("92000000")) && field.code == 9) s += "179:" + v + "/";
            }
            if (field.code == 900)
                s += name + "#" + QLatin1String(field.type) + "#" + QString::number(field.length) + "#" + v +
                     "/";
        }
    }
    if (attributes && !CarriesHeight(s) && !objCode.contains(QLatin1String("91000000"))) {
        if (!maxHeight.isEmpty()) {
            s += "6:" + maxHeight + "/";
            s = s.simplified();
        } else {
            const QString key = objCode + "*" + FromCp1251(xarLoc, xarLoc[0] == 0 ? 0 : 1);
            const int found = heightTable.indexOf(key);
            if (found >= 0) {
                const int from = found + int(key.size());
                const int hash = heightTable.indexOf('#', from);
                s += heightTable.mid(from, hash < 0 ? -1 : hash - from) + "/";
                s = s.simplified();
            }
        }
    }
    s += extra;
    if (s.isEmpty()) return 0;
    std::string bytes = ToCp1251(s);
    PadSemText(bytes, int(bytes.size()));
    if (!Put(semFile, semPos, bytes.data(), bytes.size())) {
        ErrorMessage(kWriteError, semFileName);
        return -1;
    }
    semLen = int32_t(bytes.size());
    return 0;
}
