/*
 * Writes a small sample sheet into a scratch folder, loads it as a map for editing tests, and
 * compares the map in memory with what its files hold. The constructor runs that path:
 * FixtureSheet gives the objects, an optional hook adjusts them, the files are written and loaded,
 * and for memory storage MemoryCopy then replaces the loaded map. StateOf reduces a map to
 * comparable records by object number, which FilesMatchMemory holds against a fresh Reload. The
 * Fail functions swap one of the map's open files for one that refuses writes; RestoreWrites opens
 * both again.
 */
#include <gtest/gtest.h>

#include "editengine/mapfixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "editengine/worktext.h"
#include "fixtures/classifierfixture.h"
#include "model/f20sfiles.h"
#include "model/loadmap.h"
#include "model/semantics.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"
#include "support/classifierstore.h"

namespace edittest {

// Loaded on the first call and kept until the program ends, because the maps hold only a pointer
// to the store.
TResFStore& Store() {
    static classifierstore::LoadedClassifier classifier("edit_classifier");
    return *classifier.store;
}

fixtures::F20SSheetSpec FixtureSheet(const std::string& folder) {
    fixtures::F20SSheetSpec s = fixtures::SampleSheet(folder, "N3701", kX0, kY0);
    const double x0 = kX0, y0 = kY0;
    // The point sign names its caption 10; the area lists two holes and follows them.
    s.Objects[1].Sem += "18:10/";
    // The link runs both ways: this object names 10 in its item 18, and object 10 below names 2 in
    // its own item 18 and in LinkNumber.
    s.Objects[1].LinkStatus = '1';
    // Code 198 ends in the digits of the group code 98 but is no link; LinkItems must not pick it
    // up.
    s.Objects[2].Sem = "9:A1/198:7/";
    s.Objects[3].Sem = "9:Lake/91:5,13/";
    s.Objects[3].LinkStatus = '1';

    // Use the returned pointer before the next call: another push_back may move the elements.
    auto add = [&s](int32_t number, const char* code, char kind, std::vector<double> pts, std::string sem) {
        fixtures::F20SObjectSpec o;
        o.Number = number;
        o.Code = code;
        o.Kind = kind;
        o.Points = std::move(pts);
        o.Sem = std::move(sem);
        s.Objects.push_back(o);
        return &s.Objects.back();
    };
    fixtures::F20SObjectSpec* caption =
        add(10, "41100000", '4', {x0 + 1010, y0 + 1020, x0 + 1200, y0 + 1020}, "9:Well/18:2/");
    caption->LinkNumber = 2;
    // Head 11 lists 12 and 15 in item 98, and each of them names 11 in its own. Whoever changes
    // one side of the group must change the other.
    fixtures::F20SObjectSpec* head =
        add(11, "31120000", '2', {x0 + 7000, y0 + 1000, x0 + 7500, y0 + 1500}, "9:Head/98:12,15/");
    head->LinkFlags = kGroupHead;
    head->LinkStatus = '1';
    add(12, "31120000", '2', {x0 + 7000, y0 + 2000, x0 + 7600, y0 + 2100}, "98:11/")->LinkFlags =
        kGroupMember;
    // The hole of the area that lists 5 and 13; LinkNumber points back to it. The ring is closed
    // by repeating its first point.
    fixtures::F20SObjectSpec* hole = add(13, "71111000", 'W',
                                         {x0 + 5000, y0 + 7000, x0 + 5500, y0 + 7000, x0 + 5500, y0 + 7500,
                                          x0 + 5000, y0 + 7500, x0 + 5000, y0 + 7000},
                                         "");
    hole->LinkNumber = 4;
    hole->LibraryKind = 3;
    add(14, "31120000", '2', {x0 + 8000, y0 + 8000, x0 + 8200, y0 + 8300}, "9:Lone/");
    add(15, "31120000", '2', {x0 + 7000, y0 + 3000, x0 + 7700, y0 + 3300}, "9:M15/98:11/")->LinkFlags =
        kGroupMember;
    add(16, "31120000", '2', {x0 + 8500, y0 + 8000, x0 + 8700, y0 + 8100}, "");
    return s;
}

namespace {

// The rectangles and the factor describe one scale: 10000 map units over 2000 pixels are 5 units a
// pixel. Change them together.
void SetView(TF20Map& map) {
    TParamMap& p = *map.Param;
    p.VisibleRect = TRectD(kX0, kY0, kX0 + 10000, kY0 + 10000);
    p.ScreenRect = TRectD(0, 0, 2000, 2000);
    p.OffsetRect = TRectD(0, 0, 0, 0);
    p.PixelsPerUnit = 1.0 / kUnitsPerPixel;
}

// The same objects in a memory-only map: numbers, fields, points and semantics.
std::unique_ptr<TF20Map> MemoryCopy(const TF20Map& file) {
    auto mem = std::make_unique<TF20Map>();
    mem->StorageFlags = kMemoryOnlyFlags;
    mem->Scale = file.Scale;
    mem->Store = file.Store;
    mem->Bounds = file.Bounds;
    *mem->Param = *file.Param;
    mem->LastNumber = file.LastNumber;
    for (int i = 0; i < file.Count; ++i) {
        auto* src = dynamic_cast<TPlane*>(file.At(i));
        if (src == nullptr) continue;
        auto* plane = new TPlane;
        plane->Code = src->Code;
        plane->Name = src->Name;
        mem->Insert(plane, -1);
        for (int k = 0; k < src->Count; ++k) {
            auto* o = dynamic_cast<TVObj*>(src->At(k));
            if (o == nullptr) continue;
            std::string sem;
            if (o->SemLength > 0) o->ReadSem(sem);
            // Points and semantics are read out here and set on the clone below, so the copy does
            // not lean on the source map. The constructor destroys that map as soon as it assigns
            // the result.
            const std::vector<double> pts = ReadAllMetric(*o);
            auto* c = static_cast<TVObj*>(o->Clone());
            c->Parent = nullptr;
            plane->Insert(c, -1);
            c->SetPoints(int(pts.size() / 2), pts.data());
            c->SemText = StoredText(MakeWorkingText(sem));
            // Has to follow SemText: a length of 0 means there is no text to read, as in the test
            // on the source above.
            c->SemLength = uint32_t(c->SemText.size());
        }
    }
    return mem;
}

}  // namespace

std::unique_ptr<TF20Map> LoadFixtureMap(const std::string& passport) {
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, passport, &Store(), result));
    // EXPECT does not stop the test, so a failed load is reported here and may still return null.
    EXPECT_EQ(result, 1) << passport;
    if (map) SetView(*map);
    return map;
}

MapFixture::MapFixture(Storage storage, const std::string& tag,
                       const std::function<void(fixtures::F20SSheetSpec&)>& adjust)
    : storage_(storage) {
    dir_ = std::make_unique<fixtures::ScratchDir>(tag);
    fixtures::F20SSheetSpec spec = FixtureSheet(dir_->Path());
    // Runs after the defaults and before writing, so a test's changes reach the files. An empty
    // function is allowed.
    if (adjust) adjust(spec);
    files_ = fixtures::WriteF20SSheet(spec);
    map_ = LoadFixtureMap(files_.Passport);
    if (map_ && storage == Storage::Memory) map_ = MemoryCopy(*map_);
}

MapFixture::~MapFixture() = default;

TVObj* MapFixture::Obj(int number) const {
    return map_ ? map_->FindObjectByNumber(number) : nullptr;
}

// The selection gets clones, not the map's own objects. The search lets a live object replace
// whatever FindObjectByNumber gave; if there is no live one, that first result stays. A number
// without an object is skipped, so the selection can be shorter than the list.
void MapFixture::Select(Selection& sel, std::initializer_list<int> numbers) const {
    for (int n : numbers) {
        TVObj* o = Obj(n);
        // The live object under the number: an earlier deleted record may share it.
        for (int i = 0; map_ && i < map_->Count; ++i)
            if (auto* p = dynamic_cast<TPlane*>(map_->At(i)))
                for (int k = 0; k < p->Count; ++k)
                    if (auto* x = dynamic_cast<TVObj*>(p->At(k)); x && x->Number == n && !x->Deleted) o = x;
        if (o) sel.items.push_back(o->Clone());
    }
}

QPointF MapFixture::Scene(double x, double y) const {
    const TViewTransform vt(*map_->Param);
    double sx = 0, sy = 0;
    vt.MapToScreenScrolled(x, y, &sx, &sy);
    return QPointF(sx, sy);
}

std::string MapFixture::Text(int number) const {
    TVObj* o = Obj(number);
    return o ? WorkingText(*o) : std::string();
}

std::vector<double> MapFixture::Points(int number) const {
    TVObj* o = Obj(number);
    return o ? ReadAllMetric(*o) : std::vector<double>();
}

std::vector<int> MapFixture::LiveNumbers() const {
    std::vector<int> out;
    for (const auto& [n, s] : StateOf(*map_)) out.push_back(n);
    return out;
}

// The codes are taken in a fixed order, so two texts with the same links in a different order
// compare equal. The search includes the slash before the code, which keeps "/198:" from passing
// as 98. "9:Lake/91:5,13/" gives "91:5,13/". An item with an empty value is kept too, since its
// presence decides and not its value.
std::string LinkItems(const std::string& working) {
    std::string out;
    for (const char* code : {"91:", "18:", "98:"}) {
        std::string value;
        GetSemValue(working, code, &value);
        if (working.find(std::string("/") + code) != std::string::npos) out += code + value + "/";
    }
    return out;
}

MapState StateOf(const TMap& map, bool withPlanes) {
    MapState state;
    for (int i = 0; i < map.Count; ++i) {
        auto* plane = dynamic_cast<TPlane*>(map.At(i));
        if (plane == nullptr) continue;
        for (int k = 0; k < plane->Count; ++k) {
            auto* o = dynamic_cast<TVObj*>(plane->At(k));
            // Deleted records and objects without a positive number do not count as content. Of
            // several live objects with one number, the last one visited stays in the state.
            if (o == nullptr || o->Deleted || o->Number <= 0) continue;
            ObjState s;
            // Left at its default unless asked for, so that a plain comparison ignores which plane
            // an object lies in.
            if (withPlanes) s.plane = plane->Code;
            s.kind = o->Kind;
            s.groupBits = o->LinkFlags & (kGroupHead | kGroupMember);
            s.linkStatus = o->LinkStatus;
            s.links = LinkItems(WorkingText(*o));
            s.points = ReadAllMetric(*o);
            state[o->Number] = s;
        }
    }
    return state;
}

std::string Describe(const MapState& state) {
    std::ostringstream out;
    for (const auto& [n, s] : state) {
        out << n << " " << s.plane << " " << s.kind << " g" << s.groupBits << " l" << s.linkStatus << " "
            << s.links << " [";
        // Fixed notation prints six decimals, so a smaller difference in a point does not show in
        // this text.
        for (double v : s.points) out << std::fixed << v << " ";
        out << "]\n";
    }
    return out.str();
}

std::unique_ptr<TF20Map> MapFixture::Reload() const {
    return LoadFixtureMap(files_.Passport);
}

::testing::AssertionResult MapFixture::FilesMatchMemory(bool withPlanes) const {
    if (storage_ != Storage::File) return ::testing::AssertionSuccess();
    // The files are read through new handles, so anything the map has not yet flushed to disk
    // shows up as a difference.
    std::unique_ptr<TF20Map> again = Reload();
    if (!again) return ::testing::AssertionFailure() << "the sheet does not load again";
    const MapState mem = StateOf(*map_, withPlanes), disk = StateOf(*again, withPlanes);
    if (mem == disk) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "memory:\n" << Describe(mem) << "files:\n" << Describe(disk);
}

void MapFixture::FailMetricWrites() {
    map_->CloseFiles(false, true, false);
    // Opened for reading only: reads go on working while writes are refused.
    map_->MetricFile = std::fopen(files_.Metric.c_str(), "rb");
}

namespace {

// The metric file behind a stdio stream whose writes fail, as on a full disk, once a
// number of them went through.
struct CountedWrites {
    int fd = -1;
    int writesLeft = 0;
};

ssize_t CountedRead(void* cookie, char* buf, size_t n) {
    return ::read(static_cast<CountedWrites*>(cookie)->fd, buf, n);
}

ssize_t CountedWrite(void* cookie, const char* buf, size_t n) {
    auto* file = static_cast<CountedWrites*>(cookie);
    // With writesLeft 2, two calls go through and the third fails with ENOSPC. A call is one write
    // by stdio, which normally comes when its buffer is flushed, so the count is not the number of
    // fwrite calls.
    if (file->writesLeft <= 0) {
        errno = ENOSPC;
        return -1;
    }
    --file->writesLeft;
    return ::write(file->fd, buf, n);
}

int CountedSeek(void* cookie, off64_t* offset, int whence) {
    const off64_t at = ::lseek64(static_cast<CountedWrites*>(cookie)->fd, *offset, whence);
    // The new position is handed back through offset and the result is 0, as fopencookie expects;
    // lseek itself returns the position.
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int CountedClose(void* cookie) {
    auto* file = static_cast<CountedWrites*>(cookie);
    const int r = ::close(file->fd);
    // The stream owns the cookie, so it is freed here, on closing, and nowhere else.
    delete file;
    return r;
}

}  // namespace

void MapFixture::FailMetricWritesAfter(int writes) {
    map_->CloseFiles(false, true, false);
    // O_RDWR without truncation keeps the metric data in place. With writes at 0 the very first
    // write fails.
    auto* cookie = new CountedWrites{::open(files_.Metric.c_str(), O_RDWR), writes};
    map_->MetricFile = fopencookie(cookie, "r+", {CountedRead, CountedWrite, CountedSeek, CountedClose});
}

void MapFixture::FailSemanticsWrites() {
    map_->CloseFiles(false, false, true);
    map_->SemFile = std::fopen(files_.Semantics.c_str(), "rb");
}

void MapFixture::RestoreWrites() {
    // Closes both files whichever Fail function ran, so a replaced stream is gone before the
    // ordinary ones are opened from the passport.
    map_->CloseFiles(false, true, true);
    map_->MetricFile = OpenMapFile(files_.Passport, "m", "r");
    map_->SemFile = OpenMapFile(files_.Passport, "h", "r");
}

}  // namespace edittest
