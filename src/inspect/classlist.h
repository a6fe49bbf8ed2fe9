#pragma once
// The classifier's class file as the object information dialog and the search results
// read it: the text cut at every ':' and line feed into two parallel lists, the codes
// (pieces with a run of digits) and the names (pieces holding ':' or '/'). A code at
// the first position of its list, the classifier's own header line, has no name.

#include <QHash>
#include <QString>
#include <QStringList>

class TObj;

// The class text ("Class TextFile", "ClassQor TextFile" for a user map) or the
// characteristics text ("Prizn TextFile", "PriznQor TextFile") of the classifier of
// a map (a vector or user map; a region answers for its first sheet), decoded as UTF-8
// up to the first zero byte. False, text untouched, when the map or the resource is
// missing.
bool ReadClassText(const TObj* map, QString* text);
bool ReadPriznText(const TObj* map, QString* text);

class TClassList {
public:
    // Cuts the text; digits is the length of the run of digits that marks a code.
    void Parse(const QString& text, int digits);
    void Clear();
    // The name of entry i of the names, i being the first position of the code among
    // the codes, when 0 < i < the count of names; the '/' after the name and the
    // character after it removed. Empty otherwise.
    QString NameOf(const QString& code) const;
    bool Empty() const { return codes.isEmpty() && names.isEmpty(); }
    // Whether the two lists have the same length.
    bool Agree() const { return codes.size() == names.size(); }

    QStringList parts;
    QStringList codes;
    QStringList names;

private:
    QHash<QString, int> first_;
};
