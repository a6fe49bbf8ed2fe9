// The map parameters dialog: the code-to-text tables, the rows of maps and regions,
// and the dialog's fields.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "inspect/mapparamtext.h"
#include "inspect/viewparammap.h"
#include "model/cp1251.h"
#include "model/tf20map.h"
#include "model/timmap.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "support/testapp.h"

namespace test_viewparammap_cases {

namespace {

// Radians per degree, pi / 180. AxialMeridian is held in radians, so tests write 33 * kDegree for
// a meridian of 33 degrees.
constexpr double kDegree = 0.017453292519943295;

// Each row names a table function, a code and the exact text expected, down to double and trailing
// blanks. An unlisted code is answered with that table's own "unknown" text. Projection code 0 is
// different: it gives an empty string, while 4, 14 and 200 give the unknown text.
TEST(MapParamTables, Codes) {
    struct Case {
        const char* name;
        QString (*table)(int);
        int code;
        const char* text;
    } cases[] = {
        {"ellipsoid Krassowsky", EllipsoidText, 1, "Красовского,1942 г."},
        {"ellipsoid 6", EllipsoidText, 6, "Эвереста"},
        {"ellipsoid WGS", EllipsoidText, 9, "WGS-84"},
        {"ellipsoid PZ", EllipsoidText, 20, "ПЗ-90"},
        {"ellipsoid unknown", EllipsoidText, 2, "Тип эллипсоида не установлен"},
        {"projection 0 empty", ProjectionText, 0, ""},
        {"projection GK", ProjectionText, 1, "Проекция Гаусса-Крюгера"},
        {"projection 11 keeps blanks", ProjectionText, 11, "Равноугольная  азимутальная "},
        {"projection 12", ProjectionText, 12, "Равноугольная азимутальная (стереографическая) "},
        {"projection 13", ProjectionText, 13, "Равноугольная  цилиндрическая "},
        {"projection UTM", ProjectionText, 15, "UTM"},
        {"projection 14 unknown", ProjectionText, 14, "Вид проекции неизвестен"},
        {"projection 4 unknown", ProjectionText, 4, "Вид проекции неизвестен"},
        {"projection 200 unknown", ProjectionText, 200, "Вид проекции неизвестен"},
        {"system 1942", CoordSystemText, 1, "Система координат 1942 года"},
        {"system 1963", CoordSystemText, 33, "Система координат 1963 года"},
        {"system 1995", CoordSystemText, 34, "Система координат 1995 года"},
        {"system 4 unknown", CoordSystemText, 4, "Система координат неизвестна"},
        {"type vector", MapTypeText, 5, "Векторная карта"},
        {"type matrix", MapTypeText, 6, "Матрица высот"},
        {"type raster", MapTypeText, 7, "Растровая карта"},
        {"type user", MapTypeText, 8, "Пользовательская карта"},
        {"type region", MapTypeText, 9, "Район карт"},
        {"type plane", MapTypeText, 3, "Тип карты не определен"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed name tells
    // which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.table(c.code), QString::fromUtf8(c.text)) << c.name;
}

TEST(MapParamTables, MeridianAndScale) {
    // Seconds are cut, not rounded, so this case matters: 27 degrees goes to radians and back, and
    // a result a hair under 27 would, if simply cut, print as 26° 59' 59''.
    EXPECT_EQ(AxialMeridianText(27 * kDegree), QString::fromUtf8("27° 0' 0''"));
    // 39° 30' 15.6'': the milliseconds are not shown.
    EXPECT_EQ(AxialMeridianText((39 + 30 / 60.0 + 15.6 / 3600) * kDegree), QString::fromUtf8("39° 30' 15''"));
    // Two decimals are kept even for whole scales, and a scale of 0 is printed as a number instead
    // of being left blank.
    EXPECT_EQ(NominalScaleText(50000), QStringLiteral("50000.00"));
    EXPECT_EQ(NominalScaleText(0), QStringLiteral("0.00"));
}

TEST(MapParamRowsOf, DefaultSheet) {
    // Only the sheet name, title, file and scale are set below. The meridian, ellipsoid,
    // projection and coordinate system rows therefore pin the defaults of a new TF20Map: 27
    // degrees and code 1 in the three tables.
    TF20Map map;
    map.SheetName = Cp1251("N-37-001");
    // The model holds this text in code page 1251, while the rows hold Unicode. A missing
    // conversion would show up here, not in the ASCII sheet name.
    map.Title = Cp1251("Москва");
    map.FileName = "/maps/n37001.p06";
    map.Param->NominalScale = 100000;
    const MapParamRows rows = FillParamRows(&map);
    EXPECT_EQ(rows.name, QStringLiteral("N-37-001"));
    EXPECT_EQ(rows.title, QString::fromUtf8("Москва"));
    EXPECT_EQ(rows.file, QStringLiteral("/maps/n37001.p06"));
    EXPECT_EQ(rows.scale, QStringLiteral("100000.00"));
    EXPECT_EQ(rows.meridian, QString::fromUtf8("27° 0' 0''"));
    EXPECT_EQ(rows.ellipsoid, QString::fromUtf8("Красовского,1942 г."));
    EXPECT_EQ(rows.projection, QString::fromUtf8("Проекция Гаусса-Крюгера"));
    EXPECT_EQ(rows.coordSystem, QString::fromUtf8("Система координат 1942 года"));
    EXPECT_EQ(rows.mapType, QString::fromUtf8("Векторная карта"));
}

TEST(MapParamRowsOf, RegionUsesItsOwnParametersAndPassportPath) {
    TReg region;
    region.FileName = "/maps/region.rag";
    // A region holds Param as a member object, whereas a map holds a pointer, so the two kinds
    // need different access to the same fields.
    region.Param.NominalScale = 200000;
    region.Param.AxialMeridian = 33 * kDegree;
    region.Param.Projection = 15;
    region.Param.CoordSystem = 34;
    region.Param.Ellipsoid = 9;
    const MapParamRows rows = FillParamRows(&region);
    EXPECT_TRUE(rows.name.isEmpty());
    // A region shows its type text as the title too, and its name row stays empty.
    EXPECT_EQ(rows.title, QString::fromUtf8("Район карт"));
    EXPECT_EQ(rows.mapType, QString::fromUtf8("Район карт"));
    EXPECT_EQ(rows.file, QStringLiteral("/maps/region.rag"));
    EXPECT_EQ(rows.scale, QStringLiteral("200000.00"));
    EXPECT_EQ(rows.meridian, QString::fromUtf8("33° 0' 0''"));
    EXPECT_EQ(rows.projection, QStringLiteral("UTM"));
    EXPECT_EQ(rows.coordSystem, QString::fromUtf8("Система координат 1995 года"));
    EXPECT_EQ(rows.ellipsoid, QStringLiteral("WGS-84"));
}

TEST(MapParamRowsOf, UserRasterAndOtherNodes) {
    TOtoMap user;
    // Code 0 yields an empty projection row, so an empty row alone does not mean that the map has
    // no parameters.
    user.Param->Projection = 0;
    EXPECT_EQ(FillParamRows(&user).mapType, QString::fromUtf8("Пользовательская карта"));
    EXPECT_TRUE(FillParamRows(&user).projection.isEmpty());

    TImMap raster(nullptr);
    EXPECT_EQ(FillParamRows(&raster).mapType, QString::fromUtf8("Растровая карта"));
    EXPECT_EQ(FillParamRows(&raster).title, QString::fromUtf8("Растровая карта"));

    // A map without parameters fills what it has and does not crash.
    TF20Map bare;
    // The type row comes from the kind of the node and is still filled without Param, while the
    // scale, which is read from Param, stays empty.
    bare.Param = nullptr;
    const MapParamRows b = FillParamRows(&bare);
    EXPECT_EQ(b.mapType, QString::fromUtf8("Векторная карта"));
    EXPECT_TRUE(b.scale.isEmpty());
    // A null node is accepted and gives empty text.
    EXPECT_TRUE(FillParamRows(nullptr).mapType.isEmpty());
}

TEST(ViewParamMapDialog, FormAndFill) {
    TestApp();
    QViewParamMap dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Параметры карты"));
    EXPECT_EQ(dialog.size(), QSize(430, 280));
    EXPECT_EQ(dialog.lineEdit_6->geometry(), QRect(120, 160, 300, 20));
    // Before FillParam runs, the fields are empty, and the user cannot type into them at any time.
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) {
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_TRUE(e->text().isEmpty());
    }
    TF20Map map;
    map.SheetName = "M-36-XII";
    map.FileName = "/maps/a.p06";
    map.Param->NominalScale = 50000;
    // Code 33 differs from the default 1, so the coordinate system field below must come from this
    // map.
    map.Param->CoordSystem = 33;
    dialog.FillParam(&map);
    // The numbered field names say nothing of their content. These checks fix which row goes
    // where: plain name, 2 scale, 3 meridian, 6 coordinate system, 7 map type, 9 file.
    EXPECT_EQ(dialog.lineEdit->text(), QStringLiteral("M-36-XII"));
    EXPECT_EQ(dialog.lineEdit_2->text(), QStringLiteral("50000.00"));
    EXPECT_EQ(dialog.lineEdit_3->text(), QString::fromUtf8("27° 0' 0''"));
    EXPECT_EQ(dialog.lineEdit_6->text(), QString::fromUtf8("Система координат 1963 года"));
    EXPECT_EQ(dialog.lineEdit_7->text(), QString::fromUtf8("Векторная карта"));
    EXPECT_EQ(dialog.lineEdit_9->text(), QStringLiteral("/maps/a.p06"));
}

}  // namespace

}  // namespace test_viewparammap_cases
