// The 3D view drawn by OpenGL on Mesa under Xvfb: a 200 x 200 view of a 16 x 16 matrix
// seen from straight above, ten units over the flat ground, so that row 0 (north)
// lies at the top of the frame and column 0 at the left, one cell about ten pixels.

#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QTemporaryDir>

#include "view3dtest.h"

namespace test_q3dview_cases {

using namespace view3dtest;

namespace {

TCamera3D FromAbove() {
    TCamera3D c;
    c.pitch = 90;
    c.yaw = 0;
    c.camX = 0;
    c.camY = -10;
    c.camZ = 0;
    c.vScale = 3;
    return c;
}

// West half at the lowest height, east half at the highest, and a 3 x 3 block of
// cells without data at rows and columns 3 to 5.
double Terrain(int r, int c) {
    if (r >= 3 && r <= 5 && c >= 3 && c <= 5) return -32768;
    return c < 8 ? 0 : 100;
}

std::unique_ptr<q3DView> MakeView(const std::function<double(int, int)>& f, QImage texture,
                                  QList<TBillboard*> signs = {}) {
    auto m = OpenMatrix(16, 16, f, 0, 100);
    TSurfaceGrid g;
    EXPECT_TRUE(m && MakeSurfaceGrid(*m, 0, 16, 0, 16, g));
    auto v = std::make_unique<q3DView>(std::move(g), std::move(texture), std::move(signs));
    v->SetCamera(FromAbove());
    return v;
}

// A texture whose north half is red and south half white.
QImage NorthRed() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 64, 32, Qt::red);
    return img;
}

bool IsRed(Rgba p) {
    return p.r > 150 && p.g < 80 && p.b < 80 && p.a == 255;
}
bool IsLight(Rgba p) {
    return p.r > 150 && p.g > 150 && p.b > 150 && p.a == 255;
}
bool IsBackground(Rgba p) {
    return p.a == 0;
}

class FileView : public q3DView {
public:
    using q3DView::q3DView;
    QString file;

protected:
    QString AskTextureFile() override { return file; }
};

}  // namespace

TEST(View3D, TextureLookShowsTheNorthHalfAtTheTopAndHolesAsBackground) {
    auto v = MakeView(Terrain, NorthRed());
    const QImage f = ShowAndGrab(*v);
    ASSERT_TRUE(v->HasFixedPipeline());
    EXPECT_EQ(v->InitError(), 0u);
    EXPECT_EQ(v->PaintError(), 0u);
    EXPECT_NE(v->Texture(), 0u);
    EXPECT_EQ(v->Mode(), 1);
    // The corners of the frame lie beyond the surface: white, transparent.
    const Rgba corner = PixelOf(f, 2, 2);
    EXPECT_EQ(corner.a, 0);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 255);
    EXPECT_EQ(corner.b, 255);
    EXPECT_TRUE(IsRed(PixelOf(f, 150, 50))) << "north-east";
    EXPECT_TRUE(IsLight(PixelOf(f, 150, 150))) << "south-east";
    EXPECT_TRUE(IsRed(PixelOf(f, 40, 60))) << "north-west";
    // The cells without data (deeper, so a little nearer the centre) are holes.
    EXPECT_TRUE(IsBackground(PixelOf(f, 77, 77)));
}

TEST(View3D, PaletteAndGridLooks) {
    auto v = MakeView(Terrain, NorthRed());
    ShowAndGrab(*v);
    v->Action("Палитра")->trigger();
    EXPECT_EQ(v->Mode(), 2);
    QImage f = v->grabFramebuffer();
    EXPECT_EQ(v->PaintError(), 0u);
    const Rgba low = PixelOf(f, 50, 150), high = PixelOf(f, 150, 150);
    // The lowest band is dark green, the highest brown; the light dims both alike.
    EXPECT_GT(low.g, low.r);
    EXPECT_GT(low.g, 30);
    EXPECT_GT(high.r, 100);
    EXPECT_GT(high.r, 4 * high.g);
    EXPECT_LT(high.b, 10);
    EXPECT_TRUE(IsBackground(PixelOf(f, 77, 77)));

    v->Action("Сетка")->trigger();
    EXPECT_EQ(v->Mode(), 0);
    f = v->grabFramebuffer();
    EXPECT_EQ(v->PaintError(), 0u);
    int lit = 0, all = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 160; ++x, ++all)
            if (PixelOf(f, x, y).a > 0) ++lit;
    // Lines only: some pixels of the surface, most of it background.
    EXPECT_GT(lit, all / 20);
    EXPECT_LT(lit, all * 7 / 10);
}

TEST(View3D, TextureChoiceWithoutTextureAndFromAFile) {
    // Without a map picture there is no texture: "Текстура" keeps the look.
    {
        auto v = MakeView([](int, int) { return 50.0; }, QImage());
        ShowAndGrab(*v);
        EXPECT_EQ(v->Texture(), 0u);
        v->Action("Палитра")->trigger();
        EXPECT_EQ(v->Mode(), 2);
        v->Action("Текстура")->trigger();
        EXPECT_EQ(v->Mode(), 2);
    }
    // A PNG with a transparent north half: that half shows white.
    QTemporaryDir dir;
    QImage png(32, 32, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    {
        QPainter p(&png);
        p.fillRect(0, 16, 32, 16, Qt::blue);
    }
    const QString file = dir.filePath("ground.png");
    ASSERT_TRUE(png.save(file));
    auto m = OpenMatrix(
        16, 16, [](int, int) { return 50.0; }, 0, 100);
    TSurfaceGrid g;
    ASSERT_TRUE(MakeSurfaceGrid(*m, 0, 16, 0, 16, g));
    FileView v(std::move(g), NorthRed(), {});
    v.SetCamera(FromAbove());
    ShowAndGrab(v);
    v.file = QString();  // a cancelled chooser changes nothing
    v.Action("Из файла")->trigger();
    QImage f = v.grabFramebuffer();
    EXPECT_TRUE(IsRed(PixelOf(f, 100, 50)));
    v.file = file;
    v.Action("Из файла")->trigger();
    f = v.grabFramebuffer();
    EXPECT_EQ(v.PaintError(), 0u);
    EXPECT_TRUE(IsLight(PixelOf(f, 100, 50)));
    const Rgba south = PixelOf(f, 100, 150);
    EXPECT_GT(south.b, 150);
    EXPECT_LT(south.r, 80);
    // "Карты" drapes the map picture again.
    v.Action("Карты")->trigger();
    f = v.grabFramebuffer();
    EXPECT_TRUE(IsRed(PixelOf(f, 100, 50)));
}

TEST(View3D, SignQuadsStandOnTheSurface) {
    QImage blue(8, 8, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    auto* flat = new TBillboard;  // a flat sign at the centre cell
    flat->image = blue;
    flat->x = 7;
    flat->z = 7;
    flat->y = 0;
    flat->width = 8;
    flat->height = 8;
    flat->auxCode = 1;
    auto* upright = new TBillboard;  // an upright one, seen edge-on from above
    upright->image = blue;
    upright->x = 12;
    upright->z = 12;
    upright->y = 0;
    upright->width = 8;
    upright->height = 8;
    upright->auxCode = 10;
    upright->angle = 180;
    auto v = MakeView([](int, int) { return 0.0; }, QImage(), {flat, upright});
    ASSERT_EQ(v->Signs().size(), 2);
    EXPECT_FLOAT_EQ(v->Signs()[0]->x, 0);
    EXPECT_FLOAT_EQ(v->Signs()[0]->z, 0);
    v->Action("Палитра")->trigger();
    const QImage f = ShowAndGrab(*v);
    EXPECT_EQ(v->InitError(), 0u);
    EXPECT_EQ(v->PaintError(), 0u);
    EXPECT_NE(v->Signs()[0]->texture, 0u);
    const Rgba centre = PixelOf(f, 100, 100);
    EXPECT_GT(centre.b, 150);
    EXPECT_LT(centre.r, 60);
    // Beside the quad the ground keeps its palette colour.
    const Rgba ground = PixelOf(f, 100, 140);
    EXPECT_GT(ground.g, ground.b);
}

}  // namespace test_q3dview_cases
