#pragma once
// The demo classifier's classes for real 1:100 000 sheets: every object key (SXF code and
// localisation) of the topographic sheet K-37-007 "Лазаревское" (../shared/data/sxf/
// K37007.SXF) gets an F20S class with a name and a drawing style, and the SXF import's
// code table of the demo installation maps each key to it. Codes stay those of the SXF
// classifier, except where the demo classifier already holds the same kind of object
// under its own code (contours, rivers, railways) or holds the code with another
// meaning. The demo's own classes keep their codes, names and styles.

#include <string>
#include <vector>

#include "fixtures/classifierfixture.h"

// One rule of the SXF object code table with the class it leads to.
struct TopoClass {
    const char* sxfKey;  // SXF code, '*', localisation digit as the converter builds it
    fixtures::ObjectType type;
    const char* fixedSem;  // characteristics the table adds (label colours), or ""
};

// The rules, one per key of the real sheet, in table order.
const std::vector<TopoClass>& TopoClasses();

// The demo classifier's object types: the map set's own, then those of the rules not
// already there (one per code and kind).
std::vector<fixtures::ObjectType> DemoObjectTypes();

// The demo classifier's libraries: the map set's signs, lines and fills followed by
// those the rules use.
std::string DemoSignLibrary();
std::string DemoLineLibrary();
std::string DemoBrushLibrary();

// The SXF object code table of the demo installation ("imp_tk_100000.txt"): the rules
// above, then the demo's generic rules for keys they do not name.
std::string TopoObjectCodeTable();
// The characteristic table ("imp_khar.txt"): every characteristic of the sheet keeps
// its code and value.
std::string TopoCharacteristicTable();
