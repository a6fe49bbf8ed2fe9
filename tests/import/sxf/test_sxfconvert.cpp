// The conversion pass and the import driver end to end: test-writer files and the real
// sheet converted through ConvertFiles with scripted answers, the output sets read back
// by the model's sheet reader, and hostile files ending with their code.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "../../fixtures/classifierfixture.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tresfstore.h"
#include "sxftestfiles.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"

namespace {

const QString kTopo = QStringLiteral("Цифровая карта местности");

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
        const QString obj = QStringLiteral(
            "31120000*0=31120000*2\n"
            "31410000*1=31410000*3\n"
            "91000000*3=91000000*4\n"
            "51000000*2=51000000*1\n");
        WriteText(tables + QStringLiteral("/imp_tk_100000.txt"), obj);
        WriteText(tables + QStringLiteral("/imp_tk_50000.txt"), obj);
        WriteText(tables + QStringLiteral("/imp_oto_all.txt"), obj);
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
    int Convert(const QStringList& files) {
        QKonvSXF_F20M k(files, tables, nullptr, &prompter);
        return k.ConvertFiles();
    }
    QStringList Boxes() const { return prompter.Texts(TUserPrompter::Icon::Warning); }
};

sxfw::Record Line(int32_t own, std::vector<sxfw::Point> pts, std::string sem = {}) {
    sxfw::Record r;
    r.code = 31120000;
    r.ownNumber = own;
    r.localisation = 0;
    r.points = std::move(pts);
    r.semantics = std::move(sem);
    return r;
}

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

sxfw::File RealFile() {
    sxfw::File f;
    f.passport = sxfw::RealSheet100k();
    f.passport.byte98 = 1;
    f.passport.frameCode = 10000000;  // the writer's default is the label code
    return f;
}

std::vector<TF20SObjRec> Records(const QByteArray& s) {
    std::vector<TF20SObjRec> out;
    for (int i = 1; (i + 1) * TF20SObjRec::kSize <= s.size(); ++i) out.push_back(sxftest::RecordAt(s, i));
    return out;
}

}  // namespace

TEST(SxfConvertFile, WriterSheetOpensWithTheSheetReader) {
    ImportRun run;
    sxfw::File f = RealFile();
    f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}),
                 Line(2, {{4852000.0, 7512000.0}, {4853000.0, 7513000.0}, {4852000.0, 7512000.0}})};
    const QString src = run.Source(QStringLiteral("a.sxf"), f);
    const QString out = run.dir.filePath(QStringLiteral("K37007.p06"));
    run.prompter.names = {kTopo, out};
    EXPECT_EQ(run.Convert({src}), 0);
    EXPECT_TRUE(run.Boxes().isEmpty()) << run.Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(run.dir.filePath(QStringLiteral("WorkCopy.sxf"))));
    const QString protocol = run.Text(run.dir.filePath(QStringLiteral("K37007.txt")));
    EXPECT_TRUE(protocol.contains(QStringLiteral("Файл справки F20s содержит 3 объектов"))) << protocol.toStdString();

    const std::vector<TF20SObjRec> recs = Records(run.Bytes(run.dir.filePath(QStringLiteral("K37007.s06"))));
    ASSERT_EQ(recs.size(), 3u) << "two lines and the frame from the sheet corners";
    EXPECT_EQ(recs[0].Code, 31120000u);
    EXPECT_NEAR(recs[0].FirstPoint[0], 10000.0, 1e-6) << "easting from the axial meridian";
    EXPECT_NEAR(recs[0].FirstPoint[1], 4850000.0, 1e-6);
    EXPECT_EQ(recs[1].Pad13[1], '1') << "closed line";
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
    sxfw::Record frame = Line(9, {{4836871.4, 7500000.0}, {4873908.4, 7500000.0}, {4874029.9, 7540103.8},
                                  {4836992.9, 7540327.6}, {4836871.4, 7500000.0}});
    frame.code = uint32_t(f.passport.frameCode);
    sxfw::Record area;
    area.code = 31410000;
    area.ownNumber = 20;
    area.localisation = 1;
    area.points = {{4850000, 7510000}, {4860000, 7510000}, {4860000, 7520000}, {4850000, 7510000}};
    area.subobjects = {{{{4851000, 7511000}, {4852000, 7511000}, {4851000, 7511000}}, {}},
                       {{{4855000, 7515000}, {4856000, 7515000}, {4855000, 7515000}}, {}}};
    sxfw::SemBlock links;
    links.Int(218, 4, 31).Int(218, 4, 32).Int(218, 4, 33);
    sxfw::Record linking = Line(30, {{4850000, 7510000}, {4851000, 7511000}}, links.Bytes());
    f.records = {Label(32, 30, "b"), frame, area, linking, Line(40, {{4850000, 7510000}, {4851000, 7511000}}),
                 Label(31, 30, "a"), Label(33, 30, "c"), Label(50, 77, "orphan")};
    const QString src = run.Source(QStringLiteral("b.sxf"), f);
    const QString out = run.dir.filePath(QStringLiteral("out.p06"));
    run.prompter.names = {kTopo, out};
    ASSERT_EQ(run.Convert({src}), 0);
    const std::vector<TF20SObjRec> recs = Records(run.Bytes(run.dir.filePath(QStringLiteral("out.s06"))));
    const QByteArray sem = run.Bytes(run.dir.filePath(QStringLiteral("out.h06")));
    auto semOf = [&](const TF20SObjRec& r) { return sem.mid(r.SemOffset, r.SemLength).trimmed(); };

    // File order: frame, area and its two holes, the linking line and its three labels,
    // then the next line; labels linking back are converted only through their object,
    // the one nobody links is not converted at all.
    ASSERT_EQ(recs.size(), 9u);
    EXPECT_EQ(recs[0].Code, 14000000u);
    EXPECT_TRUE(semOf(recs[0]).startsWith("17:")) << semOf(recs[0]).toStdString();
    EXPECT_EQ(recs[1].Code, 31410000u);
    EXPECT_TRUE(semOf(recs[1]).endsWith("91:3,4/")) << semOf(recs[1]).toStdString();
    EXPECT_EQ(recs[1].LinkNumber, 3);
    EXPECT_EQ(recs[2].Kind, 'W');
    EXPECT_EQ(recs[2].LinkNumber, 2);
    EXPECT_EQ(semOf(recs[3]), QByteArray("91:2/"));
    EXPECT_EQ(recs[4].Code, 31120000u);
    EXPECT_EQ(recs[4].LinkStatus, '1');
    EXPECT_EQ(recs[4].Extra, 3);
    for (int i = 5; i <= 7; ++i) {
        EXPECT_EQ(recs[size_t(i)].Code, 91000000u) << i;
        EXPECT_EQ(recs[size_t(i)].LinkNumber, 5) << i;
    }
    EXPECT_TRUE(semOf(recs[5]).contains("9:a")) << "labels in the order the object names them";
    EXPECT_TRUE(semOf(recs[7]).contains("9:c"));
    EXPECT_EQ(recs[8].Code, 31120000u);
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
    EXPECT_EQ(recs[1].MetricLength, 0u);
    EXPECT_EQ(recs[1].MetricOffset, 0u);
}

TEST(SxfConvertFile, HostileFilesEndWithTheirCode) {
    struct Case {
        const char* name;
        std::function<void(sxfw::File&)> change;
        QString protocol;  // the abort line; empty: no protocol is written
    };
    const QString read = QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
    const QString structure = QStringLiteral("Прерван процесс конвертирования: Нарушена структура исходного файла!");
    const Case cases[] = {
        {"last record cut short", [](sxfw::File& f) { f.cutAt = sxfw::Encode(f).size() - 5; }, structure},
        {"record length 0", [](sxfw::File& f) { f.records[1].recordLength = 0; }, structure},
        {"record length past the end", [](sxfw::File& f) { f.records[1].recordLength = 1 << 20; }, structure},
        {"bad record identifier", [](sxfw::File& f) { f.records[1].identifier = 0x12345678; }, structure},
        {"negative characteristics length", [](sxfw::File& f) { f.records[1].metricLength = 4000; }, structure},
        {"more points than the metric", [](sxfw::File& f) {
             f.records[1].pointCount = 900;
             f.records[1].subobjectCount = 0;
         }, structure},
        {"cut in the head", [](sxfw::File& f) { f.cutAt = 8; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRun run;
        sxfw::File f = RealFile();
        f.records = {Line(1, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}}),
                     Line(2, {{4850000.0, 7510000.0}, {4851000.0, 7511000.0}})};
        c.change(f);
        const QString src = run.Source(QStringLiteral("h.sxf"), f);
        run.prompter.names = {kTopo, run.dir.filePath(QStringLiteral("h.p06"))};
        EXPECT_EQ(run.Convert({src}), 1);
        EXPECT_EQ(run.Boxes().last(),
                  QStringLiteral("Прерван процесс конвертирования файла SXF - %1!").arg(QFileInfo(src).absoluteFilePath()));
        if (!c.protocol.isEmpty())
            EXPECT_TRUE(run.Text(run.dir.filePath(QStringLiteral("h.txt"))).contains(c.protocol))
                << run.Text(run.dir.filePath(QStringLiteral("h.txt"))).toStdString();
        EXPECT_FALSE(QFile::exists(run.dir.filePath(QStringLiteral("WorkCopy.sxf"))));
        EXPECT_TRUE(QFile::exists(src)) << "the source is never removed";
    }
}

TEST(SxfConvertFile, RealSheetConvertsAndOpens) {
    const QString shared = QStringLiteral(TERVAN_SHARED_DATA_DIR "/sxf/K37007.SXF");
    if (!QFile::exists(shared)) GTEST_SKIP() << "real SXF sheet not found";
    ImportRun run;
    const QString src = run.dir.filePath(QStringLiteral("K37007.SXF"));
    ASSERT_TRUE(QFile::copy(shared, src));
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
