// The photo binding dialog's loading of reference points from files (by extension), the
// choice of the output file and the transformation at a confirmed resolution.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/projections.h"
#include "model/timmap.h"
#include "raster/imimage.h"
#include "raster/photoui/qaddreppointimg.h"
#include "raster/trepointblock.h"
#include "reffixtures.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_photoload_cases {

namespace {

// A 100 x 80 photo north-up at `s` metres a pixel, 90 km west of the meridian 39 at 55
// degrees (longitude about 37.6).
RefPoint PhotoPoint(double x, double y, double s) {
    // Rows are counted downwards while northing grows upwards, hence the minus on y:
    // PhotoPoint(100, 80, 2) sits at easting -89800 and northing 6099840. The easting is reckoned
    // from the meridian itself, without a false easting.
    double B = 0, L = 0;
    GaussToGeoKras(-90000.0 + s * x, 6100000.0 - s * y, B, L, 39.0 / kRefDegPerRad);
    // GaussToGeoKras works in radians with latitude first; a RefPoint is in degrees with longitude
    // first, so B and L change places here.
    return {x, y, L * kRefDegPerRad, B * kRefDegPerRad};
}

std::vector<RefPoint> PhotoPoints(double s) {
    // Four corners and two inner points. The order matters: the load takes its meridian from the
    // last point, here (70, 55), so a point appended after it must also lie near longitude 37.6
    // for the meridian checks to hold.
    return {PhotoPoint(0, 0, s),  PhotoPoint(100, 0, s), PhotoPoint(100, 80, s),
            PhotoPoint(0, 80, s), PhotoPoint(30, 20, s), PhotoPoint(70, 55, s)};
}

// The bare 8208-byte block of the points, meridian 27 and degree 3 as written by another session.
QString WriteBlockFile(const QString& path, double s) {
    // The stored meridian disagrees with the points on purpose: a load that trusted it would show
    // 27 where the tests expect 39.
    TRepPointBlock b = MakeBlock('S', '1', 3, PhotoPoints(s));
    // 4.5 differs from every `s` used here, so a dialog showing 4.5 has taken it from the block
    // and not worked it out from the points.
    b.Resolution = 4.5;
    std::vector<unsigned char> bytes(kRefBlockSize);
    EncodeRepPointBlock(b, bytes.data());
    WriteBytes(path, bytes);
    return path;
}

// The dialog with the collaborators it reaches through plain pointers. Members are destroyed in
// reverse order, so `d` goes before `node`, `image`, `script` and `dir`; keep `d` last, or its
// prompter and rastrMap would dangle while it is being destroyed.
struct Dialog {
    QTemporaryDir dir;
    TScriptedPrompter script;
    std::shared_ptr<ImImage> image = std::make_shared<ImImage>();
    std::unique_ptr<TImMap> node;
    std::unique_ptr<QAddRepPointImg> d;
    Dialog() {
        // Qt widgets can be constructed only once an application object exists, so this call comes
        // before the dialog is made.
        TestApp();
        image->width = 100;
        image->height = 80;
        image->color_space = kImGray;
        image->data.assign(size_t(100 * 80), 128);
        node = std::make_unique<TImMap>(image, 100, 80);
        // The photo is just a name here, no scene.tif is written; the pixels come from `image`.
        // The name still matters, as the proposed output "Tscene" is built from it.
        d = std::make_unique<QAddRepPointImg>(dir.filePath("scene.tif"));
        d->prompter = &script;
        d->rastrMap = node.get();
        d->rastrImage = image;
    }
    // Stands in for the user picking `path`: the name is queued first because the slot asks the
    // prompter for it before it returns.
    void Load(const QString& path) {
        script.names.push_back(path);
        d->on_pushButton_Load_clicked();
    }
};

// Reads the leading block of a reference file, ignoring whatever follows it. A file shorter than a
// block gives a zeroed result, so the caller's comparisons fail instead of the decoder running
// past the buffer.
TRepPointBlock ReadBlock(const QString& path) {
    TRepPointBlock b{};
    const std::vector<unsigned char> bytes = ReadBytes(path);
    if (bytes.size() >= size_t(kRefBlockSize)) DecodeRepPointBlock(bytes.data(), b);
    return b;
}

void WriteText(const QString& path, const std::string& text) {
    QFile f(path);
    // A fatal assertion leaves this helper only, not the calling test, and it compiles here
    // because the function returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text reaches the disk when `f` is destroyed on return, so the dialog can open the
    // complete file straight afterwards.
    f.write(text.data(), qint64(text.size()));
}

// A DIMAP frame vertex as delivered: every tag on a line of its own.
std::string DimapVertex(double lon, double lat, int row, int col) {
    // std::to_string prints a double with six decimals, so 37.58 is written as 37.580000. Row and
    // column are whole numbers counted from 1 by the callers.
    return "    <Vertex>\n      <FRAME_LON>" + std::to_string(lon) + "</FRAME_LON>\n      <FRAME_LAT>" +
           std::to_string(lat) + "</FRAME_LAT>\n      <FRAME_ROW>" + std::to_string(row) +
           "</FRAME_ROW>\n      <FRAME_COL>" + std::to_string(col) + "</FRAME_COL>\n    </Vertex>\n";
}

}  // namespace

TEST(PhotoLoad, ReferenceFilesByExtensionRefitAtTheLastPointsMeridian) {
    for (const char* name : {"ref.itc", "REF.ITC"}) {
        SCOPED_TRACE(name);
        Dialog t;
        QAddRepPointImg& d = *t.d;
        // The spy is connected before the load, since it counts just the signals sent after its
        // creation; the load must send exactly one.
        QSignalSpy updates(&d, &QAddRepPointImg::SigUpdateWindows);
        const QString path = WriteBlockFile(t.dir.filePath(name), 2.0);
        t.Load(path);
        ASSERT_EQ(d.table_Point->rowCount(), 6);
        // The last point lies at longitude 37.6: meridian 39, whatever the file held.
        EXPECT_DOUBLE_EQ(d.osMeridian, 39.0);
        // Longitude 37.6 falls in the six-degree zone from 36 to 42, whose middle is 39. The field
        // shows it without decimals.
        EXPECT_EQ(d.OS_m->text(), QString("39"));
        EXPECT_EQ(d.itcFileName, path);
        EXPECT_EQ(QString::fromStdString(t.node->Text), path);
        EXPECT_EQ(d.polinom, 3);
        EXPECT_EQ(d.comboBox_polinom->currentText(), QString("3"));
        // The file's own resolution survives the refit, although the points lie 2 m a pixel apart.
        EXPECT_DOUBLE_EQ(d.resolution, 4.5);
        EXPECT_TRUE(d.pushButton_run->isEnabled());
        // Refitted and replaced: the whole reference file at meridian 39 and degree 3.
        const TRepPointBlock b = ReadBlock(path);
        // The block keeps its meridian in radians while the dialog's osMeridian is in degrees,
        // hence the division.
        EXPECT_DOUBLE_EQ(b.AxialMeridian, 39.0 / kRefDegPerRad);
        EXPECT_EQ(b.Degree, 3);
        // The file written above was exactly one block long, so a larger one proves that the fit
        // stored its results behind the block.
        EXPECT_GT(QFileInfo(path).size(), qint64(kRefBlockSize));
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left
        ASSERT_TRUE(d.coorPr);
        EXPECT_EQ(updates.count(), 1);
    }
}

TEST(PhotoLoad, MetadataFilesWriteTheReferenceFileBesideThem) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    const QString meta = t.dir.filePath("scene.Meta");
    // A tie point line gives x, y, latitude, longitude, so latitude comes before longitude, the
    // reverse of PhotoPoint's result. The four points are the corners of the 100 x 80 photo.
    WriteText(meta, "T_DATA_TARGET\nTiePoint_1 0 0 55.02 37.58\nTiePoint_2 100 0 55.02 37.60\n"
                    "TiePoint_3 100 80 55.01 37.60\nTiePoint_4 0 80 55.01 37.58\nGround_Resolution 2 2 m\n");
    t.Load(meta);
    EXPECT_EQ(d.table_Point->rowCount(), 4);
    // The metadata is left as it is and the fitted block goes into a new file with the same base
    // name and the extension .itc, which becomes the dialog's reference file and the map node's
    // text.
    const QString itc = t.dir.filePath("scene.itc");
    EXPECT_EQ(d.itcFileName, itc);
    EXPECT_TRUE(QFile::exists(itc));
    EXPECT_EQ(QString::fromStdString(t.node->Text), itc);
    EXPECT_DOUBLE_EQ(d.osMeridian, 39.0);
    EXPECT_EQ(ReadBlock(itc).PointCount, 4);

    // DIMAP files through their reader, the extension in either case.
    for (const char* name : {"frame.DIM", "frame.dim"}) {
        SCOPED_TRACE(name);
        // A fresh dialog and directory for each spelling, so that the frame.itc made by the first
        // pass cannot satisfy the checks of the second.
        Dialog u;
        const QString path = u.dir.filePath(name);
        WriteText(path,
                  "<Dimap_Document>\n  <Dataset_Frame>\n" +
                      DimapVertex(37.58, 55.02, 1, 1) + DimapVertex(37.60, 55.02, 1, 100) +
                      DimapVertex(37.60, 55.01, 80, 100) + DimapVertex(37.58, 55.01, 80, 1) +
                  "  </Dataset_Frame>\n</Dimap_Document>\n");
        u.Load(path);
        EXPECT_EQ(u.d->table_Point->rowCount(), 4);
        // The name follows the metadata file, frame, and not the photo, scene.tif. In the .Meta
        // case above both share a base name, so this is where the difference shows.
        EXPECT_EQ(u.d->itcFileName, u.dir.filePath("frame.itc"));
        EXPECT_TRUE(QFile::exists(u.dir.filePath("frame.itc")));
    }

    // A DIMAP file giving no rows ends in the refused fit's warning, with its reason.
    Dialog e;
    // This file opens and parses, so loading goes on to the fit, which needs 3 points and gets 0.
    // That is why it warns, unlike the silent cases of the next test.
    const QString empty = e.dir.filePath("empty.DIM");
    WriteText(empty, "<Dimap_Document>\n</Dimap_Document>\n");
    e.Load(empty);
    EXPECT_EQ(e.d->table_Point->rowCount(), 0);
    EXPECT_TRUE(e.script.Texts(TUserPrompter::Icon::Warning).contains("Не выполнено: не хватает опорных точек, нужно не менее 3 (указано 0)"));
    EXPECT_FALSE(e.d->pushButton_run->isEnabled());
}

// Each file is refused before the dialog is touched. One row is added beforehand so that a cleared
// table can be told from an untouched one, and the refusal must be silent.
TEST(PhotoLoad, FilesThatLoadNothingChangeNothing) {
    struct Case {
        const char* name;
        const char* what;
    };
    const Case cases[] = {
        {"X.txt", "other extension"},
        {"missing.itc", "does not open"},
        {"short.itc", "shorter than a block"},
        {"count.itc", "point count out of range"},
        {"codes.itc", "direction code out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog t;
        QAddRepPointImg& d = *t.d;
        const QString path = t.dir.filePath(c.name);
        const QString name = c.name;
        // The content is a sound block, so nothing but the extension can be the cause of the
        // refusal.
        if (name == "X.txt") WriteBlockFile(path, 2.0);
        // One byte under the block size, the nearest length that must still be refused.
        if (name == "short.itc") WriteBytes(path, std::vector<unsigned char>(kRefBlockSize - 1, 0));
        if (name == "count.itc" || name == "codes.itc") {
            // A good block with a single field spoiled, so each case tests one range check: 300
            // for the point count, 7 for the direction code.
            TRepPointBlock b = MakeBlock('S', '1', 1, PhotoPoints(2.0));
            if (name == "count.itc") b.PointCount = 300;
            if (name == "codes.itc") b.Direction = 7;
            std::vector<unsigned char> bytes(kRefBlockSize);
            EncodeRepPointBlock(b, bytes.data());
            WriteBytes(path, bytes);
        }
        // Empty for missing.itc, which makes the byte comparison below skip that case.
        const std::vector<unsigned char> before = QFile::exists(path) ? ReadBytes(path) : std::vector<unsigned char>{};
        d.pointX = 1;
        d.pointLat = 55;
        d.pointLon = 37.6;
        d.AddRow();
        const QString itc = d.itcFileName;
        t.Load(path);
        EXPECT_EQ(d.table_Point->rowCount(), 1);
        EXPECT_EQ(d.itcFileName, itc);
        EXPECT_TRUE(t.node->Text.empty());
        // 27 is the dialog's starting value. The row added above has longitude 37.6, which would
        // call for 39, so a meridian step run by mistake would show up here.
        EXPECT_DOUBLE_EQ(d.osMeridian, 27.0);
        if (!before.empty()) { EXPECT_EQ(ReadBytes(path), before); }  // nothing rewritten
        EXPECT_TRUE(t.script.Texts(TUserPrompter::Icon::Warning).isEmpty());
    }
    Dialog t;
    // The reader called directly, where the refusals can be told apart: -1 when the file does not
    // open, -2 when it is shorter than a block. Neither leaves a block behind.
    EXPECT_EQ(t.d->LoadRefFile(t.dir.filePath("missing.itc")), -1);
    WriteBytes(t.dir.filePath("short.itc"), std::vector<unsigned char>(100, 0));
    EXPECT_EQ(t.d->LoadRefFile(t.dir.filePath("short.itc")), -2);
    EXPECT_FALSE(t.d->block);
}

TEST(PhotoLoad, OutputFileChoice) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    d.lineE_FileNameMap->setText("kept.tif");
    // Cancelled: the field stays as it was.
    d.on_pushButton_File_clicked();
    EXPECT_EQ(d.lineE_FileNameMap->text(), QString("kept.tif"));
    // The proposal lies in the photo's directory, with a T before its base name and the extension
    // dropped: scene.tif gives Tscene.
    EXPECT_EQ(t.script.lastProposed, t.dir.path() + "/Tscene");
    EXPECT_EQ(t.script.shown.back().title, QString("Сохранить трансформированный файл"));
    // Text put into the field by code does not enable the transformation; a name chosen through
    // the button does, as the second half shows.
    EXPECT_FALSE(d.pushButton_transf->isEnabled());
    t.script.names.push_back(t.dir.filePath("out.tif"));
    d.on_pushButton_File_clicked();
    EXPECT_EQ(d.lineE_FileNameMap->text(), t.dir.filePath("out.tif"));
    EXPECT_TRUE(d.pushButton_transf->isEnabled());
}

TEST(PhotoLoad, TransformationAtAConfirmedResolution) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    t.Load(WriteBlockFile(t.dir.filePath("scene.itc"), 0.985));
    ASSERT_EQ(d.table_Point->rowCount(), 6);
    // Loading may record prompts of its own, so later checks count from this number instead of
    // from zero.
    const size_t shownAfterLoad = t.script.shown.size();

    // An empty output field does nothing.
    d.on_pushButton_transf_clicked();
    EXPECT_EQ(t.script.shown.size(), shownAfterLoad);

    const QString out = t.dir.filePath("Tscene.tif");
    d.lineE_FileNameMap->setText(out);
    // The proposal is shown; "Изменить" keeps what the user types next.
    t.script.answers = {true};
    // The answer true stands for "Изменить". The proposal is cut down to whole centimetres, not
    // rounded up: points 0.985 m a pixel apart give 0.98.
    d.on_pushButton_transf_clicked();
    EXPECT_EQ(d.lineEdit_resolut_w->text(), QString("0.98"));
    ASSERT_EQ(t.script.shown.size(), shownAfterLoad + 1);
    EXPECT_EQ(t.script.shown.back().title, QString("Трансформирование"));
    EXPECT_EQ(t.script.shown.back().text, QString(" Разрешение результир.снимка 0.98\n "));
    // The flag makes the next press take the field's text as it stands instead of writing the
    // proposal over it.
    EXPECT_TRUE(d.keepResolution);
    EXPECT_FALSE(QFile::exists(out));

    // Typed 2, asked with 2, "Продолжить" transforms at 2 m.
    d.lineEdit_resolut_w->setText("2");
    t.script.answers = {false};
    d.on_pushButton_transf_clicked();
    ASSERT_GE(t.script.shown.size(), 2u);
    // This press shows two boxes, the question and then the outcome, so the question is the last
    // but one.
    EXPECT_EQ(t.script.shown[t.script.shown.size() - 2].text, QString(" Разрешение результир.снимка 2\n "));
    EXPECT_EQ(t.script.shown.back().text, QString("Трансформирование выполнено "));
    EXPECT_EQ(t.script.shown.back().icon, TUserPrompter::Icon::Information);
    // A finished transformation clears the flag, which is what makes the third press propose 0.98
    // over the typed 2.
    EXPECT_FALSE(d.keepResolution);
    ASSERT_TRUE(QFile::exists(out));
    QFile tfw(t.dir.filePath("Tscene.tfw"));
    ASSERT_TRUE(tfw.open(QIODevice::ReadOnly));
    // The world file's first two lines: the pixel's step along the turned rows.
    const double a = tfw.readLine().trimmed().toDouble(), b = tfw.readLine().trimmed().toDouble();
    // The two lines are r cos t and r sin t for a turn t, so their hypotenuse is the resolution r
    // whatever the turn. Neither alone need equal 2, as this far from the meridian the rows are
    // turned.
    EXPECT_NEAR(std::hypot(a, b), 2.0, 1e-6);

    // The next press proposes again.
    t.script.answers = {true};
    d.on_pushButton_transf_clicked();
    EXPECT_EQ(d.lineEdit_resolut_w->text(), QString("0.98"));
    EXPECT_EQ(t.script.shown.back().text, QString(" Разрешение результир.снимка 0.98\n "));
}

TEST(PhotoLoad, RefusedResolutionsTransformNothing) {
    Dialog t;
    QAddRepPointImg& d = *t.d;
    t.Load(WriteBlockFile(t.dir.filePath("scene.itc"), 0.985));
    const QString out = t.dir.filePath("Tscene.tif");
    d.lineE_FileNameMap->setText(out);

    // Too fine for an output image: the failure box, then "Отменить" leaves keepResolution,
    // "Продолжить" sets it.
    const std::string failure = " Не выполнено\n при  разрешения 0.00001\n Увеличьте значение разрешения результир.снимка";
    for (bool proceed : {false, true}) {
        // With the flag set the typed text is used; otherwise the press would replace it with the
        // proposal of 0.98.
        d.keepResolution = true;
        // The photo covers about 98.5 by 78.8 m, so at this step the output would need some 9.85
        // by 7.88 million pixels.
        d.lineEdit_resolut_w->setText("0.00001");
        t.script.answers = {proceed};
        d.on_pushButton_transf_clicked();
        EXPECT_EQ(t.script.shown.back().text.toStdString(), failure);
        EXPECT_TRUE(d.keepResolution);
        EXPECT_FALSE(QFile::exists(out));
    }

    // A kept resolution of 0 or less, or text that is no number.
    for (const char* typed : {"0", "-3", "abc"}) {
        SCOPED_TRACE(typed);
        d.keepResolution = true;
        d.lineEdit_resolut_w->setText(typed);
        // Cleared so that the count of one below proves the error box came alone, without the
        // question about the resolution.
        t.script.shown.clear();
        d.on_pushButton_transf_clicked();
        ASSERT_EQ(t.script.shown.size(), 1u);
        EXPECT_EQ(t.script.shown[0].text, QString("Не выполнено,ошибка! "));
        EXPECT_FALSE(QFile::exists(out));
    }

    // A reference file that does not read: the proposal fails, the file is named, and
    // nothing is transformed.
    Dialog u;
    // Nothing is loaded into this dialog; the name alone is set, so the file is first sought when
    // the button is pressed. The flag has not been set either, so the press starts with a
    // proposal.
    u.d->itcFileName = u.dir.filePath("none.itc");
    u.d->lineE_FileNameMap->setText(u.dir.filePath("T.tif"));
    u.d->on_pushButton_transf_clicked();
    ASSERT_EQ(u.script.shown.size(), 1u);
    EXPECT_EQ(u.script.shown[0].text,
              QString("Не выполнено,ошибка! \nне читается файл привязки %1").arg(u.dir.filePath("none.itc")));
    EXPECT_FALSE(QFile::exists(u.dir.filePath("T.tif")));
}

}  // namespace test_photoload_cases
