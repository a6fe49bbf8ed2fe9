#pragma once
// The map fixture of the edit engine tests: one sheet written by the fixture writers
// and loaded as the program loads it (file-backed), or the same objects in a
// memory-only map. It holds, besides the sample sheet's objects:
//   2  a point sign with its caption 10 (item 18 both ways),
//   4  an area whose item 91 lists its holes 5 and 13,
//   11 a group head "98:12,15/" with members 12 and 15 (all in one plane),
//   14 a lone line in the head's plane ("9:Lone/"), 16 one without semantics,
//   3  a line whose item 198 holds "98:" inside it.
// The view shows the sheet at 5 map units a scene pixel.

#include <gtest/gtest.h>

#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "editengine/tmapeditor.h"
#include "fixtures/f20sfixture.h"
#include "model/tf20map.h"
#include "model/tresfstore.h"

namespace edittest {

enum class Storage { File, Memory };

inline const char* StorageName(Storage s) {
    return s == Storage::File ? "File" : "Memory";
}

constexpr double kUnitsPerPixel = 5.0;
constexpr double kX0 = 500000.0, kY0 = 6000000.0;

// Owns the copies a selection is made of, as the map window does.
struct Selection {
    Selection() = default;
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { qDeleteAll(items); }
    QVector<TObj*> items;
};

// What a test compares of a map: per live object its plane, kind, group bits, link
// flag, the items 91, 18 and 98 of its semantics and its points.
struct ObjState {
    std::string plane;
    char kind = 0;
    int groupBits = 0;
    char linkStatus = 0;
    std::string links;
    std::vector<double> points;
    bool operator==(const ObjState& o) const {
        return std::tie(plane, kind, groupBits, linkStatus, links, points) ==
               std::tie(o.plane, o.kind, o.groupBits, o.linkStatus, o.links, o.points);
    }
};
using MapState = std::map<int, ObjState>;

// The items 91, 18 and 98 of a working text, in that order ("91:5,13/98:11/").
std::string LinkItems(const std::string& working);
MapState StateOf(const TMap& map, bool withPlanes = true);
std::string Describe(const MapState& state);

// The classifier store of the whole test program.
TResFStore& Store();

class MapFixture {
public:
    // adjust, when given, changes the sheet's layout (more objects) before it is written.
    explicit MapFixture(Storage storage, const std::string& tag = "edit",
                        const std::function<void(fixtures::F20SSheetSpec&)>& adjust = {});
    ~MapFixture();

    TF20Map& Map() { return *map_; }
    Storage StorageKind() const { return storage_; }
    // The object under that number (live or deleted), or null.
    TVObj* Obj(int number) const;
    // Copies of the live objects under the numbers, as picked in the window.
    void Select(Selection& sel, std::initializer_list<int> numbers) const;
    // The scene point of a map point.
    QPointF Scene(double x, double y) const;
    // The working text of an object.
    std::string Text(int number) const;
    std::vector<double> Points(int number) const;
    std::vector<int> LiveNumbers() const;

    // The sheet read again from its files (file-backed fixture only).
    std::unique_ptr<TF20Map> Reload() const;
    // Whether what the files hold now equals what memory holds. The reader files the
    // objects of a topographic sheet into planes by their classifier code, so a layer
    // transfer is compared without planes.
    ::testing::AssertionResult FilesMatchMemory(bool withPlanes = true) const;

    // Failure switch: the next writes into the metric (WriteNew) or semantics
    // (WriteSem) file fail, as on a full disk. File-backed fixture only.
    void FailMetricWrites();
    // The same after that many writes into the metric file went through.
    void FailMetricWritesAfter(int writes);
    void FailSemanticsWrites();
    void RestoreWrites();

    const fixtures::F20SSheetFiles& Files() const { return files_; }

private:
    Storage storage_;
    std::unique_ptr<fixtures::ScratchDir> dir_;
    fixtures::F20SSheetFiles files_;
    std::unique_ptr<TF20Map> map_;
};

// The fixture sheet's layout.
fixtures::F20SSheetSpec FixtureSheet(const std::string& folder);
// A map read from its files with the view of the fixture.
std::unique_ptr<TF20Map> LoadFixtureMap(const std::string& passport);

// Records the warnings the engine shows.
class RecordingNotifier : public TEditNotifier {
public:
    void Warning(const QString& title, const QString& text) override { seen.push_back({title, text}); }
    bool Confirm(const QString& title, const QString& text) override {
        asked.push_back({title, text});
        return answer;
    }
    std::vector<std::pair<QString, QString>> seen, asked;
    bool answer = false;
};

}  // namespace edittest
