#pragma once
// The classifier's characteristic definitions (TPrizn) and object-type lines
// (ObjTypeLine), read from the classifier's text resources. The characteristics
// dialog, the characteristics command of edit code 25 and the tactical object builder
// read them by the same rules.

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class TResF;
class TResFStore;

// One characteristic definition.
struct TPrizn {
    QString name;                   // the characteristic's name
    QString code;                   // decimal code as text ("9", "214")
    QChar valueType;                // first character of the type field
    QMap<QString, QString> values;  // value code to value name; empty for free values
};

// Records of a header piece (code, type, name) and value pieces (value code, name),
// pieces cut at "@" and line feeds, fields at tabs. An empty piece (or one of blanks
// only, such as the carriage return of a Windows line end) closes the open record; a
// record still open when the text ends is dropped. Pieces of another field count are
// skipped.
QVector<TPrizn> ReadPriznText(const QString& text);

// One line of the object-types table, its fields counted from 0 (at least 12).
struct ObjTypeLine {
    QStringList fields;

    QString Code() const { return fields.value(1); }
    QString Kind() const { return fields.value(2); }
    QString Required() const { return fields.value(3); }
    QString Possible() const { return fields.value(4); }
    int SignNumber() const { return fields.value(7).toInt(); }
    QString Name() const { return fields.value(11); }
};

// The lines between the first "$" and the next "@", split at tabs with empty fields
// dropped; lines of fewer than 12 fields are left out. `found` tells whether the
// "$" ... "@" part exists.
QVector<ObjTypeLine> ReadObjTypeLines(const QString& text, bool* found = nullptr);

// The first line whose kind field begins with `kind` and whose code field equals
// `code`; null when none.
const ObjTypeLine* FindObjTypeLine(const QVector<ObjTypeLine>& lines, QChar kind, const QString& code);

// A text resource as UTF-8 up to its first NUL byte.
QString ResourceText(const TResF& resource);

// The characteristics and object-types resources for a map: the tactical ones of a
// user map (section "SPRAV" key "PriznQor TextFile", section "TABLIBQOR" key
// "ObjQor TextFile") or those of other maps ("Prizn TextFile", "KTI"/"Obj TextFile").
const TResF* PriznResource(const TResFStore& store, bool userMap);
const TResF* ObjTypeResource(const TResFStore& store, bool userMap);
