// Intersection points with their heights, zoned coordinates and captions.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>
#include <memory>

#include "editengine/mapfixture.h"
#include "editengine/tmapeditor.h"
#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/tmtr.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "render/renderfonts.h"
#include "support/testapp.h"

namespace test_crosspoint_cases {

using namespace edittest;

namespace {

std::string Item(const std::string& text, const char* code) {
    std::string value;
    GetSemValue(text, std::string(code) + ":", &value);
    return value;
}

bool HasSemItem(const std::string& text, const char* code) { return FindSemItem(text, code, nullptr) != -1; }

// A height matrix over the whole fixture sheet (axial meridian 39 degrees, like the
// sheet), every cell holding the value; written and opened from a scratch folder.
class Matrix {
public:
    explicit Matrix(double value, double x1 = kX0, double y2 = kY0 + 10000) : dir_("crossmatrix") {
        MatrixFixture m;
        m.AxialMeridian = 39.0 / kDegPerRad;
        m.SetGrid(101, 101, 100, x1, y2);
        m.Fill([value](int, int) { return value; });
        const std::string path = dir_.Path() + "/m.mvr";
        EXPECT_TRUE(WriteMatrixFile(path, m));
        EXPECT_EQ(mtr_.Open(path, false), 0);
    }
    TMtr* get() { return &mtr_; }

private:
    fixtures::ScratchDir dir_;
    TMtr mtr_;
};

// The map point of the cross-point tests and its zoned coordinates: the point lies in
// zone 8 although the sheet's axial meridian is 39 degrees. Made once with PROJ:
//   echo "505000 6005000" | cs2cs -f "%.4f" +proj=tmerc +lat_0=0 +lon_0=39 +k=1 +x_0=0
//     +y_0=0 +units=m +ellps=krass +no_defs +to +proj=tmerc +lat_0=0 +lon_0=45 +k=1
//     +x_0=8500000 +y_0=0 +units=m +ellps=krass +no_defs
//   -> 8611283.0143 5978854.8850 (zoned easting Y, northing X)
constexpr double kPx = kX0 + 5000, kPy = kY0 + 5000;
constexpr const char* kZoned = "5978855 8611283";

// The sheet's frame as the golden values take it: map coordinates are the plain
// easting and the northing about the axial meridian.
void PlainFrame(MapFixture& f) { f.Map().Frame = TMapFrame(); }

}  // namespace

TEST(CrossPointItems, Table) {
    struct Case {
        const char* name;
        std::string text;
        double x, y;
        bool withHeight;
        double height;
        std::string items;
        std::string caption;
    };
    const Case cases[] = {
        {"the example point", "/", 512.4, 745.6, true, 123.456, "/4:123.46/117:512 746/120:4/", ">512< 746=123"},
        {"no matrix height", "/", 512.4, 745.6, false, 0, "/117:512 746/120:4/", ">512< 746="},
        {"height below one", "/", 10, 20, true, 0.5, "/4:0.50/117:10 20/120:4/", ">10< 20=0"},
        {"negative height", "/", 10, 20, true, -12.345, "/4:-12.35/117:10 20/120:4/", ">10< 20=-12"},
        {"an item 4 already there is kept", "/4:7/", 10, 20, true, 99, "/4:7/117:10 20/120:4/", ">10< 20=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        AddCrossPointItems(text, c.x, c.y, c.withHeight ? &c.height : nullptr);
        EXPECT_EQ(text, c.items);
        EXPECT_EQ(CrossPointCaptionText(text), c.caption);
    }
    EXPECT_EQ(CrossPointCaptionText("/9:x/"), "");
    EXPECT_EQ(CrossPointCaptionText("/117:512/4:.5/"), ">512<=.5");
}

class CrossPoint : public ::testing::TestWithParam<Storage> {
protected:
    void SetUp() override { TestApp(); }
};

TEST_P(CrossPoint, PointAndCaptionWithHeight) {
    MapFixture f(GetParam());
    PlainFrame(f);
    // The sheet holds a plane "10000000" of its own; without it the plane is added.
    f.Map().FindPlaneByCode("10000000")->SetCode("10000001");
    TMapEditor engine(&Store());
    Matrix height(123.456);
    const int planes = f.Map().Count;
    const int last = f.Map().LastNumber;
    ASSERT_EQ(engine.AddCrossPoint(&f.Map(), f.Scene(kPx, kPy), {height.get()}), 1);

    TPlane* plane = f.Map().FindPlaneByCode("10000000");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(f.Map().Count, planes + 1);
    EXPECT_EQ(plane->GetName(), Cp1251("Геоданные"));
    EXPECT_EQ(plane->Count, 2);
    TVObj* point = f.Obj(last + 1);
    TVObj* caption = f.Obj(last + 2);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(point->OwnerPlane(), plane);
    EXPECT_EQ(caption->OwnerPlane(), plane);

    EXPECT_EQ(point->Code, "393050061");
    EXPECT_EQ(point->Kind, '1');
    EXPECT_EQ(point->Code2, "10000000");
    EXPECT_EQ(point->LinkStatus, '1');
    EXPECT_EQ(point->Style.SignNumber, 225);
    EXPECT_EQ(point->Style.ColourIndex, 5);
    EXPECT_EQ(point->Style.LibraryKind, 11);
    EXPECT_EQ(f.Points(last + 1), (std::vector<double>{kPx, kPy}));
    const std::string pt = f.Text(last + 1);
    EXPECT_EQ(Item(pt, "4"), "123.46");
    EXPECT_EQ(Item(pt, "117"), kZoned);
    EXPECT_EQ(Item(pt, "120"), "4");
    EXPECT_EQ(Item(pt, "18"), std::to_string(last + 2));

    EXPECT_EQ(caption->Code, "92000000");
    EXPECT_EQ(caption->Kind, '4');
    EXPECT_EQ(caption->LinkStatus, '0');
    EXPECT_EQ(caption->Style.SignNumber, 50);
    EXPECT_EQ(caption->Style.AuxCode, 0);
    EXPECT_EQ(caption->Style.ColourIndex, 5);
    EXPECT_EQ(caption->Style.MinDetail, 0);
    EXPECT_EQ(caption->Style.StyleFlags, 12);
    EXPECT_EQ(caption->Style.PenWidth, 78);
    EXPECT_EQ(std::string(caption->FontName), "Arial Narrow");
    const std::string ct = f.Text(last + 2);
    EXPECT_EQ(Item(ct, "214"), "1.8");
    EXPECT_EQ(Item(ct, "94"), "801");
    EXPECT_EQ(Item(ct, "134"), "18");
    EXPECT_EQ(Item(ct, "179"), std::string(">5978855< 8611283=123"));
    EXPECT_EQ(Item(ct, "18"), std::to_string(last + 1));
    // The new plane's bounds take in the caption's box beside the point.
    EXPECT_GT(caption->Bounds.x2, kPx + 75);
    EXPECT_GE(plane->Bounds.x2, caption->Bounds.x2);
    EXPECT_LE(plane->Bounds.y1, caption->Bounds.y1);

    // Captions and intersection points keep no undo record.
    EXPECT_EQ(engine.JournalSize(), 0);
    if (GetParam() == Storage::File) {
        EXPECT_TRUE(f.FilesMatchMemory(false));
    }

    // A second point joins the same plane.
    ASSERT_EQ(engine.AddCrossPoint(&f.Map(), f.Scene(kPx + 1000, kPy), {height.get()}), 1);
    EXPECT_EQ(f.Map().Count, planes + 1);
    EXPECT_EQ(f.Obj(last + 3)->OwnerPlane(), plane);

    // Deleting the point takes its caption along; the caption alone leaves the point.
    Selection sel;
    f.Select(sel, {last + 1});
    EXPECT_EQ(engine.DeleteObjs(sel.items), 1);
    EXPECT_EQ(f.Obj(last + 2)->Deleted, 1);
    Selection sel2;
    f.Select(sel2, {last + 4});
    EXPECT_EQ(engine.DeleteObjs(sel2.items), 1);
    EXPECT_EQ(f.Obj(last + 3)->Deleted, 0);
}

// The caption's box: "Arial Narrow" measured as Liberation Sans Narrow at the caption's
// text size, set off from the point by 3 x the scale / 1000 map units.
TEST_P(CrossPoint, CaptionBoxWithPinnedFont) {
    MapFixture f(GetParam());
    PlainFrame(f);
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    ASSERT_EQ(engine.AddCrossPoint(&f.Map(), f.Scene(kPx, kPy), {}), 1);
    // An existing plane "10000000" takes the point and keeps what it holds.
    TPlane* plane = f.Map().FindPlaneByCode("10000000");
    EXPECT_EQ(f.Obj(last + 1)->OwnerPlane(), plane);
    EXPECT_GT(plane->Count, 2);

    const QFont font = MapFont(QStringLiteral("Arial Narrow"), 50, false, 78);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans Narrow"));
    QFont pinned(QStringLiteral("Liberation Sans Narrow"));
    pinned.setPointSize(78);
    const QFontMetrics m(pinned);
    const double w = m.horizontalAdvance(QStringLiteral(">5978855< 8611283="));
    const double a = m.ascent();
    ASSERT_GT(w, 0);
    ASSERT_GT(a, 0);
    const double x0 = kPx + 3 * 25000 / 1000, y0 = kPy - 1.65 * a;
    const std::vector<double> box = {x0, y0, x0 + w, y0, x0 + w, y0 + 3 * a, x0, y0 + 3 * a};
    const std::vector<double> got = f.Points(last + 2);
    ASSERT_EQ(got.size(), box.size());
    for (size_t i = 0; i < box.size(); ++i) EXPECT_NEAR(got[i], box[i], 1e-9) << i;
    // Without a matrix the caption ends in "=" and the point has no item 4.
    EXPECT_FALSE(HasSemItem(f.Text(last + 1), "4"));
    EXPECT_EQ(Item(f.Text(last + 2), "179"), std::string(">5978855< 8611283="));
}

TEST_P(CrossPoint, MatrixChoiceTable) {
    Matrix noData(-32768.0);
    Matrix elsewhere(55.0, kX0 + 50000, kY0 + 60000);  // covers another area
    Matrix first(123.456);
    Matrix second(7.0);
    struct Case {
        const char* name;
        QVector<TMtr*> matrices;
        std::string height;  // empty: no item 4
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"null entry skipped", {nullptr, first.get()}, "123.46"},
        {"no-data value skipped", {noData.get(), second.get()}, "7.00"},
        {"matrix elsewhere skipped", {elsewhere.get()}, ""},
        {"first that has a height wins", {first.get(), second.get()}, "123.46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f(GetParam());
        PlainFrame(f);
        TMapEditor engine(&Store());
        const int last = f.Map().LastNumber;
        ASSERT_EQ(engine.AddCrossPoint(&f.Map(), f.Scene(kPx, kPy), c.matrices), 1);
        const std::string pt = f.Text(last + 1);
        EXPECT_EQ(HasSemItem(pt, "4"), !c.height.empty());
        EXPECT_EQ(Item(pt, "4"), c.height);
    }
}

TEST_P(CrossPoint, OutsideTheMapMakesNothing) {
    MapFixture f(GetParam());
    TMapEditor engine(&Store());
    const int last = f.Map().LastNumber;
    EXPECT_EQ(engine.AddCrossPoint(&f.Map(), f.Scene(kX0 - 5000, kY0 + 5000), {}), 0);
    EXPECT_EQ(f.Map().LastNumber, last);
    TVObj loose;
    int number = -5;
    EXPECT_EQ(engine.CreateCaption(&loose, "/", number), kErrNoIdentPlane);
    EXPECT_EQ(number, -5);
}

TEST(CrossPointFailures, FailedStoresLeaveNothingLive) {
    struct Case {
        const char* name;
        bool metric;  // else the semantics write fails
    };
    for (const Case& c : {Case{"metric", true}, Case{"semantics", false}}) {
        SCOPED_TRACE(c.name);
        MapFixture f(Storage::File);
        TMapEditor engine(&Store());
        const std::vector<int> before = f.LiveNumbers();
        if (c.metric)
            f.FailMetricWrites();
        else
            f.FailSemanticsWrites();
        EXPECT_LT(engine.AddCrossPoint(&f.Map(), f.Scene(kPx, kPy), {}), 0);
        f.RestoreWrites();
        EXPECT_EQ(f.LiveNumbers(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, CrossPoint, ::testing::Values(Storage::File, Storage::Memory),
                         [](const auto& info) { return std::string(StorageName(info.param)); });

}  // namespace test_crosspoint_cases
