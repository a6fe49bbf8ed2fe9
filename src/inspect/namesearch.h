#pragma once
// The search by name: which objects of a map, user map or region carry a name (their
// semantics item 9) that matches a pattern typed by the user. No widget is involved;
// the search dialog and the map window call these.

#include <QString>
#include <QVector>
#include <string>

class TObj;
class TVObj;

// Whether the name item of the semantics matches the pattern, ignoring case (Cyrillic
// included). Without '*' the name must equal the pattern; with '*' first the name must
// contain the pattern's text (all '*' removed), with '*' elsewhere begin with it. '*'
// alone matches every name item, also an empty one. No item 9: false.
bool MatchName(const std::string& semantics, const QString& pattern);

// Whether an object of a map of the given node type takes part in the search: on a
// user map every object, on a vector map points, lines, areas and conditional lines,
// and the texts with a code beginning with '9' that caption no other object (no item
// 18). Deleted objects (deleted flag set or record number 0) never do.
bool IsNameCandidate(const TVObj& obj, int mapType, const std::string& semantics);

// Appends a copy (Clone, owned by the list's keeper) of every candidate under node
// whose name matches: a vector or user map plane by plane, a region sheet by sheet. A
// null node or a raster map adds nothing.
void SearchByName(TObj* node, const QString& pattern, QVector<TObj*>* found);
