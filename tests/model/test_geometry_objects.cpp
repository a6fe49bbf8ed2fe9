// Geometry between map objects: crossings, nearest points, areas without holes and
// the surface distance between objects, on a memory-only map.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/matrixfixture.h"
#include "model/geometry.h"
#include "model/relief.h"
#include "model/tf20map.h"
#include "model/tmtr.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace test_geometry_objects_cases {

namespace {

class ObjectGeometry : public ::testing::Test {
protected:
    ObjectGeometry() {
        map.StorageFlags = kMemoryOnlyFlags;
        plane = new TPlane;
        plane->SetCode("31000000");
        map.Insert(plane, -1);
    }

    TVObj* Add(char kind, std::vector<double> xy) {
        TVObj* o = new TVObj;
        plane->Insert(o, -1);
        o->Kind = kind;
        if (!xy.empty()) o->SetPoints(int(xy.size() / 2), xy.data());
        return o;
    }

    static std::vector<double> Square(double x, double y, double side) {
        return {x, y, x + side, y, x + side, y + side, x, y + side, x, y};
    }

    TF20Map map;
    TPlane* plane = nullptr;
};

TEST_F(ObjectGeometry, AreaWithoutHoles) {
    TVObj* hole = Add(kKindHole, Square(2, 2, 2));
    TVObj* other = Add(kKindHole, Square(6, 6, 1));
    const std::string h = std::to_string(hole->Number), o = std::to_string(other->Number);
    struct Case {
        const char* name;
        char kind, link;
        std::string sem;
        double expected;
    } cases[] = {
        {"one hole and a number without object", kKindArea, '1', "91:" + h + ",9999/", 96},
        {"two holes after another item", kKindArea, '1', "9:Lake/91:" + h + "," + o + "/", 95},
        {"an inner contour with holes", kKindHole, '1', "91:" + h + "/", 96},
        {"no link mark", kKindArea, '0', "91:" + h + "/", 100},
        {"no semantics", kKindArea, '1', "", 100},
        // Code 191 is not the hole list.
        {"code ending in 91", kKindArea, '1', "191:" + h + "/", 100},
        {"a line", kKindLine, '1', "91:" + h + "/", -1},
        {"a point", kKindPoint, '1', "", -1},
    };
    for (const auto& c : cases) {
        TVObj* a = Add(c.kind, Square(0, 0, 10));
        a->LinkStatus = c.link;
        a->SemText = c.sem;
        EXPECT_DOUBLE_EQ(a->AreaWithoutHoles(), c.expected) << c.name;
    }
}

TEST_F(ObjectGeometry, IntersectionsAndNearestPoints) {
    TVObj* a = Add(kKindLine, {0, 0, 10, 0, 10, 10});
    TVObj* b = Add(kKindLine, {5, -5, 5, 5, 15, 5});
    TVObj* far = Add(kKindLine, {20, 0, 20, 10});
    TVObj* none = Add(kKindLine, {});

    TPolylineCrossing out[8];
    int n = -1;
    ASSERT_TRUE(a->Intersections(*b, out, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].X, 5);
    EXPECT_EQ(out[0].Y, 0);
    EXPECT_EQ(out[1].X, 10);
    EXPECT_EQ(out[1].Y, 5);
    EXPECT_FALSE(a->Intersections(*far, out, &n));
    EXPECT_EQ(n, 0);
    n = -1;
    EXPECT_FALSE(a->Intersections(*none, out, &n));
    EXPECT_EQ(n, 0);
    std::vector<TPolylineCrossing> list(5);
    ASSERT_TRUE(a->Intersections(*b, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Y, 5);
    EXPECT_FALSE(a->Intersections(*none, list));
    EXPECT_TRUE(list.empty());

    double d = 0;
    TPnt p1, p2;
    ASSERT_TRUE(a->NearestPoints(*b, &d, &p1, &p2));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(p1, TPnt(5, 0)) << "the first crossing";
    EXPECT_EQ(p2, p1);
    ASSERT_TRUE(a->NearestPoints(*far, &d, &p1, &p2));
    EXPECT_DOUBLE_EQ(d, 10);
    EXPECT_EQ(p1, TPnt(10, 0));
    EXPECT_EQ(p2, TPnt(20, 0));
    EXPECT_FALSE(a->NearestPoints(*none, &d, &p1, &p2));
    EXPECT_EQ(d, -1);
}

TEST_F(ObjectGeometry, SurfaceDistanceBetweenObjects) {
    QTemporaryDir dir;
    MatrixFixture f;
    f.SetGrid(11, 11, 10, 0, 100);
    f.Fill([](int, int) { return 7; });
    const std::string path = dir.filePath("flat.mvr").toStdString();
    ASSERT_TRUE(WriteMatrixFile(path, f));
    TMtr m;
    ASSERT_EQ(m.Open(path, true), 0);
    TMtr* list[] = {&m};
    const double one = 1, zero = 0;

    TVObj* a = Add(kKindLine, {10, 10, 10, 90});
    TVObj* b = Add(kKindLine, {40, 50, 90, 50});
    TVObj* cross = Add(kKindLine, {0, 20, 50, 20});
    TVObj* outside = Add(kKindLine, {500, 500, 600, 600});
    TVObj* none = Add(kKindLine, {});

    double d = 123;
    TPnt p1, p2;
    EXPECT_FALSE(SurfaceDistanceBetweenObjects(list, &zero, *a, *b, &d, &p1, &p2));
    EXPECT_EQ(d, 123) << "no matrices: untouched";
    ASSERT_TRUE(SurfaceDistanceBetweenObjects(list, &one, *a, *b, &d, &p1, &p2));
    EXPECT_NEAR(d, 30, 1e-9);
    EXPECT_EQ(p1, TPnt(10, 50));
    EXPECT_EQ(p2, TPnt(40, 50));
    ASSERT_TRUE(SurfaceDistanceBetweenObjects(list, &one, *a, *cross, &d, &p1, &p2));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(p1, TPnt(10, 20));
    EXPECT_FALSE(SurfaceDistanceBetweenObjects(list, &one, *a, *outside, &d, &p1, &p2));
    EXPECT_EQ(d, -41);
    EXPECT_FALSE(SurfaceDistanceBetweenObjects(list, &one, *a, *none, &d, &p1, &p2));
    EXPECT_EQ(d, -1);
}

}  // namespace

}  // namespace test_geometry_objects_cases
