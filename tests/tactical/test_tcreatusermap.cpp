// The file set of a new user map: record 0 and the frame object byte by byte from a
// region passport, the set read back by the sheet reader, the name rule, the passport
// companion and its path rule, and the sets made beside a shown map.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "fixtures/filesizelimit.h"
#include "fixtures/f20sfixture.h"
#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/geometry.h"
#include "model/replacedfile.h"
#include "model/tf20map.h"
#include "model/tf20spassportrec.h"
#include "model/tfilef20s_v6.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"
#include "support/scriptedprompter.h"
#include "tactical/tcreatusermap.h"
#include "tacticaltest.h"

namespace test_tcreatusermap_cases {

using namespace bytecodec;
using fixtures::ReadAll;
using fixtures::ScratchDir;

namespace {

constexpr double kDeg = 1.0 / 57.29577951308238;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
bool Exists(const std::string& p) {
    return QFileInfo::exists(Q(p));
}

// A region of one sample sheet "N37" (passport N37.p06) in `folder`, its passport
// "reg.rag"; the region record's stored meridian is 33 degrees, away from the 39 of
// the zone the region lies in.
struct RegionSetup {
    ScratchDir dir{"usermap"};
    std::string rag;
    fixtures::F20SSheetSpec sheet;

    RegionSetup() {
        sheet = fixtures::SampleSheet(dir.Path(), "N37", 0.0, 0.0, 55.0, 37.0);
        sheet.AxialMeridian = 33.0 * kDeg;
        fixtures::WriteF20SSheet(sheet);
        rag = dir.Path() + "/reg.rag";
        fixtures::WriteRegionPassport(rag, {sheet});
    }

    // Replaces the file name of the first sheet record.
    void SetSheetFile(const std::string& name) {
        FILE* f = std::fopen(rag.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        TPasportReg1 r;
        ASSERT_TRUE(r.Read(f, 1));
        SetZeroTerminated(r.FileName, name);
        unsigned char buf[TPasportReg1::kSize];
        r.ToBytes(buf);
        ASSERT_EQ(std::fseek(f, TPasportReg1::OffsetOf(1), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(buf, 1, sizeof buf, f), sizeof buf);
        std::fclose(f);
    }

    TPasportReg0 Region() const {
        TPasportReg0 r;
        FILE* f = std::fopen(rag.c_str(), "rb");
        EXPECT_TRUE(f && r.Read(f));
        if (f) std::fclose(f);
        return r;
    }
};

std::string Text(const std::vector<unsigned char>& b, int at, int n) {
    return std::string(reinterpret_cast<const char*>(b.data()) + at, size_t(n));
}

}  // namespace

TEST(UserMapFileSet, RegionPassportGivesGoldenRecords) {
    RegionSetup r;
    TScriptedPrompter prompter;
    TCreatUserMap creator(&prompter);
    QString name = Q(r.dir.Path() + "/new.ppc");
    ASSERT_TRUE(creator.CreateFiles(Q(r.rag), name, 5, 1, 3));
    EXPECT_EQ(name, Q(r.dir.Path() + "/new.ppc"));
    EXPECT_TRUE(prompter.shown.empty());

    const TPasportReg0 region = r.Region();
    const auto rec = ReadAll(r.dir.Path() + "/new.spc");
    const auto met = ReadAll(r.dir.Path() + "/new.mpc");
    const auto sem = ReadAll(r.dir.Path() + "/new.hpc");
    ASSERT_EQ(rec.size(), 240u);
    ASSERT_EQ(met.size(), 80u);

    // The region's name and meridian as its corner sheets give them.
    char sw[17] = {}, ne[17] = {}, regionName[17] = {};
    ASSERT_EQ(NomenclatureFromGeo(region.Corners[0] + 0.001, region.Corners[1] + 0.001, region.Scale, sw), 0);
    ASSERT_EQ(NomenclatureFromGeo(region.Corners[4] - 0.001, region.Corners[5] - 0.001, region.Scale, ne), 0);
    double meridian = 0;
    RegionNameFromSheets(sw, ne, meridian, regionName);
    EXPECT_NEAR(meridian, 39.0 * kDeg, 1e-12);

    // Record 0.
    EXPECT_EQ(Text(rec, 0, 16), std::string(regionName, 16));
    EXPECT_EQ(Text(rec, 16, 2), "vc") << "also for .ppc";
    EXPECT_EQ(Text(rec, 18, 4), "F20S");
    EXPECT_EQ(Text(rec, 22, 8), QDate::currentDate().toString("yyyyMMdd").toStdString());
    EXPECT_EQ(Text(rec, 30, 2), "06");
    EXPECT_EQ(GetI32(&rec[32]), 25000);
    EXPECT_EQ(GetI32(&rec[36]), 1);
    EXPECT_EQ(GetI32(&rec[40]), 240);
    EXPECT_EQ(GetI32(&rec[44]), 80);
    EXPECT_EQ(GetI32(&rec[48]), int32_t(sem.size()));
    EXPECT_EQ(rec[52], 3);
    EXPECT_EQ(rec[53], '3');
    EXPECT_EQ(Text(rec, 56, 4), "3201");
    EXPECT_EQ(Text(rec, 70, 2), "01");
    EXPECT_EQ(Text(rec, 72, 2), "01");
    EXPECT_EQ(rec[75], 1);
    EXPECT_DOUBLE_EQ(GetF64(&rec[80]), 33.0 * kDeg) << "the header keeps the stored meridian";
    EXPECT_EQ(GetI32(&rec[112]), 1);
    EXPECT_EQ(GetI32(&rec[116]), 3);
    for (int at : {54, 55, 60, 61, 62, 63, 64, 67, 68, 69, 74, 76, 79, 88, 95, 96, 104, 111})
        EXPECT_EQ(rec[size_t(at)], 0) << "unnamed byte " << at;

    // The frame metric: the region's corners on the derived meridian, closed.
    double p[10];
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(GeoToMapFrame(region.Corners[2 * i], region.Corners[2 * i + 1], meridian, 1, 1, 0, 0, 0, 1,
                                p[2 * i], p[2 * i + 1]),
                  0);
    p[8] = p[0];
    p[9] = p[1];
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(GetF64(&met[size_t(8 * i)]), p[i]) << "metric value " << i;

    // Record 1: the frame object.
    const unsigned char* o = &rec[120];
    EXPECT_EQ(GetI32(o + 0), 1);
    EXPECT_EQ(GetI32(o + 4), 14000000);
    EXPECT_EQ(GetI32(o + 8), 10000000);
    EXPECT_EQ(o[12], '2');
    EXPECT_EQ(char(o[13]), PolygonOrientation(p, 10));
    EXPECT_NE(o[13], '0');
    EXPECT_EQ(o[14], '1');
    EXPECT_EQ(o[15], 0);
    EXPECT_EQ(o[30], 1);
    EXPECT_EQ(o[31], 2);
    EXPECT_DOUBLE_EQ(GetF64(o + 32), std::min({p[0], p[2], p[4], p[6]}));
    EXPECT_DOUBLE_EQ(GetF64(o + 40), std::min({p[1], p[3], p[5], p[7]}));
    EXPECT_DOUBLE_EQ(GetF64(o + 48), std::max({p[0], p[2], p[4], p[6]}));
    EXPECT_DOUBLE_EQ(GetF64(o + 56), std::max({p[1], p[3], p[5], p[7]}));
    EXPECT_EQ(GetI32(o + 64), 0);
    EXPECT_EQ(GetI32(o + 68), 80);
    EXPECT_EQ(GetI32(o + 72), 0);
    EXPECT_EQ(GetI32(o + 76), int32_t(sem.size()));
    EXPECT_DOUBLE_EQ(GetF64(o + 80), p[0]);
    EXPECT_DOUBLE_EQ(GetF64(o + 88), p[1]);
    EXPECT_DOUBLE_EQ(GetF64(o + 96), p[0]);
    EXPECT_DOUBLE_EQ(GetF64(o + 104), p[1]);
    EXPECT_EQ(GetI16(o + 112), 1);
    EXPECT_EQ(o[114], 2);
    for (int at : {16, 20, 24, 28, 29, 115, 116, 118, 119}) EXPECT_EQ(o[at], 0) << "unnamed byte " << at;

    // The corner text unpadded: "17:" zoned plane pairs, then "19:" geodetic pairs.
    double plane[8];
    for (int i = 0; i < 4; ++i)
        GeoToGaussZoned(region.Corners[2 * i], region.Corners[2 * i + 1], plane[2 * i], plane[2 * i + 1], 1,
                        1);
    std::string corner;
    FormatCornerSemantics(region.Corners, plane, 8, corner);
    EXPECT_EQ(std::string(sem.begin(), sem.end()), corner);
    EXPECT_EQ(corner.rfind("17:", 0), 0u);
    EXPECT_NE(corner.find("/19:"), std::string::npos);

    // The passport companion is the sheet's own passport.
    EXPECT_EQ(ReadAll(r.dir.Path() + "/new.ppc"), ReadAll(r.dir.Path() + "/N37.p06"));

    // Read back as a sheet.
    auto store = tactest::FixtureStore("usermapread");
    ASSERT_NE(store, nullptr);
    TOtoMap map;
    map.Store = store.get();
    map.Param->Ellipsoid = 1;
    map.Param->Projection = 1;
    TFileF20S_v6 reader;
    const std::string path = r.dir.Path() + "/new.ppc";
    ASSERT_EQ(reader.Open(path, map), 1);
    double keep = 0;
    EXPECT_EQ(reader.ReadMap(path, map, &keep, true), 1);
    map.CloseFiles(true, true, true);
    EXPECT_EQ(map.Scale, 25000);
    EXPECT_NEAR(map.SheetRect.x1, GetF64(o + 32), 1e-6);
    EXPECT_NEAR(map.SheetRect.y2, GetF64(o + 56), 1e-6);
    EXPECT_NEAR(map.Corners[0], region.Corners[0], 1e-5) << "corners from the corner text";
}

TEST(UserMapFileSet, NameRuleAndExistingSet) {
    struct Case {
        const char* chosen;
        const char* derived;  // cut at the first dot, as a new map from a region is named
        const char* whole;    // the name kept whole, as a saved layer is named
    };
    const Case cases[] = {
        {"/d/my.map.ppc", "/d/my.ppc", "/d/my.map.ppc"},
        {"/d/x.pvc", "/d/x.pvc", "/d/x.pvc"},
        {"/d/a.b.c.pvc", "/d/a.pvc", "/d/a.b.c.pvc"},
        {"/d/plain", "/d/plain.ppc", "/d/plain.ppc"},
        {"/d/u3.", "/d/u3.ppc", "/d/u3.ppc"},
        // An extension that is no user map's is not the set's own.
        {"/d/u3.txt", "/d/u3.ppc", "/d/u3.txt.ppc"},
        {"/d/u2.s06", "/d/u2.ppc", "/d/u2.s06.ppc"},
        {"/d/u2.p06", "/d/u2.ppc", "/d/u2.p06.ppc"},
        // A member's extension gives its set, in the case of the letter typed.
        {"/d/u2.hpc", "/d/u2.ppc", "/d/u2.ppc"},
        {"/d/U2.HPC", "/d/U2.PPC", "/d/U2.PPC"},
        {"/d/d.svc", "/d/d.pvc", "/d/d.pvc"},
        {"/d/d.mVc", "/d/d.pVc", "/d/d.pVc"},
        // Nothing before the extension.
        {"/d/.ppc", "", ""},
        {"/d/.txt", "", ""},
        {"/d/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCreatUserMap::DerivedName(c.chosen, "ppc"), QString(c.derived)) << c.chosen;
        EXPECT_EQ(TCreatUserMap::DerivedName(c.chosen, "ppc", false), QString(c.whole)) << c.chosen;
    }

    RegionSetup r;
    // A set of the derived name exists already: it is emptied only when the user agrees
    // to a question that names what is there.
    fixtures::WriteAll(r.dir.Path() + "/my.spc", {1, 2, 3});
    TScriptedPrompter prompter;
    prompter.answers = {false, true};
    TCreatUserMap creator(&prompter);
    QString name = Q(r.dir.Path() + "/my.map.ppc");
    EXPECT_FALSE(creator.CreateFiles(Q(r.rag), name, 5, 1, 3));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].title, QString("Подтвердите"));
    EXPECT_EQ(prompter.shown[0].text,
              QString("Файл %1 уже существует, заменить?").arg(Q(r.dir.Path() + "/my.spc")));
    EXPECT_EQ(fixtures::SizeOf(r.dir.Path() + "/my.spc"), 3) << "kept";
    EXPECT_EQ(name, Q(r.dir.Path() + "/my.map.ppc"));

    EXPECT_TRUE(creator.CreateFiles(Q(r.rag), name, 5, 1, 3));
    EXPECT_EQ(name, Q(r.dir.Path() + "/my.ppc"));
    EXPECT_EQ(fixtures::SizeOf(r.dir.Path() + "/my.spc"), 240);
    EXPECT_FALSE(Exists(r.dir.Path() + "/my.map.spc"));
}

// A name that gives a set other than itself: the set of the name is what is asked
// about, every file of it that is there named, unless the user agreed to them already
// (a save dialog's question named them); a name with nothing before its extension is
// refused and nothing is written.
TEST(UserMapFileSet, TheSetANameGivesIsWhatIsAskedAbout) {
    struct Case {
        const char* name;
        const char* chosen;
        bool agreedBefore;  // the four files agreed to already
        bool asked;         // a question comes
        bool answer;
        bool made;
        const char* told;  // the warning, or null
    };
    const Case cases[] = {
        {"a member, declined", "u2.hpc", false, true, false, false, nullptr},
        {"a member, agreed now", "u2.hpc", false, true, true, true, nullptr},
        {"a member, agreed before", "u2.hpc", true, false, false, true, nullptr},
        {"the passport, which a chooser asked about", "u2.ppc", false, false, false, true, nullptr},
        {"nothing before the extension", ".ppc", false, false, false, false, "Не выполнено\nНе задано имя файла: %1/.ppc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionSetup r;
        QStringList set;
        for (const char* letter : {"s", "h", "m", "p"}) {
            const std::string file = r.dir.Path() + "/u2." + letter + "pc";
            fixtures::WriteAll(file, {1, 2, 3});
            set << Q(file);
        }
        TScriptedPrompter prompter;
        prompter.answers = {c.answer};
        TCreatUserMap creator(&prompter);
        if (c.agreedBefore) creator.AgreeToReplace(set);
        QString name = Q(r.dir.Path() + "/" + c.chosen);
        EXPECT_EQ(creator.CreateFiles(Q(r.rag), name, 5, 1, 3), c.made);
        const QString question = QStringLiteral("Файлы уже существуют:\n") + set.join('\n') + QStringLiteral("\nЗаменить их?");
        QStringList shown;
        for (const auto& box : prompter.shown) shown << box.text;
        QStringList expected;
        if (c.asked) expected << question;
        if (c.told) expected << QString::fromUtf8(c.told).arg(Q(r.dir.Path()));
        EXPECT_EQ(shown, expected);
        for (const QString& file : set)
            EXPECT_EQ(fixtures::SizeOf(file.toStdString()) == 3, !c.made) << file.toStdString();
        if (c.made) EXPECT_EQ(name, Q(r.dir.Path() + "/u2.ppc"));
        EXPECT_FALSE(Exists(r.dir.Path() + "/.ppc"));
        EXPECT_FALSE(Exists(r.dir.Path() + "/.spc"));
    }
}

TEST(UserMapFileSet, PassportCompanionAndItsPathRule) {
    EXPECT_TRUE(TCreatUserMap::IsPlainFileName("N37.s06"));
    for (const char* bad : {"", ".", "..", "../x", "/etc/passwd", "a/b.p06", "..\\x.p06", "sub\\N37.p06"})
        EXPECT_FALSE(TCreatUserMap::IsPlainFileName(bad)) << bad;

    {
        // A sheet record naming the records file: the passport companion is copied.
        RegionSetup r;
        r.SetSheetFile("N37.s06");
        TScriptedPrompter prompter;
        TCreatUserMap creator(&prompter);
        QString name = Q(r.dir.Path() + "/c.pvc");
        ASSERT_TRUE(creator.CreateFiles(Q(r.rag), name, 5, 1, 3));
        EXPECT_EQ(ReadAll(r.dir.Path() + "/c.pvc"), ReadAll(r.dir.Path() + "/N37.p06"));
    }
    // Hostile sheet names and a missing companion are refused; nothing is written.
    ScratchDir outside("usermapoutside");
    fixtures::WriteAll(outside.Path() + "/x.p06", {7, 7, 7});
    for (const std::string& bad :
         {std::string("../x.p06"), outside.Path() + "/x.p06", std::string("missing.p06")}) {
        RegionSetup r;
        r.SetSheetFile(bad);
        TScriptedPrompter prompter;
        TCreatUserMap creator(&prompter);
        QString name = Q(r.dir.Path() + "/h.ppc");
        EXPECT_FALSE(creator.CreateFiles(Q(r.rag), name, 5, 1, 3)) << bad;
        ASSERT_EQ(prompter.shown.size(), 1u) << bad;
        EXPECT_EQ(prompter.shown[0].text, QString("Не создан файл паспорта"));
        EXPECT_EQ(prompter.shown[0].title, QString("Сообщение"));
        for (const char* f : {"/h.ppc", "/h.spc", "/h.mpc", "/h.hpc"})
            EXPECT_FALSE(Exists(r.dir.Path() + f)) << bad << f;
    }
}

TEST(UserMapFileSet, RefusedPassports) {
    RegionSetup r;
    TScriptedPrompter prompter;
    TCreatUserMap creator(&prompter);
    const std::string copy = r.dir.Path() + "/region.pas";
    ASSERT_TRUE(QFile::copy(Q(r.rag), Q(copy)));
    QString name = Q(r.dir.Path() + "/n.ppc");
    EXPECT_FALSE(creator.CreateFiles(Q(copy), name, 5, 1, 3)) << "no \"rag\" in the path";
    EXPECT_FALSE(creator.CreateFiles(QString(), name, 5, 1, 3));
    EXPECT_TRUE(prompter.shown.empty());
    // A passport gone since its region was opened is named.
    EXPECT_FALSE(creator.CreateFiles(Q(r.dir.Path() + "/none.rag"), name, 5, 1, 3));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Ошибка открытия файла " + Q(r.dir.Path() + "/none.rag"));
    prompter.shown.clear();

    // A passport too short for its first sheet record.
    const std::string shortRag = r.dir.Path() + "/short.rag";
    auto bytes = ReadAll(r.rag);
    bytes.resize(TPasportReg0::kSize + 100);
    fixtures::WriteAll(shortRag, bytes);
    EXPECT_FALSE(creator.CreateFiles(Q(shortRag), name, 5, 1, 3));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QString("Ошибка при создании модели карты"));
    EXPECT_FALSE(Exists(r.dir.Path() + "/n.spc"));
}

TEST(UserMapFileSet, FailedWriteLeavesNoFile) {
    // The semantics companion cannot be made (a folder of that name): nothing is left,
    // and the user learns which file and why.
    RegionSetup r;
    ASSERT_TRUE(QDir().mkdir(Q(r.dir.Path() + "/p.hpc")));
    TScriptedPrompter prompter;
    prompter.answers = {true};
    TCreatUserMap creator(&prompter);
    QString name = Q(r.dir.Path() + "/p.ppc");
    EXPECT_FALSE(creator.CreateFiles(Q(r.rag), name, 5, 1, 3));
    EXPECT_FALSE(Exists(r.dir.Path() + "/p.spc"));
    EXPECT_FALSE(Exists(r.dir.Path() + "/p.ppc"));
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().text,
              "Ошибка открытия файла " + Q(r.dir.Path() + "/p.hpc") + "\n" + SystemErrorText(EISDIR));
    EXPECT_EQ(QDir(Q(r.dir.Path())).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());

    // A frame that cannot be projected (corners not finite): the set is removed, false.
    RegionSetup bad;
    FILE* f = std::fopen(bad.rag.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    TPasportReg0 region;
    ASSERT_TRUE(region.Read(f));
    region.Corners[0] = std::nan("");
    ASSERT_TRUE(region.Write(f));
    std::fclose(f);
    QString badName = Q(bad.dir.Path() + "/q.ppc");
    EXPECT_FALSE(creator.CreateFiles(Q(bad.rag), badName, 5, 1, 3));
    for (const char* e : {"/q.ppc", "/q.spc", "/q.mpc", "/q.hpc"})
        EXPECT_FALSE(Exists(bad.dir.Path() + e)) << e;
    EXPECT_EQ(prompter.shown.back().text, QString("Ошибка при создании модели карты"));

    // A full disk (a file size limit refuses the bytes): nothing is left, and the user is
    // told which file could not be written and why (the passport is copied first).
    RegionSetup full;
    QString fullName = Q(full.dir.Path() + "/f.ppc");
    {
        fixtures::FileSizeLimit limit(0);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(creator.CreateFiles(Q(full.rag), fullName, 5, 1, 3));
    }
    for (const char* e : {"/f.ppc", "/f.spc", "/f.mpc", "/f.hpc"})
        EXPECT_FALSE(Exists(full.dir.Path() + e)) << e;
    EXPECT_EQ(prompter.shown.back().text, WriteFailureText(fullName, SystemErrorText(EFBIG)));
    EXPECT_EQ(QDir(Q(full.dir.Path())).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());
}

TEST(UserMapFileSet, EmptyFilesBesideAMapOpen) {
    ScratchDir dir("usermapempty");
    TScriptedPrompter prompter;
    TCreatUserMap creator(&prompter);
    EXPECT_FALSE(creator.CreateEmptyFiles(Q(dir.Path() + "/a.ppc"), nullptr, true));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QString("Ошибка при создании модели карты"));

    TF20Map source;
    source.Scale = 50000;
    source.SheetName = "0N37001131000000";
    source.SheetRect = TRectD(1000.0, 2000.0, 11000.0, 12000.0);
    const double corners[8] = {55 * kDeg,   37 * kDeg,   55.1 * kDeg, 37 * kDeg,
                               55.1 * kDeg, 37.1 * kDeg, 55 * kDeg,   37.1 * kDeg};
    std::copy(corners, corners + 8, source.Corners);
    source.Param->AxialMeridian = 39 * kDeg;
    EXPECT_FALSE(creator.CreateEmptyFiles(Q(dir.Path() + "/nodot"), &source, true));

    for (const char* file : {"/a.ppc", "/b.pvc"}) {
        const std::string path = dir.Path() + file;
        ASSERT_TRUE(creator.CreateEmptyFiles(Q(path), &source, true)) << file;
        const auto rec = ReadAll(CompanionName(path, 's'));
        ASSERT_EQ(rec.size(), 240u);
        EXPECT_EQ(Text(rec, 0, 16), "0N37001131000000");
        EXPECT_EQ(GetI32(&rec[32]), 50000);
        EXPECT_DOUBLE_EQ(GetF64(&rec[80]), 39 * kDeg);
        EXPECT_DOUBLE_EQ(GetF64(&rec[120 + 32]), 1000.0);
        EXPECT_DOUBLE_EQ(GetF64(&rec[120 + 56]), 12000.0);
        EXPECT_TRUE(Exists(path));

        auto store = tactest::FixtureStore("usermapempty2");
        ASSERT_NE(store, nullptr);
        TOtoMap map;
        map.Store = store.get();
        TFileF20S_v6 reader;
        ASSERT_EQ(reader.Open(path, map), 1) << file;
        double keep = 0;
        EXPECT_EQ(reader.ReadMap(path, map, &keep, true), 1) << file;
        map.CloseFiles(true, true, true);
        EXPECT_NEAR(map.SheetRect.x2, 11000.0, 1e-6);
    }

    // Over a set copied from Windows (upper-case extensions), named as the dialog shows
    // it: its four files are replaced under their own names, with no second set beside.
    {
        fixtures::F20SSheetSpec old = fixtures::SampleSheet(dir.Path(), "win", 0.0, 0.0);
        old.Suffix = "vc";
        old.UpperCaseExtension = true;
        const fixtures::F20SSheetFiles files = fixtures::WriteF20SSheet(old);
        const QStringList before = QDir(Q(dir.Path())).entryList(QDir::Files);
        ASSERT_TRUE(creator.CreateEmptyFiles(Q(files.Passport), &source, true));
        EXPECT_EQ(QDir(Q(dir.Path())).entryList(QDir::Files), before);
        EXPECT_EQ(ReadAll(files.Records).size(), 240u);
        EXPECT_EQ(ReadAll(files.Metric).size(), 80u);
        FILE* f = std::fopen(files.Passport.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        TF20SPassportRec passport;
        EXPECT_EQ(passport.Read(f), 1);
        std::fclose(f);
        EXPECT_EQ(passport.GetScale(), 50000) << "the passport is the new set's";
    }

    // A region source gives its region record's set: the region's name in the header.
    {
        RegionSetup r;
        auto store = tactest::EmptyStore();
        FILE* f = std::fopen(r.rag.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        TReg loaded(f, store.get(), r.rag);
        std::fclose(f);
        ASSERT_EQ(loaded.Size(), 1);
        const std::string path = r.dir.Path() + "/fromregion.ppc";
        ASSERT_TRUE(creator.CreateEmptyFiles(Q(path), &loaded, true));
        const auto rec = ReadAll(r.dir.Path() + "/fromregion.spc");
        ASSERT_EQ(rec.size(), 240u);
        EXPECT_NE(Text(rec, 0, 16), "0000S00000000000");
        EXPECT_EQ(GetI32(&rec[32]), 25000);
        EXPECT_EQ(GetI32(&rec[120]), 1) << "the frame object";
        EXPECT_EQ(fixtures::SizeOf(r.dir.Path() + "/fromregion.mpc"), 80);
    }

    // A region whose first sheet has no file name.
    TReg region;
    auto* sheet = new TF20Map;
    region.Insert(sheet, -1);
    region.Passport = new TPasportReg0;
    EXPECT_FALSE(creator.CreateEmptyFiles(Q(dir.Path() + "/r.ppc"), &region, true));
    EXPECT_FALSE(Exists(dir.Path() + "/r.spc"));
}

TEST(UserMapFileSet, AppendAndPrependOneCharacter) {
    struct Case {
        const char* name;
        QString text;
        char c;
        QString appended, prepended;
    };
    const Case cases[] = {
        {"a folder gets its slash", QStringLiteral("/maps/region"), '/', QStringLiteral("/maps/region/"),
         QStringLiteral("//maps/region")},
        {"empty text", QString(), 'p', QStringLiteral("p"), QStringLiteral("p")},
        {"an 8-bit character is Windows-1251", QStringLiteral("Карта"), char(0xDF), QStringLiteral("КартаЯ"),
         QStringLiteral("ЯКарта")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppendChar(c.text, c.c), c.appended) << c.name;
        EXPECT_EQ(PrependChar(c.c, c.text), c.prepended) << c.name;
    }
}

}  // namespace test_tcreatusermap_cases
