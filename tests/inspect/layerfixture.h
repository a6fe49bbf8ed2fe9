#pragma once
// Maps for the layers dock tests: memory-only vector maps and regions built in code,
// and user-map file sets written by the fixture writers and opened as the program
// opens them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/tf20map.h"
#include "model/totomap.h"
#include "model/tresfstore.h"

class TPlane;
class TReg;
class TVObj;

namespace layertest {

// The classifier store of the whole test program.
TResFStore& Store();

// A memory-only vector map with the classifier store.
std::unique_ptr<TF20Map> MemoryMap();
TPlane* AddPlane(TMap& map, const std::string& code, const std::string& name);
// A memory-only object with its points.
TVObj* AddObj(TPlane& plane, const std::string& code, char kind, std::vector<double> points = {0, 0, 10, 10});
// A region of memory-only sheets; the region owns them.
std::unique_ptr<TReg> MemoryRegion(std::vector<std::unique_ptr<TF20Map>> sheets);

// An empty user-map set at `path` (".ppc") opened into a user map on that meridian, with
// one plane per (code, name).
std::unique_ptr<TOtoMap> EmptyUserMap(const std::string& path, double meridian,
                                      const std::vector<std::pair<std::string, std::string>>& planes);

// A user-map set written by the fixture writer ("<folder>/<base>.ppc").
fixtures::F20SSheetFiles WriteUserSet(const std::string& folder, const std::string& base, double meridian,
                                      const std::vector<fixtures::F20SObjectSpec>& objects);
fixtures::F20SObjectSpec Obj(int number, const std::string& code, char kind, std::vector<double> points,
                             std::string sem = "");

// What a test compares of a layer: per live object its code, kind, group bits, link
// flag, semantics (working text) and points, in layer order.
struct ObjView {
    std::string code;
    char kind = 0;
    int groupBits = 0;
    char linkStatus = 0;
    std::string sem;
    std::vector<double> points;
    bool operator==(const ObjView& o) const = default;
};
std::vector<ObjView> ViewOf(const TPlane& plane);
std::string Describe(const std::vector<ObjView>& v);

}  // namespace layertest
