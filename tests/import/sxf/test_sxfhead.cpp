// The SXF head and passport: the edition from the head, the 3.0 passport mapped onto
// the 4.0 fields, the descriptor checks, and the passport checks that fix the map kind.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "import/sxf/qkonvsxf_f20m.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"

namespace test_sxfhead_cases {

namespace {

// A converter with the given bytes as its working copy and a protocol beside it.
struct HeadHarness {
    // Member order matters: members are destroyed in reverse, so the converter goes first and
    // closes its files before the directory is removed. The prompter likewise outlives the
    // converter, which is handed its address.
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    QKonvSXF_F20M k{{}, QString(), nullptr, &prompter};

    // Puts the converter straight into the state the checks need, with an open working copy and an
    // open protocol, so a test can call CheckHead or ReadPasport on its own.
    explicit HeadHarness(const std::string& bytes) {
        const QString path = dir.filePath(QStringLiteral("WorkCopy.sxf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        // Closing flushes the bytes to disk; without it the second QFile on the same path could
        // see a shorter file.
        f.close();
        k.fileSxf = std::make_unique<QFile>(path);
        EXPECT_TRUE(k.fileSxf->open(QIODevice::ReadWrite));
        k.fileProtocol = std::make_unique<QFile>(dir.filePath(QStringLiteral("p.txt")));
        EXPECT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text));
        k.protocol.setDevice(k.fileProtocol.get());
    }
    // Reads through a second handle, so it sees only what has already reached the disk and not
    // text still buffered in the converter's stream. A protocol that cannot be opened reads as
    // empty.
    QString Protocol() const {
        QFile f(dir.filePath(QStringLiteral("p.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Counts warnings only; a box with another icon has to be looked for in prompter.shown.
    QStringList Boxes() const { return prompter.Texts(TUserPrompter::Icon::Warning); }
};

// Builds the twelve bytes of a head as three little-endian 32-bit numbers: identifier at 0, length
// at 4, edition at 8. For example 0x00465853 becomes 53 58 46 00, which is "SXF" and a zero, and
// length 400 (0x190) becomes 90 01 00 00. The length is cast to unsigned so that the shifts work
// on plain bits.
std::string Head(uint32_t ident, int32_t length, uint32_t edition) {
    std::string s(12, '\0');
    for (int i = 0; i < 4; ++i) {
        s[size_t(i)] = char((ident >> (8 * i)) & 0xFF);
        s[size_t(4 + i)] = char((uint32_t(length) >> (8 * i)) & 0xFF);
        s[size_t(8 + i)] = char((edition >> (8 * i)) & 0xFF);
    }
    return s;
}

}  // namespace

TEST(SxfHead, EditionFromTheHead) {
    // These texts serve both as the box and as the tail of the protocol line: the expected
    // protocol is abort30 with the box text joined on directly, its leading spaces included. With
    // box30 the entry therefore spans two lines.
    const QString older = QStringLiteral("   Формат SXF редакции ниже 3.0) не поддерживается!");
    const QString box30 = QStringLiteral("   Нарушена структура файла\n (несоответствие формату SXF 3.0)!");
    const QString abort30 =
        QStringLiteral("Прерван процесс конвертирования: Нарушена структура файла (несоответствие формату SXF 3.0)!");
    struct Case {
        const char* name;
        std::string bytes;
        // The edition, 3 or 4, on success; otherwise a negative code, -2 for a failed read and -10
        // for a broken structure.
        int result;
        QString box;       // empty: no box
        QString protocol;  // a line the protocol holds
    };
    // The length picks the edition rule. With 400 all 32 bits count and must be 0x00040000. With
    // 256 only the low 16 bits count, so 0x7A5B0300 is still 0x0300. The four older editions get
    // their own message, while 0x0400 gets the general 3.0 one. A length of 300 is refused even
    // though the edition beside it is valid for 4.0.
    const Case cases[] = {
        {"eleven bytes", Head(0x00465853, 400, 0x00040000).substr(0, 11), -2, QString(),
         QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!")},
        {"wrong identifier", Head(0x00465854, 400, 0x00040000), -10,
         QStringLiteral("   Нарушена структура файла\n (неверен идентификатор файла)!"),
         QStringLiteral("Прерван процесс конвертирования: Нарушена структура файла (неверен идентификатор файла!)")},
        {"4.0", Head(0x00465853, 400, 0x00040000), 4, QString(), QString()},
        {"400 with 3.0 edition", Head(0x00465853, 400, 0x00030000), -10,
         QStringLiteral("   Нарушена структура файла\n (несоответствие формату SXF 4.0)!"),
         QStringLiteral(
             "Прерван процесс конвертирования: Нарушена структура файла (несоответствие формату SXF 4.0)!")},
        {"3.0", Head(0x00465853, 256, 0x0300), 3, QString(), QString()},
        {"3.0 with bits above", Head(0x00465853, 256, 0x7A5B0300), 3, QString(), QString()},
        {"0x0201", Head(0x00465853, 256, 0x0201), -10, older, abort30 + older},
        {"0x0202", Head(0x00465853, 256, 0x0202), -10, older, abort30 + older},
        {"0x0203", Head(0x00465853, 256, 0x0203), -10, older, abort30 + older},
        {"0x0231", Head(0x00465853, 256, 0x0231), -10, older, abort30 + older},
        {"other 3.0 edition", Head(0x00465853, 256, 0x0400), -10, box30, abort30 + box30},
        {"length 300", Head(0x00465853, 300, 0x00040000), -10,
         QStringLiteral("   Нарушена структура файла\n (неверна длина паспорта!)"),
         QStringLiteral("Прерван процесс конвертирования: Нарушена структура файла (неверна длина паспорта!)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadHarness h(c.bytes);
        EXPECT_EQ(h.k.CheckHead(), c.result);
        if (c.box.isEmpty())
            EXPECT_TRUE(h.Boxes().isEmpty());
        else
            EXPECT_EQ(h.Boxes(), QStringList{c.box});
        // The added newline pins the end of the entry, so a message with extra text after it would
        // not match. Rows with an empty protocol text make no claim about the protocol.
        if (!c.protocol.isEmpty()) { EXPECT_TRUE(h.Protocol().contains(c.protocol + QLatin1Char('\n'))); }
        if (c.result < 0) { EXPECT_FALSE(h.k.fileSxf) << "the work files are released"; }
    }
}

TEST(SxfHead, FormatConstantsByEdition) {
    // The constants depend on the edition argument alone, so neither work files nor a prompter are
    // set up. One object takes all three calls in turn, which is what shows that 7 leaves the
    // values of 3 in place.
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    k.SetFormatConstants(3);
    EXPECT_EQ(k.lenPasport, 256);
    EXPECT_EQ(k.lenDescriptor, 44);
    EXPECT_EQ(k.versionSxf, 0x300);
    k.SetFormatConstants(7);
    EXPECT_EQ(k.lenPasport, 256) << "other values change nothing";
    k.SetFormatConstants(4);
    EXPECT_EQ(k.lenPasport, 400);
    EXPECT_EQ(k.lenDescriptor, 52);
    EXPECT_EQ(k.versionSxf, 0x40000);
    EXPECT_EQ(k.lenRecordHead, 32);
    // Stored little-endian, the two identifiers read as "SXF" and "DAT", each followed by a zero
    // byte.
    EXPECT_EQ(uint32_t(k.identSxf), 0x00465853u);
    EXPECT_EQ(uint32_t(k.identDat), 0x00544144u);
}

TEST(SxfHead, ThreeZeroPassportMapsOntoFourZeroFields) {
    sxfw::File f;
    f.passport = sxfw::RealSheet100k();
    f.passport.version = 3;
    // The upper half, 0x1234, must not show up in Edition, which is expected to be 0x0300.
    f.passport.edition = 0x12340300;
    // Recoding moves capitals up by 0x40, so 0x8A becomes 0xCA. In the sheet name below, 0xAC and
    // 0xA8 also move by 0x40 to 0xEC and 0xE8, but the last letter lies in a separate block and
    // moves by 0x10, from 0xE0 to 0xF0. A single fixed offset would fail on it.
    f.passport.nomenclature = "\x8A-37-007";  // 'К' in code page 866
    f.passport.sheetName = "\xAC\xA8\xE0";    // "мир" in code page 866
    f.passport.planUnit = 0;
    f.passport.frameCode = 91000000;
    // This is 39 degrees in radians.
    f.passport.axialMeridian = 0.680678408;
    f.passport.device[0] = 1000;
    // A negative value tests the widening: -2000 in 16 bits is 0xF830, which would turn into 63536
    // if the sign were lost.
    f.passport.device[5] = -2000;
    f.recordCount = 17;
    HeadHarness h(sxfw::Encode(f));
    // A 4.0 passport read before leaves nothing behind.
    h.k.pasport.Checksum = 99;
    h.k.pasport.Declination = 5.0;
    // The harness does not run CheckHead, so the edition's lengths are set by hand before the
    // passport is read.
    h.k.SetFormatConstants(3);
    ASSERT_EQ(h.k.ReadPasport(3), 0);
    const TSxfPassport& p = h.k.pasport;
    // The length keeps its 3.0 value although the other fields are laid out as in 4.0, so it
    // cannot be taken as the size of the 4.0 structure.
    EXPECT_EQ(p.Length, 256);
    EXPECT_EQ(p.Edition, 0x0300) << "the 16-bit edition widened";
    EXPECT_EQ(p.Checksum, 0);
    EXPECT_EQ(FixedUntilZero(p.CreationDate), "20240115");
    EXPECT_EQ(p.NomenclatureText(), "\xCA-37-007") << "recoded to Windows-1251";
    EXPECT_EQ(p.SheetNameText(), "\xEC\xE8\xF0");
    EXPECT_EQ(p.Scale, 100000);
    EXPECT_EQ(p.Flags, 0x1F);
    EXPECT_EQ(p.TextEncoding, 0);
    EXPECT_EQ(p.Byte98, 0);
    // Rounding to a whole decimetre shifts a value by at most 0.05 m, which is the tolerance here.
    EXPECT_NEAR(p.RectCorners[0], f.passport.rect[0], 0.05) << "decimetres to metres";
    EXPECT_NEAR(p.RectCorners[3], f.passport.rect[3], 0.05);
    // An error of 1e-8 radians is about 6 cm on the ground.
    EXPECT_NEAR(p.GeoCorners[1], f.passport.geo[1], 1e-8) << "to radians";
    EXPECT_EQ(p.Projection, 1);
    EXPECT_EQ(p.MapKind, 1);
    EXPECT_EQ(FixedUntilZero(p.SurveyDate), "20000101");
    // The two neighbours hold different values, so swapping them would be noticed.
    EXPECT_EQ(p.Source252, 1);
    EXPECT_EQ(p.Source253, 2);
    EXPECT_DOUBLE_EQ(p.ReliefHeight, 20.0);
    EXPECT_EQ(p.Declination, 0.0);
    EXPECT_EQ(p.DeviceResolution, 20000);
    EXPECT_EQ(p.DeviceCorners[0], 1000);
    EXPECT_EQ(p.DeviceCorners[5], -2000) << "int16 widened with its sign";
    EXPECT_EQ(p.FrameCode, 91000000);
    EXPECT_NEAR(p.AxialMeridian, 0.680678408, 1e-8);
    // ReadPasport goes on to the descriptor after the passport, and recodes the nomenclature there
    // too.
    EXPECT_EQ(h.k.descriptor.Length, 44);
    EXPECT_EQ(h.k.descriptor.RecordCount, 17);
    EXPECT_EQ(h.k.descriptor.DataState(), 3);
    EXPECT_EQ(FixedUntilZero(h.k.descriptor.Nomenclature), "\xCA-37-007");
}

TEST(SxfHead, PassportAndDescriptorRefusals) {
    const QString read = QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
    const QString notProcessed =
        QStringLiteral("Прерван процесс конвертирования: Данные файла SXF не подлежат обработке!");
    struct Case {
        const char* name;
        int version;
        // Runs after the version is set and before encoding, so each row spoils one thing in an
        // otherwise valid file.
        std::function<void(sxfw::File&)> change;
        int result;
        QString title;  // of the one box, empty: none
        QString protocol;
    };
    // Data state 2 is refused with the same code in both editions, but under different box titles.
    // A descriptor length of 44 is right for 3.0 and wrong for 4.0. The cut at 420 leaves the
    // 400-byte passport whole and only 20 of the 52 descriptor bytes; the cut at 200 falls inside
    // the 256-byte passport and is reported in the protocol alone, without a box.
    const Case cases[] = {
        {"4.0 data state 2", 4, [](sxfw::File& f) { f.dataState = 2; }, -11, QStringLiteral("Внимание!"),
         notProcessed},
        {"3.0 data state 2", 3, [](sxfw::File& f) { f.dataState = 2; }, -11, QStringLiteral("Ошибка!"), notProcessed},
        {"4.0 descriptor length", 4, [](sxfw::File& f) { f.descriptorLength = 44; }, -10, QStringLiteral("Ошибка!"),
         QStringLiteral(
             "Прерван процесс конвертирования: Нарушена структура файла (несоответствие формату SXF 4.0)!")},
        {"3.0 descriptor identifier", 3, [](sxfw::File& f) { f.descriptorIdentifier = 0x00544145; }, -10,
         QStringLiteral("Ошибка!"),
         QStringLiteral(
             "Прерван процесс конвертирования: Нарушена структура файла (несоответствие формату SXF 3.0)!")},
        {"4.0 cut in the descriptor", 4, [](sxfw::File& f) { f.cutAt = 420; }, -2, QStringLiteral("Ошибка!"), read},
        {"3.0 cut in the passport", 3, [](sxfw::File& f) { f.cutAt = 200; }, -2, QString(), read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sxfw::File f;
        f.passport = sxfw::RealSheet100k();
        f.passport.version = c.version;
        c.change(f);
        HeadHarness h(sxfw::Encode(f));
        h.k.SetFormatConstants(c.version);
        EXPECT_EQ(h.k.ReadPasport(c.version), c.result);
        if (c.title.isEmpty()) {
            // Looks at the whole list of boxes, whatever their icon, so it is stricter than
            // Boxes().
            EXPECT_TRUE(h.prompter.shown.empty());
        } else {
            // Must stop the test here, since the next check indexes the first box.
            ASSERT_EQ(h.prompter.shown.size(), 1u);
            EXPECT_EQ(h.prompter.shown[0].title, c.title);
        }
        EXPECT_TRUE(h.Protocol().contains(c.protocol + QLatin1Char('\n')));
    }
}

TEST(SxfPassportCheck, MapKindAndFindings) {
    const QString mismatch = QStringLiteral("Несоответствие паспортных данных типу карты!");
    struct Case {
        const char* name;
        std::function<void(TSxfPassport&)> change;
        int mapKind;
        QString box;  // empty: silent
        // Stays 0 for most rows with a box: those findings warn and let the conversion go on. Only
        // the unsupported projection gives a negative result.
        int result = 0;
    };
    // A topographic passport that passes silently. Each row changes a few of its fields, so the
    // outcome can be put down to those changes.
    auto base = [](TSxfPassport& p) {
        p.MapKind = 1;
        p.Ellipsoid = p.HeightSystem = p.Projection = p.CoordSystem = 1;
        p.FrameKind = 2;
        p.Flags = 0x07;  // data state 3, projection matches; device coordinates
        p.DeviceCorners[0] = 1000;
        SetFixed(p.CreationDate, "20240115", '\0');
        p.Scale = 100000;
    };
    const Case cases[] = {
        {"topographic passes", [](TSxfPassport&) {}, 1, QString()},
        {"topographic with coordinate system 6", [](TSxfPassport& p) { p.CoordSystem = 6; }, 1, mismatch},
        {"2014 without bit 2", [](TSxfPassport& p) {
             // Clears bit 2 of 0x07 and keeps data state 3. Coordinate system 6, which draws the
             // mismatch box while bit 2 is set, is then silent and the kind becomes 255.
             p.Flags = 0x03;
             p.CoordSystem = 6;
             SetFixed(p.CreationDate, "20140101", '\0');
         }, 255, QString()},
        {"date not a number without bit 2", [](TSxfPassport& p) {
             p.Flags = 0x03;
             SetFixed(p.CreationDate, "abc", '\0');
         }, 255, QString()},
        {"type 15 is topographic", [](TSxfPassport& p) { p.MapKind = 15; }, 1, QString()},
        {"undefined, town plan frame", [](TSxfPassport& p) {
             // A kind of 255 is worked out from other fields while bit 2 is set. Here the frame
             // kind alone, 3 in place of 2, leads to 4.
             p.MapKind = 255;
             p.FrameKind = 3;
         }, 4, QString()},
        {"undefined, overview", [](TSxfPassport& p) {
             p.MapKind = 255;
             p.Projection = 5;
             p.CoordSystem = 6;
         }, 2, QString()},
        {"undefined, chart at 1:2 000 000", [](TSxfPassport& p) {
             // Projection 11, coordinate system 4 and the small scale together lead to kind 6.
             p.MapKind = 255;
             p.Projection = 11;
             p.CoordSystem = 4;
             p.Scale = 2000000;
         }, 6, QString()},
        {"undefined without bit 2 stays", [](TSxfPassport& p) {
             p.MapKind = 255;
             p.Flags = 0x03;
         }, 255, QString()},
        {"degrees with projection 5", [](TSxfPassport& p) {
             // 0x1F adds bits 3 and 4 to the base flags. The refusal still leaves mapKind at 7 and
             // the scale filled in, as the checks in the loop demand.
             p.Flags = 0x1F;
             p.Byte98 = 1;
             p.PlanUnit = 65;
             p.Projection = 5;
             p.MapKind = 7;
         }, 7, QStringLiteral("Не поддерживается тип проекции метрической информации!"), -11},
        {"zero device frame counts as real", [](TSxfPassport& p) {
             // Bit 3 is clear in the base flags, so the coordinates are declared as device ones.
             // With the zero frame they are treated as real all the same, and then unit 130 is
             // reported.
             p.DeviceCorners[0] = 0;
             p.Byte98 = 1;
             p.PlanUnit = 130;
         }, 1, QStringLiteral("Не определена единица измерения в плане!")},
        {"real without precision flag", [](TSxfPassport& p) { p.Flags = 0x0F; }, 1,
         QStringLiteral("Не определен флаг точности координат!")},
        {"real in an unknown unit", [](TSxfPassport& p) {
             // Has the flags of the row before, with bit 3 set and bit 4 clear, but with Byte98
             // set the precision is not reported; the single box is about unit 3.
             p.Flags = 0x0F;
             p.Byte98 = 1;
             p.PlanUnit = 3;
         }, 1, QStringLiteral("Не определен тип представления метрической информации!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPrompter prompter;
        QKonvSXF_F20M k({}, QString(), nullptr, &prompter);
        // The base has to come first, or it would overwrite the row's changes.
        base(k.pasport);
        c.change(k.pasport);
        EXPECT_EQ(k.CheckPasport(), c.result);
        EXPECT_EQ(int(k.mapKind), c.mapKind);
        EXPECT_EQ(k.scale, k.pasport.Scale);
        const QStringList boxes = prompter.Texts(TUserPrompter::Icon::Warning);
        if (c.box.isEmpty())
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(boxes, QStringList{c.box});
    }
}

// CheckPasport also writes to the passport. Flags 0x13 hold data state 3 and bit 4; masked with
// 0x18 they go from 0x10 to 0x08. The undefined projection 255 is replaced by 1 and is not counted
// as refused.
TEST(SxfPassportCheck, RealCoordinatesMarkedAndProjectionFilledIn) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    TSxfPassport& p = k.pasport;
    p.MapKind = 4;
    p.Flags = 0x13;  // bit 4 only
    p.Byte98 = 1;
    p.PlanUnit = 0;
    p.Projection = 255;
    SetFixed(p.CreationDate, "20240115", '\0');
    EXPECT_EQ(k.CheckPasport(), 0);
    EXPECT_EQ(p.Flags & 0x18, 0x08) << "bit 3 set, bit 4 cleared";
    EXPECT_EQ(p.Projection, 1);
    EXPECT_FALSE(k.projectionRefused);
}

}  // namespace test_sxfhead_cases
