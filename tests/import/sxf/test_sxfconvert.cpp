// The conversion pass and the import driver end to end: test-writer files and the real
// sheet converted through ConvertFiles with scripted answers, the output sets read back
// by the model's sheet reader, and hostile files ending with their code.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "../../fixtures/classifierfixture.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/cobjcontainer.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"
#include "support/testpaths.h"
#include "sxftestfiles.h"

namespace test_sxfconvert_cases {

namespace {

// Runs the SXF import driver from a source file to a finished F20S set and checks the result from
// outside. A test builds a sheet in memory or copies the real one into a temporary folder with
// code tables, then queues the prompter's answers, kTopo first and the output path second, before
// it converts. Afterwards it reads the records, semantics and protocol files back, and several
// tests also load the set through the model's sheet reader. For the real sheet, GDAL's reading of
// the same file serves as an independent reference for the coordinates.
const QString kTopo = QStringLiteral("Цифровая карта местности");

// Built on first use and then shared, so the classifier is loaded once for the whole test program.
// The folder is declared before the store and is therefore destroyed after it, which keeps the
// files in place for as long as the store lives.
TResFStore& Store() {
    static QTemporaryDir dir;
    static std::unique_ptr<TResFStore> store = [] {
        const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.path().toStdString());
        auto s = std::make_unique<TResFStore>(set.iniPath, set.optionsPath);
        EXPECT_EQ(s->LoadMain(), 0);
        return s;
    }();
    return *store;
}

void WriteText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// A source folder, a code-table folder with our tables and a scripted prompter.
struct ImportRun {
    QTemporaryDir dir;
    QString tables;
    TScriptedPrompter prompter;

    ImportRun() {
        tables = dir.filePath(QStringLiteral("kti"));
        QDir().mkpath(tables);
        // On the left of each line stand the SXF code and the localisation the record builders
        // below use (0 line, 1 area, 3 label), on the right what F20S gets. A record with code
        // 31120000 and localisation 0 thus becomes 31120000 with 2. A code used in a new test
        // needs a line here.
        const QString obj = QStringLiteral(
            "31120000*0=31120000*2\n"
            "31410000*1=31410000*3\n"
            "91000000*3=91000000*4\n"
            "51000000*2=51000000*1\n");
        WriteText(tables + QStringLiteral("/imp_tk_100000.txt"), obj);
        WriteText(tables + QStringLiteral("/imp_tk_50000.txt"), obj);
        WriteText(tables + QStringLiteral("/imp_oto_all.txt"), obj);
        // Characteristic 9, the label text, keeps its number, which is why a later test looks for
        // "9:a" and "9:c" in the output.
        WriteText(tables + QStringLiteral("/imp_khar.txt"), QStringLiteral("@9=9\n*=*\n@218=18\n*=*\n"));
        WriteText(tables + QStringLiteral("/imp_oto_khar.txt"), QStringLiteral("@9=9\n*=*\n"));
    }
    QString Source(const QString& name, const sxfw::File& f) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(sxfw::Save(path.toStdString(), f));
        return path;
    }
    QString Text(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QByteArray Bytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The converter is local, so its files are closed by the time a test reads them. A test that
    // has to look into the converter afterwards builds its own.
    int Convert(const QStringList& files) {
        QKonvSXF_F20M k(files, tables, nullptr, &prompter);
        return k.ConvertFiles();
    }
    // Stays empty when a run warned of nothing; tests print it to show why a conversion failed.
    QStringList Boxes() const { return prompter.Texts(TUserPrompter::Icon::Warning); }
};

// Points are given northing first, and the easting carries the zone number: 7510000 is zone 7,
// 10000 m east of its axial meridian. An empty point list makes a record without metric, which one
// test relies on.
sxfw::Record Line(int32_t own, std::vector<sxfw::Point> pts, std::string sem = {}) {
    sxfw::Record r;
    r.code = 31120000;
    r.ownNumber = own;
    r.localisation = 0;
    r.points = std::move(pts);
    r.semantics = std::move(sem);
    return r;
}

// A label points back at its object by that object's own number in characteristic 218; linkTo 0
// leaves the link out. The object lists its labels under the same characteristic, so a working
// link needs both sides.
sxfw::Record Label(int32_t own, int32_t linkTo, const std::string& text) {
    sxfw::Record r;
    r.code = 91000000;
    r.ownNumber = own;
    r.localisation = 3;
    r.points = {{4850000.0, 7510000.0}, {4850000.0, 7510100.0}};
    sxfw::SemBlock b;
    b.Text866(9, text);
    if (linkTo != 0) b.Int(218, 4, linkTo);
    r.semantics = b.Bytes();
    return r;
}

// The frame code has to differ from 91000000: left at the default, every label built here would
// carry the code by which the sheet frame is recognised.
sxfw::File RealFile() {
    sxfw::File f;
    f.passport = sxfw::RealSheet100k();
    f.passport.byte98 = 1;
    f.passport.frameCode = 10000000;  // the writer's default is the label code
    return f;
}

// Slot 0 of the file is not an object, so reading starts at 1, and a cut-off last record is left
// out. With 120 bytes a record, a file of 480 bytes gives objects 1 to 3 as elements 0 to 2:
// recs[i] is object number i + 1, which matters when link numbers are compared.
std::vector<TF20SObjRec> Records(const QByteArray& s) {
    std::vector<TF20SObjRec> out;
    for (int i = 1; (i + 1) * TF20SObjRec::kSize <= s.size(); ++i) out.push_back(sxftest::RecordAt(s, i));
    return out;
}

}  // namespace

TEST(SxfConvertFile, WriterSheetOpensWithTheSheetReader) {
    ImportRun run;
    sxfw::File f = RealFile();
    // The second line ends on its first point, which is what should mark it as closed in the
    // output.
    f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}),
                 Line(2, {{4852000.0, 7512000.0}, {4853000.0, 7513000.0}, {4852000.0, 7512000.0}})};
    const QString src = run.Source(QStringLiteral("a.sxf"), f);
    const QString out = run.dir.filePath(QStringLiteral("K37007.p06"));
    run.prompter.names = {kTopo, out};
    EXPECT_EQ(run.Convert({src}), 0);
    EXPECT_TRUE(run.Boxes().isEmpty()) << run.Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(run.dir.filePath(QStringLiteral("WorkCopy.sxf"))));
    const QString protocol = run.Text(run.dir.filePath(QStringLiteral("K37007.txt")));
    EXPECT_TRUE(protocol.contains(QStringLiteral("Файл справки F20s содержит 3 объектов")))
        << protocol.toStdString();

    const std::vector<TF20SObjRec> recs = Records(run.Bytes(run.dir.filePath(QStringLiteral("K37007.s06"))));
    ASSERT_EQ(recs.size(), 3u) << "two lines and the frame from the sheet corners";
    EXPECT_EQ(recs[0].Code, 31120000u);
    // The coordinate order is swapped on the way: F20S has the easting first. 7510000 less zone 7
    // and the false easting of 500000 leaves 10000.
    EXPECT_NEAR(recs[0].FirstPoint[0], 10000.0, 1e-6) << "easting from the axial meridian";
    EXPECT_NEAR(recs[0].FirstPoint[1], 4850000.0, 1e-6);
    EXPECT_EQ(recs[1].Pad13[1], '1') << "closed line";
    // The source has no frame record, so the frame comes after the converted records, as object 3.
    EXPECT_EQ(recs[2].Code, 14000000u);

    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, out.toStdString(), &Store(), result));
    ASSERT_NE(map, nullptr) << result;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(map->LastNumber, 3);
}

TEST(SxfConvertFile, FrameRecordLinkedLabelsAndHoles) {
    ImportRun run;
    sxfw::File f = RealFile();
    sxfw::Record frame = Line(9, {{4836871.4, 7500000.0},
                                  {4873908.4, 7500000.0},
                                  {4874029.9, 7540103.8},
                                  {4836992.9, 7540327.6},
                                  {4836871.4, 7500000.0}});
    // The passport's frame code makes this closed line the sheet's own frame. It comes out as
    // 14000000 in its place in the order, and no second frame is added at the end.
    frame.code = uint32_t(f.passport.frameCode);
    sxfw::Record area;
    area.code = 31410000;
    area.ownNumber = 20;
    area.localisation = 1;
    area.points = {{4850000, 7510000}, {4860000, 7510000}, {4860000, 7520000}, {4850000, 7510000}};
    area.subobjects = {{{{4851000, 7511000}, {4852000, 7511000}, {4851000, 7511000}}, {}},
                       {{{4855000, 7515000}, {4856000, 7515000}, {4855000, 7515000}}, {}}};
    sxfw::SemBlock links;
    // The object names its labels as 31, 32, 33, while the file holds them as 32, 31, 33 with
    // other records in between. The output has to follow this list and not the file.
    links.Int(218, 4, 31).Int(218, 4, 32).Int(218, 4, 33);
    sxfw::Record linking = Line(30, {{4850000, 7510000}, {4851000, 7511000}}, links.Bytes());
    // Label 32 stands before the object that names it, so it cannot be converted when it is first
    // met. Label 50 points at 77, a number no record here has.
    f.records = {Label(32, 30, "b"),
                 frame,
                 area,
                 linking,
                 Line(40, {{4850000, 7510000}, {4851000, 7511000}}),
                 Label(31, 30, "a"),
                 Label(33, 30, "c"),
                 Label(50, 77, "orphan")};
    const QString src = run.Source(QStringLiteral("b.sxf"), f);
    const QString out = run.dir.filePath(QStringLiteral("out.p06"));
    run.prompter.names = {kTopo, out};
    ASSERT_EQ(run.Convert({src}), 0);
    const std::vector<TF20SObjRec> recs = Records(run.Bytes(run.dir.filePath(QStringLiteral("out.s06"))));
    const QByteArray sem = run.Bytes(run.dir.filePath(QStringLiteral("out.h06")));
    // SemOffset and SemLength cut one object's text out of the shared semantics file; trimming
    // drops blanks around it before the comparison.
    auto semOf = [&](const TF20SObjRec& r) { return sem.mid(r.SemOffset, r.SemLength).trimmed(); };

    // File order: frame, area and its two holes, the linking line and its three labels,
    // then the next line; labels linking back are converted only through their object,
    // the one nobody links is not converted at all.
    ASSERT_EQ(recs.size(), 9u);
    EXPECT_EQ(recs[0].Code, 14000000u);
    EXPECT_TRUE(semOf(recs[0]).startsWith("17:")) << semOf(recs[0]).toStdString();
    EXPECT_EQ(recs[1].Code, 31410000u);
    // The two holes become objects 3 and 4, and the area lists both in characteristic 91. Each
    // hole names the area, object 2, in return.
    EXPECT_TRUE(semOf(recs[1]).endsWith("91:3,4/")) << semOf(recs[1]).toStdString();
    EXPECT_EQ(recs[1].LinkNumber, 3);
    EXPECT_EQ(recs[2].Kind, 'W');
    EXPECT_EQ(recs[2].LinkNumber, 2);
    EXPECT_EQ(semOf(recs[3]), QByteArray("91:2/"));
    EXPECT_EQ(recs[4].Code, 31120000u);
    // The line is object 5. Its status says that it has linked objects and Extra holds how many,
    // here the three labels, which each carry 5 as their link number.
    EXPECT_EQ(recs[4].LinkStatus, '1');
    EXPECT_EQ(recs[4].Extra, 3);
    for (int i = 5; i <= 7; ++i) {
        EXPECT_EQ(recs[size_t(i)].Code, 91000000u) << i;
        EXPECT_EQ(recs[size_t(i)].LinkNumber, 5) << i;
    }
    EXPECT_TRUE(semOf(recs[5]).contains("9:a")) << "labels in the order the object names them";
    EXPECT_TRUE(semOf(recs[7]).contains("9:c"));
    EXPECT_EQ(recs[8].Code, 31120000u);
    // The line with own number 40 names no labels and no label names it, so its status stays '0'.
    EXPECT_EQ(recs[8].LinkStatus, '0');
}

TEST(SxfConvertFile, MetricLengthZeroAndThreeZeroEdition) {
    ImportRun run;
    sxfw::File f = RealFile();
    f.passport.version = 3;
    f.passport.edition = 0x44000300;  // bits above the edition, as files in the wild have
    sxfw::Record empty = Line(2, {});
    f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}), empty};
    const QString src = run.Source(QStringLiteral("c.sxf"), f);
    run.prompter.names = {kTopo, run.dir.filePath(QStringLiteral("c.p06"))};
    ASSERT_EQ(run.Convert({src}), 0);
    const std::vector<TF20SObjRec> recs = Records(run.Bytes(run.dir.filePath(QStringLiteral("c.s06"))));
    ASSERT_EQ(recs.size(), 3u);
    // The record without points still becomes an object, so numbering stays in step with the file,
    // but it refers to no metric: length and offset are both 0.
    EXPECT_EQ(recs[1].MetricLength, 0u);
    EXPECT_EQ(recs[1].MetricOffset, 0u);
}

// A 3.0 sheet whose descriptor's record count lost to one flipped bit (4 becomes
// 536 870 916): the file's four records are converted with their label link, and the
// index the label links are looked up in is sized by the records the file can hold,
// never by the count (which asked for 8 GiB).
TEST(SxfConvertFile, RecordCountBeyondTheFileSizesNothing) {
    ImportRun run;
    sxfw::File f = RealFile();
    f.passport.version = 3;
    f.records = {
        Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}, sxfw::SemBlock().Int(218, 4, 2).Bytes()),
        Label(2, 1, "a"), Line(3, {{4852000.0, 7512000.0}, {4853000.0, 7513000.0}}),
        Line(4, {{4854000.0, 7514000.0}, {4855000.0, 7515000.0}})};
    f.recordCount = 4 | (1 << 29);
    const QString src = run.Source(QStringLiteral("n.sxf"), f);
    const qint64 size = QFileInfo(src).size();
    run.prompter.names = {kTopo, run.dir.filePath(QStringLiteral("n.p06"))};
    // Built here and not through Convert, because the size of its index has to be read after the
    // conversion.
    QKonvSXF_F20M k({src}, run.tables, nullptr, &run.prompter);
    ASSERT_EQ(k.ConvertFiles(), 0) << run.Boxes().join(QLatin1Char('|')).toStdString();
    // Each record takes at least a head, so the file size divided by the head size bounds how many
    // records can exist. Capacity is compared and not size, since memory that was only reserved
    // counts too.
    EXPECT_LE(qint64(k.recordByOwnNumber.capacity()), size / TSxfRecordHeader::kSize + 1);

    const std::vector<TF20SObjRec> recs = Records(run.Bytes(run.dir.filePath(QStringLiteral("n.s06"))));
    std::vector<uint32_t> codes;
    for (const TF20SObjRec& r : recs) codes.push_back(r.Code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{31120000u, 91000000u, 31120000u, 31120000u, 14000000u}))
        << "the line, its label, the two other lines and the frame";
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[0].LinkStatus, '1');
    EXPECT_EQ(recs[1].LinkNumber, recs[0].Number);
}

// An overview map of group 8 (map kind 2, the second character of its sheet code '8')
// carries the axial-meridian object even though its meridian is 0; a group-1 sheet in
// the same projection (code 5, above 2) keeps the passport's zero meridian and has none.
TEST(SxfConvertFile, OverviewGroupEightWritesTheAxialMeridianObject) {
    struct Case {
        const char* nomenclature;
        bool meridianObject;
    };
    const Case cases[] = {{"84-00-01", true}, {"14-00-01", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nomenclature);
        ImportRun run;
        // The tables ImportRun writes are for other scales, so this 1:1 000 000 sheet needs one of
        // its own. It only has to know the single line in the file.
        WriteText(run.tables + QStringLiteral("/imp_ogk_1000000.txt"),
                  QStringLiteral("31120000*0=31120000*2\n"));
        sxfw::File f;
        f.passport = sxfw::DeviceSheet100k();
        f.passport.mapKind = 255;
        f.passport.projection = 5;
        f.passport.coordSystem = 6;
        f.passport.scale = 1000000;
        f.passport.nomenclature = c.nomenclature;
        f.passport.axialMeridian = 0.0;
        f.passport.frameCode = 10000000;
        sxfw::Record r;
        r.code = 31120000;
        r.ownNumber = 1;
        r.localisation = 0;
        r.element = 's';
        r.points = {{2000, 2000}, {3000, 3000}};
        f.records = {r};
        const QString src = run.Source(QStringLiteral("o.sxf"), f);
        run.prompter.names = {kTopo, run.dir.filePath(QStringLiteral("o.p06"))};
        ASSERT_EQ(run.Convert({src}), 0) << run.Boxes().join(QLatin1Char('|')).toStdString();
        const QByteArray sem = run.Bytes(run.dir.filePath(QStringLiteral("o.h06")));
        int found = 0;
        for (const TF20SObjRec& rec : Records(run.Bytes(run.dir.filePath(QStringLiteral("o.s06"))))) {
            // 15100000 is the code of the axial-meridian object; the line and the frame are passed
            // over.
            if (rec.Code != 15100000u) continue;
            ++found;
            // The object's text begins with characteristic 19 and the value 0, so a zero meridian
            // is written out as a value and not dropped.
            EXPECT_EQ(sem.mid(int(rec.SemOffset), 4), QByteArray("19:0"));
        }
        EXPECT_EQ(found, c.meridianObject ? 1 : 0);
    }
}

TEST(SxfConvertFile, HostileFilesEndWithTheirCode) {
    struct Case {
        const char* name;
        std::function<void(sxfw::File&)> change;
        QString protocol;  // the abort line; empty: no protocol is written
    };
    // The two reasons are kept apart: this one means that bytes could not be read, the next that
    // bytes were read but contradict each other.
    const QString read = QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
    const QString structure =
        QStringLiteral("Прерван процесс конвертирования: Нарушена структура исходного файла!");
    // Changes to records[1] leave the first record good, so the fault is met in the middle of the
    // pass. A length of 0 would keep the pass on the same record for ever; a length of 1 << 20
    // points far past the end of this small file and so shows as a read error. A metric length of
    // 4000 is more than the record holds, which leaves less than nothing for the characteristics.
    // A file of 8 bytes ends inside the passport, before a protocol exists.
    const Case cases[] = {
        {"last record cut short", [](sxfw::File& f) { f.cutAt = sxfw::Encode(f).size() - 5; }, read},
        {"record length 0", [](sxfw::File& f) { f.records[1].recordLength = 0; }, structure},
        {"record length past the end", [](sxfw::File& f) { f.records[1].recordLength = 1 << 20; }, read},
        {"bad record identifier", [](sxfw::File& f) { f.records[1].identifier = 0x12345678; }, structure},
        {"negative characteristics length", [](sxfw::File& f) { f.records[1].metricLength = 4000; },
         structure},
        {"more points than the metric",
         [](sxfw::File& f) {
             // The metric holds two points, so a count of 900 would read far beyond it. The
             // subobject count is set to 0 so that the point count is what gets judged.
             f.records[1].pointCount = 900;
             f.records[1].subobjectCount = 0;
         },
         structure},
        {"cut in the head", [](sxfw::File& f) { f.cutAt = 8; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        sxfw::File f = RealFile();
        f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}),
                     Line(2, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}})};
        // Applied only once both records are in place: most changes index records[1], and the
        // first encodes the whole sheet to learn its length before it takes 5 bytes off.
        c.change(f);
        const QString src = run.Source(QStringLiteral("h.sxf"), f);
        run.prompter.names = {kTopo, run.dir.filePath(QStringLiteral("h.p06"))};
        EXPECT_EQ(run.Convert({src}), 1);
        // The box names the file and repeats the protocol's reason.
        const QStringList box = run.Boxes().last().split(QLatin1Char('\n'));
        EXPECT_EQ(box.first(), QStringLiteral("Прерван процесс конвертирования файла SXF - %1!")
                                   .arg(QFileInfo(src).absoluteFilePath()));
        if (!c.protocol.isEmpty()) {
            // value(1) gives an empty string when the box has a single line, so a missing reason
            // fails the comparison instead of reading past the list.
            EXPECT_EQ(box.value(1), c.protocol);
            EXPECT_TRUE(run.Text(run.dir.filePath(QStringLiteral("h.txt"))).contains(c.protocol))
                << run.Text(run.dir.filePath(QStringLiteral("h.txt"))).toStdString();
        }
        // The protocol stays after a failure because it holds the reason; an h.s06, h.m06, h.h06
        // or h.p06 would show up in this list.
        EXPECT_EQ(QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("h.")),
                  c.protocol.isEmpty() ? QStringList{QStringLiteral("h.sxf")}
                                       : QStringList({QStringLiteral("h.sxf"), QStringLiteral("h.txt")}))
            << "no output, nothing partial, no working copy";
        EXPECT_TRUE(QFile::exists(src)) << "the source is never removed";
    }
}

TEST(SxfConvertFile, RealSheetConvertsAndOpens) {
    const QString shared = QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF");
    if (!QFile::exists(shared)) GTEST_SKIP() << "real SXF sheet not found";
    ImportRun run;
    const QString src = run.dir.filePath(QStringLiteral("K37007.SXF"));
    // Works on a copy, so the shared sheet is not touched and whatever the converter writes beside
    // its source lands in the temporary folder.
    ASSERT_TRUE(QFile::copy(shared, src));
    // The first 452 bytes are the passport of 400 and the descriptor of 52 behind it. The record
    // count is read straight from them, so the expected number does not depend on the converter.
    const QByteArray head = run.Bytes(src).left(452);
    TSxfDescriptor d;
    d.FromBytes(reinterpret_cast<const unsigned char*>(head.constData()) + 400);
    const QString out = run.dir.filePath(QStringLiteral("K37007.p06"));
    run.prompter.names = {kTopo, out};
    ASSERT_EQ(run.Convert({src}), 0);
    const QString protocol = run.Text(run.dir.filePath(QStringLiteral("K37007.txt")));
    const qsizetype at = protocol.indexOf(QStringLiteral("Файл справки F20s содержит "));
    ASSERT_GE(at, 0) << protocol.right(2000).toStdString();
    EXPECT_TRUE(protocol.trimmed().endsWith(QStringLiteral(" ")) ||
                protocol.contains(QStringLiteral("Дата/время формирования:")));

    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, out.toStdString(), &Store(), result));
    ASSERT_NE(map, nullptr) << result;
    EXPECT_EQ(result, 1);
    EXPECT_GE(map->LastNumber, d.RecordCount) << "every record an object, plus the frame and holes";
    std::printf("records %d, objects %d\n", d.RecordCount, map->LastNumber);
}

namespace {

// Every vertex of the WKT geometries in ogr2ogr's CSV output, easting first.
std::vector<std::pair<double, double>> OgrCsvVertices(const QString& ogr2ogr, const QString& source,
                                                      const QString& csvFolder) {
    QProcess p;
    p.start(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("-lco"),
                      QStringLiteral("GEOMETRY=AS_WKT"), csvFolder, source});
    p.waitForFinished(300000);
    std::vector<std::pair<double, double>> vertices;
    // Matches two numbers with one space between them. "LINESTRING (7510000 4850000,7511000
    // 4851000)" gives two pairs, since the comma keeps the end of one vertex from joining the
    // start of the next.
    static const QRegularExpression pair(QStringLiteral(
        "([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?) ([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"));
    // ogr2ogr writes one CSV file per layer into the folder, so the vertices of all of them are
    // gathered.
    for (const QFileInfo& csv : QDir(csvFolder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(csv.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // Skips the header row. The geometry is the first quoted field, and taking only what
            // stands between its quotes keeps numbers in the attributes from passing for
            // coordinates.
            if (!line.startsWith(QLatin1Char('"'))) continue;
            const QString wkt = line.section(QLatin1Char('"'), 1, 1);
            auto it = pair.globalMatch(wkt);
            while (it.hasNext()) {
                const auto m = it.next();
                vertices.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
            }
        }
    }
    return vertices;
}

}  // namespace

// The whole way: the real sheet converted by the driver, the set read back by the sheet
// reader, and every vertex of its lines and areas found within one device unit (5 m) of
// a vertex GDAL reads from the same sheet (GDAL keeps the zone number in front of the
// easting). Vertices the conversion adds where objects meet the sheet frame are the only
// ones allowed to have no partner.
TEST(SxfConvertFile, RealSheetCoordinatesAgreeWithOgr2ogr) {
    const QString shared = QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF");
    if (!QFile::exists(shared)) GTEST_SKIP() << "real SXF sheet not found";
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty()) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    ImportRun run;
    const QString src = run.dir.filePath(QStringLiteral("K37007.SXF"));
    ASSERT_TRUE(QFile::copy(shared, src));
    const auto gdal = OgrCsvVertices(ogr2ogr, shared, run.dir.filePath(QStringLiteral("csv")));
    // The helper does not report a failed ogr2ogr run; such a run gives few or no vertices and is
    // stopped here, before the comparison could mean anything.
    ASSERT_GT(gdal.size(), 10000u);

    const QString out = run.dir.filePath(QStringLiteral("K37007.p06"));
    run.prompter.names = {kTopo, out};
    ASSERT_EQ(run.Convert({src}), 0);
    int result = 0;
    std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, out.toStdString(), &Store(), result));
    ASSERT_NE(map, nullptr) << result;

    // GDAL's vertices in 5 m cells; a vertex is matched when one lies within 5 m.
    constexpr double kCell = 5.0;
    std::unordered_map<long long, std::vector<std::pair<double, double>>> grid;
    // Packs a cell's column and row into one number. Distinct cells get distinct keys as long as
    // the row spans less than 4000003, and it does: even a northing of 10 000 km is row 2000000.
    auto key = [](long long i, long long j) { return i * 4000003LL + j; };
    for (const auto& [e, n] : gdal) {
        // Taking off 7500000 brings GDAL's easting to the converter's, measured from the axial
        // meridian. An easting of 7510002 becomes 10002 and falls in column 2000; a northing of
        // 4850000 falls in row 970000.
        grid[key(std::llround(std::floor((e - 7500000.0) / kCell)), std::llround(std::floor(n / kCell)))]
            .emplace_back(e - 7500000.0, n);
    }
    // The cell and its eight neighbours cover every point within 5 m, since that is the cell's
    // width. Farther points may be missed, and with nothing near the result is 1e300; either way
    // the caller counts the vertex as unmatched.
    auto nearest = [&](double e, double n) {
        const long long ci = std::llround(std::floor(e / kCell)), cj = std::llround(std::floor(n / kCell));
        double best = 1e300;
        for (long long i = ci - 1; i <= ci + 1; ++i)
            for (long long j = cj - 1; j <= cj + 1; ++j) {
                const auto it = grid.find(key(i, j));
                if (it == grid.end()) continue;
                for (const auto& [ge, gn] : it->second) best = std::min(best, std::hypot(ge - e, gn - n));
            }
        return best;
    };

    long long vertices = 0, unmatched = 0;
    double worst = 0.0;
    std::unordered_map<long long, int> ours;  // our vertices of every kind, per 5 m cell
    for (int i = 0; i < map->Count; ++i) {
        auto* plane = dynamic_cast<TPlane*>(map->At(i));
        if (plane == nullptr) continue;
        for (int k = 0; k < plane->Count; ++k) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(k));
            // The metric has to be loaded first: Count then gives the buffer its size, two numbers
            // to a vertex. Objects without a metric are passed over.
            if (obj == nullptr || obj->LoadMetric() <= 0) continue;
            std::vector<double> xy(size_t(2 * obj->Count));
            const int n = obj->GetPoints(xy.data());
            const bool shape = obj->Kind == kKindLine || obj->Kind == kKindArea || obj->Kind == kKindHole;
            for (int j = 0; j < n; ++j) {
                const double e = xy[size_t(2 * j)], nn = xy[size_t(2 * j + 1)];
                // Entered for all kinds before the shape test, so labels and signs can answer for
                // a GDAL vertex in the reverse check below although their own distance is not
                // measured.
                ++ours[key(std::llround(std::floor(e / kCell)), std::llround(std::floor(nn / kCell)))];
                if (!shape) continue;
                const double d = nearest(e, nn);
                ++vertices;
                if (d > kCell)
                    ++unmatched;
                else
                    worst = std::max(worst, d);
            }
        }
    }
    // The other way round: GDAL's vertices with none of ours in their cell or the next
    // ones point at objects the conversion lost.
    long long lost = 0;
    // Works with cells only and measures no distance, so a vertex of ours up to two cell widths
    // away along an axis, just under 10 m, still counts as a partner.
    for (const auto& [e, n] : gdal) {
        const long long ci = std::llround(std::floor((e - 7500000.0) / kCell)),
                        cj = std::llround(std::floor(n / kCell));
        bool found = false;
        for (long long i = ci - 1; i <= ci + 1 && !found; ++i)
            for (long long j = cj - 1; j <= cj + 1 && !found; ++j) found = ours.count(key(i, j)) != 0;
        if (!found) ++lost;
    }
    std::printf(
        "vertices %lld, without a GDAL partner %lld, largest matched difference %.3f m; GDAL vertices %zu, "
        "without ours %lld\n",
        vertices, unmatched, worst, gdal.size(), lost);
    // Keeps the shares below meaningful: with a handful of vertices, one per cent would say
    // nothing.
    ASSERT_GT(vertices, 10000);
    // The frame vertices are not singled out, only limited in number: of 20 000 vertices, fewer
    // than 200 may lack a partner.
    EXPECT_LT(double(unmatched), 0.01 * double(vertices));
    EXPECT_LT(worst, kCell);
    EXPECT_LT(double(lost), 0.01 * double(gdal.size()));
}

// Whatever name the save dialog returns, in any of the set's four suffixes, in capitals,
// with only the letter (a filter "*.p**" appends it) or with none, the whole set is
// written under one base name and opens as a sheet does, with every object.
TEST(SxfConvertFile, AnyAnswerOfTheSaveDialogMakesAWholeSet) {
    struct Case {
        const char* answer;
        const char* passport;  // the set's passport as the sheet loader is given it
        QStringList files;     // every file the run leaves in the output folder
    };
    const QStringList lower = {QStringLiteral("r.h06"), QStringLiteral("r.m06"), QStringLiteral("r.p06"),
                               QStringLiteral("r.s06"), QStringLiteral("r.txt")};
    // Four suffixes, a bare name and the single letter all lead to the same five files. A capital
    // answer gives capital suffixes to the set but not to the protocol, and .v1 is no suffix of a
    // set, so it stays in the base name and .p06 follows it.
    const Case cases[] = {
        {"r.p06", "r.p06", lower},
        {"r.s06", "r.p06", lower},
        {"r.h06", "r.p06", lower},
        {"r.m06", "r.p06", lower},
        {"r", "r.p06", lower},
        {"r.p", "r.p06", lower},
        {"R.P06",
         "R.P06",
         {QStringLiteral("R.H06"), QStringLiteral("R.M06"), QStringLiteral("R.P06"), QStringLiteral("R.S06"),
          QStringLiteral("R.txt")}},
        {"r.v1",
         "r.v1.p06",
         {QStringLiteral("r.v1.h06"), QStringLiteral("r.v1.m06"), QStringLiteral("r.v1.p06"),
          QStringLiteral("r.v1.s06"), QStringLiteral("r.v1.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ImportRun run;
        sxfw::File f = RealFile();
        f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}),
                     Line(2, {{4852000.0, 7512000.0}, {4853000.0, 7513000.0}})};
        const QString src = run.Source(QStringLiteral("a.sxf"), f);
        // A folder of its own for the output, so that the listing below holds only what the run
        // wrote and not the source.
        const QString out = run.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        run.prompter.names = {kTopo, out + QLatin1Char('/') + QString::fromLatin1(c.answer)};
        ASSERT_EQ(run.Convert({src}), 0) << run.Boxes().join(QLatin1Char('|')).toStdString();
        // Sorted by name, the order in which the expected lists are written; a new row has to keep
        // it.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
        int result = 0;
        const QString passport = out + QLatin1Char('/') + QString::fromLatin1(c.passport);
        // The loader is given the passport path alone and has to find the other files from it,
        // which for R.P06 means the capital suffixes.
        std::unique_ptr<TF20Map> map(LoadSheet(TLoadHost{}, passport.toStdString(), &Store(), result));
        ASSERT_NE(map, nullptr) << result;
        EXPECT_EQ(result, 1);
        int objects = 0;
        for (int i = 0; i < map->Size(); ++i)
            if (auto* plane = dynamic_cast<CObjContainer*>(map->At(i))) objects += plane->Size();
        EXPECT_EQ(objects, 3) << "two lines and the frame";
    }
}

// An answer with nothing before its extension (".p06", ".txt") would make a set of hidden
// files with no name of their own: the file is not converted, the box names the answer and
// why, and nothing is written.
TEST(SxfConvertFile, AnAnswerWithoutANameIsRefused) {
    for (const char* answer : {".p06", ".txt"}) {
        SCOPED_TRACE(answer);
        ImportRun run;
        sxfw::File f = RealFile();
        f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}})};
        const QString src = run.Source(QStringLiteral("a.sxf"), f);
        const QString out = run.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const QString typed = out + QLatin1Char('/') + QString::fromLatin1(answer);
        run.prompter.names = {kTopo, typed};
        EXPECT_NE(run.Convert({src}), 0);
        // Exactly one box is expected, with the answer as typed in front of the reason.
        EXPECT_EQ(run.Boxes(), QStringList{typed + QStringLiteral(": не задано имя файла\nПреобразование не выполнено")});
        // Hidden files are listed as well, because files of a set named this way would begin with
        // a dot and otherwise go unseen.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

}  // namespace test_sxfconvert_cases
