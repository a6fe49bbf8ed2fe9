#pragma once
// Reading of object text files: UTF-8 text split into "$" items, the first the
// coordinate kind (4 zoned rectangular, 1 geodetic degrees-minutes-seconds), each
// further one a record. An object record is "code kind@semantics@point lines"; a
// point-list record holds point lines only. A point line is two tab-separated fields:
// northing X and zoned easting Y, or latitude and longitude as "degrees minutes
// seconds". Line ends may be CRLF.
//
// The reader is pure: it turns bytes into records with their points still in the
// file's coordinates; the edit engine converts them with a map's parameters.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// One point of a record: X and Y (kind 4) or latitude and longitude in radians (kind 1).
struct TTextPoint {
    double first = 0;
    double second = 0;
};

struct TTextRecord {
    std::string code;       // header word 1, 8-bit text
    char kind = 0;          // first character of header word 2
    std::string semantics;  // 8-bit text, leading "/" removed; empty for none
    std::vector<TTextPoint> points;
};

enum class TObjTextLayout { Objects, PointLists };

struct TObjTextFile {
    int coordKind = 0;
    // The complete records read before the first bad one.
    std::vector<TTextRecord> records;
    // 1, or the code that ended the reading: -1 empty text or no "$" item, -5 unknown
    // coordinate kind, -32 a short record, header, point line or degree field, -9 a
    // coordinate that is no finite number.
    int result = 1;
};

TObjTextFile ParseObjTextFile(const QByteArray& bytes, TObjTextLayout layout);

// Degrees of one "degrees minutes seconds" field (parts separated by blanks, empty
// parts dropped; a minus on the degrees signs the whole value). -32 for fewer than
// three parts, -9 for a part that is no number, else 1.
int ParseDmsField(const QString& field, double& degrees);
