#pragma once
// The object-class names the layers dock shows beside class codes: the classifier's
// class file for vector maps ("Class TextFile" of "SPRAV", lines "code:name/") and the
// user-map object file for user maps ("ObjQor TextFile" of "TABLIBQOR", tab-separated
// rows between "$" and "@", field 2 the code, field 12 the name). Both are UTF-8 and
// may end their lines in CRLF.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TObj;

class TLayerClassNames {
public:
    // Fills the lists from the classifier of a vector map or user map: false when the
    // map has no store, or a user map has no object file (the lists keep their
    // content). A vector map without a class file keeps the lists too, and answers true;
    // other nodes load nothing and answer true.
    bool Load(const TObj* map);
    // Replaces the lists by the rows of a class file "code:name/".
    void ParseClassFile(const QByteArray& bytes);
    // Appends the rows of a user-map object file; the field count of the last line
    // examined, 0 without "$" ... "@" or without lines.
    int ParseUserClassFile(const QByteArray& bytes);
    void Clear();

    // The name shown for a class code: " " when the code is not listed or stands first
    // in the list (the classifier's own title line).
    QString DisplayName(const QString& code) const;

    QStringList codes;
    QStringList names;  // parallel to codes
};
