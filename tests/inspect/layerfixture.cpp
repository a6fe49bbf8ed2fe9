/*
 * Builds the planes, objects, maps and regions that tests run on, and flattens a plane back into
 * plain values that can be compared. One classifier store, loaded on first use, is lent to the
 * maps and regions made here. Memory maps are put together by inserting raw objects, while user
 * maps go through a file set on disk and are then read back.
 */
#include "inspect/layerfixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/testapp.h"

#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "fixtures/classifierfixture.h"
#include "model/bytecodec.h"
#include "model/tfilef20s_v6.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "tactical/tcreatusermap.h"

namespace {

// The widgets of the dock need the test program's one application object.
class WidgetEnvironment : public ::testing::Environment {
public:
    // googletest runs SetUp before the first test, so the application exists before a test builds
    // a widget.
    void SetUp() override { TestApp(); }
};

// Registration happens during static initialisation, ahead of the test run. googletest takes
// ownership of the environment, so nothing here deletes it; the variable exists only to make the
// call.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

}  // namespace

namespace layertest {

TResFStore& Store() {
    // Declared before the store so that it is destroyed after it: the classifier files outlast the
    // object loaded from them.
    static fixtures::ScratchDir dir("layers_classifier");
    // Runs once, so a failed load is reported in whichever test asks for the store first. The two
    // loaders signal success differently, 0 and 1.
    static std::unique_ptr<TResFStore> store = [] {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path());
        auto s = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        EXPECT_EQ(s->LoadMain(), 0);
        EXPECT_EQ(s->LoadOtoTexts(), 1);
        return s;
    }();
    return *store;
}

std::unique_ptr<TF20Map> MemoryMap() {
    auto map = std::make_unique<TF20Map>();
    map->StorageFlags = kMemoryOnlyFlags;
    map->Store = &Store();
    return map;
}

// The map takes the plane over and the returned pointer is only borrowed. Position -1 appends, so
// planes keep the order in which they were added.
TPlane* AddPlane(TMap& map, const std::string& code, const std::string& name) {
    auto* plane = new TPlane;
    plane->SetCode(code);
    plane->SetName(name);
    map.Insert(plane, -1);
    return plane;
}

// Points are a flat x, y list: {0, 0, 10, 10} makes two points.
TVObj* AddObj(TPlane& plane, const std::string& code, char kind, std::vector<double> points) {
    auto* obj = new TVObj;
    obj->Code = code;
    obj->Kind = kind;
    plane.Insert(obj, -1);
    obj->SetPoints(int(points.size() / 2), points.data());
    return obj;
}

std::unique_ptr<TReg> MemoryRegion(std::vector<std::unique_ptr<TF20Map>> sheets) {
    auto region = std::make_unique<TReg>();
    region->Store = &Store();
    // release() hands the sheet over, leaving the caller's vector with null pointers and the
    // region as sole owner.
    for (auto& s : sheets) region->Insert(s.release(), -1);
    return region;
}

// The source map exists only to give the creator its meridian. The files are then opened into a
// fresh map, which gets the meridian again after reading, and the planes are added last, on top of
// what was read.
std::unique_ptr<TOtoMap> EmptyUserMap(const std::string& path, double meridian,
                                      const std::vector<std::pair<std::string, std::string>>& planes) {
    TOtoMap source;
    source.Param->AxialMeridian = meridian;
    TCreatUserMap creator;
    EXPECT_TRUE(creator.CreateEmptyFiles(QString::fromStdString(path), &source, true)) << path;
    auto map = std::make_unique<TOtoMap>();
    TFileF20S_v6 reader;
    EXPECT_EQ(reader.Open(path, *map), 1) << path;
    map->SetFileName(path);
    map->Param->AxialMeridian = meridian;
    map->Store = &Store();
    for (const auto& [code, name] : planes) AddPlane(*map, code, name);
    return map;
}

fixtures::F20SSheetFiles WriteUserSet(const std::string& folder, const std::string& base, double meridian,
                                      const std::vector<fixtures::F20SObjectSpec>& objects) {
    fixtures::F20SSheetSpec spec;
    spec.Folder = folder;
    spec.BaseName = base;
    spec.Suffix = "pc";
    spec.AxialMeridian = meridian;
    spec.Objects = objects;
    return fixtures::WriteF20SSheet(spec);
}

fixtures::F20SObjectSpec Obj(int number, const std::string& code, char kind, std::vector<double> points,
                             std::string sem) {
    fixtures::F20SObjectSpec o;
    o.Number = number;
    o.Code = code;
    o.Kind = kind;
    o.Points = std::move(points);
    o.Sem = std::move(sem);
    return o;
}

// Skipped entries leave no gap, so an index in the result may differ from the index in the plane.
std::vector<ObjView> ViewOf(const TPlane& plane) {
    std::vector<ObjView> out;
    for (int i = 0; i < plane.Size(); ++i) {
        const auto* o = dynamic_cast<const TVObj*>(plane.At(i));
        if (!o || o->Deleted) continue;
        ObjView v;
        v.code = o->Code;
        v.kind = o->Kind;
        // Other link flags are masked out, so a difference in them does not fail a comparison.
        v.groupBits = o->LinkFlags & (kGroupHead | kGroupMember);
        v.linkStatus = o->LinkStatus;
        std::string sem;
        if (SemLengthOf(*o) > 0) o->ReadSem(sem);
        v.sem = MakeWorkingText(sem);
        std::vector<unsigned char> raw(o->MetricLength);
        // The return value counts bytes. 32 bytes give four numbers, which is two points; a tail
        // shorter than 8 bytes is dropped.
        const int got = raw.empty() ? 0 : o->ReadMetric(raw.data(), -1);
        for (int k = 0; k + 8 <= got; k += 8) v.points.push_back(bytecodec::GetF64(raw.data() + k));
        out.push_back(std::move(v));
    }
    return out;
}

std::string Describe(const std::vector<ObjView>& v) {
    std::ostringstream s;
    for (const ObjView& o : v) {
        s << o.code << " " << o.kind << " g" << o.groupBits << " l" << o.linkStatus << " " << o.sem << " [";
        for (double d : o.points) s << d << " ";
        s << "]\n";
    }
    return s.str();
}

}  // namespace layertest
