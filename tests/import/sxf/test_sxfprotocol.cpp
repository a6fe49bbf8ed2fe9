// The conversion protocol byte for byte, the abort path, and what the clean-up
// leaves: an unfinished set never, the old set always, the working copy only when
// the converter made it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/tconvertfeedback.h"

namespace test_sxfprotocol_cases {

namespace {

// Turns each call into one line of text, so a test can compare the whole sequence, order and
// arguments included, with a single list.
class RecordingFeedback : public TConvertFeedback {
public:
    QStringList calls;
    void SetRange(int a, int b) override { calls << QStringLiteral("range %1 %2").arg(a).arg(b); }
    void SetFormat(const QString& f) override { calls << QStringLiteral("format ") + f; }
    void SetValue(int v) override { calls << QStringLiteral("value %1").arg(v); }
    void Show() override { calls << QStringLiteral("show"); }
    void Hide() override { calls << QStringLiteral("hide"); }
    void SetWaitCursor() override { calls << QStringLiteral("wait"); }
    void RestoreCursor() override { calls << QStringLiteral("restore"); }
};

// A converter with an open protocol in a temporary folder and a fixed clock.
struct ProtocolFixture {
    // Member order matters. The feedback must exist before the converter that is given its
    // address, and the folder, declared first, is destroyed last, after the converter has let go
    // of its files.
    QTemporaryDir dir;
    RecordingFeedback feedback;
    QKonvSXF_F20M k{{}, QString(), &feedback, nullptr};

    ProtocolFixture() {
        k.clock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); };
        k.pathSxf = QStringLiteral("/data/К-37-007.sxf");
        k.pathOut = QStringLiteral("/out/K37007.p06");
        k.descriptor.RecordCount = 4067;
        k.fileProtocol = std::make_unique<QFile>(Path(QStringLiteral("K37007.txt")));
        EXPECT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Reads through a handle of its own, so the converter must have closed or flushed the protocol
    // before. A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray Protocol() const {
        QFile f(Path(QStringLiteral("K37007.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

const QByteArray kRule = " " + QByteArray(103, '_');

// The head starts with the UTF-8 byte order mark. The object count is its one variable part; the
// two paths are those the fixture sets.
QByteArray ExpectedHead(int count) {
    return QByteArray("\xEF\xBB\xBF") +
           QStringLiteral(
               "    П Р О Т О К О Л    К О Н В Е Р Т И Р О В А Н И Я   SXF->F20S\n"
               "\n"
               "Исходная ЦКМ (SXF) - /data/К-37-007.sxf (%1 объектов)\n"
               "\n"
               "Выходная ЦКМ (F20S)  - /out/K37007.p06\n"
               "\n")
               .arg(count)
               .toUtf8() +
           kRule + "\n" +
           QStringLiteral(
               "Идентификатор объекта SXF (Кл.код*хар.локализ.) -> Идентификатор объекта F20S --- "
               "Текст ошибки/замечания\n")
               .toUtf8() +
           kRule + "\n\n";
}

// Matches the fixture's clock, with day, month and time padded to two digits, and has no line end;
// the expected texts add it.
const QByteArray kDateLine = QStringLiteral("    Дата/время формирования:   07.03.2024 09:05:02").toUtf8();

}  // namespace

TEST(SxfProtocol, HeadByteForByte) {
    ProtocolFixture f;
    f.k.WriteProtocolHead();
    f.k.CloseWorkFiles();
    EXPECT_EQ(f.Protocol(), ExpectedHead(4067));
}

TEST(SxfProtocol, HeadWithNoRecords) {
    ProtocolFixture f;
    f.k.descriptor.RecordCount = 0;
    f.k.WriteProtocolHead();
    f.k.CloseWorkFiles();
    EXPECT_EQ(f.Protocol(), ExpectedHead(0));
}

// The SXF number is printed as a signed 32-bit value: 0x80000001 is 2147483649 unsigned, and less
// 2^32 that gives -2147483647. An empty key leaves an empty pair of brackets.
TEST(SxfProtocol, ObjectPrefix) {
    ProtocolFixture f;
    struct Row {
        int32_t own;
        int number;
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {65537, 5, "31120000*2", "Объект SXF 65537 (31120000*2) -> Объект F20S 5 --- "},
        {int32_t(0x80000001u), 12, "91000000*3",
         "Объект SXF -2147483647 (91000000*3) -> Объект F20S 12 --- "},
        {-1, 0, "", "Объект SXF -1 () -> Объект F20S 0 --- "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QKonvSXF_F20M::ProtocolObjectPrefix(f.k, r.own, r.number, QString::fromUtf8(r.key)),
                  QString::fromUtf8(r.text));
}

// A remark line takes its numbers and key from the converter's current record, so these are set
// first. The count in the tail is the argument, 4070, independent of the 4067 SXF records named in
// the head.
TEST(SxfProtocol, SuccessTailByteForByte) {
    ProtocolFixture f;
    f.k.WriteProtocolHead();
    f.k.recHead.OwnNumber = -7;
    f.k.recOut.Number = 3;
    f.k.keySxf = QStringLiteral("31410000*2");
    f.k.WriteObjectRemark(QStringLiteral("не найдена запись для <КЛК*ХЛ>"));
    f.k.WriteProtocolSuccessTail(4070);
    f.k.CloseWorkFiles();
    const QByteArray expected =
        ExpectedHead(4067) +
        QStringLiteral(
            "Объект SXF -7 (31410000*2) -> Объект F20S 3 --- не найдена запись для <КЛК*ХЛ>\n"
            "\n"
            "Файл справки F20s содержит 4070 объектов\n"
            "\n")
            .toUtf8() +
        kDateLine + "\n";
    EXPECT_EQ(f.Protocol(), expected);
}

// The files of a folder, hidden ones (the temporaries) included.
QStringList FilesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(SxfProtocol, AbortTailHidesProgressAndClosesEverything) {
    ProtocolFixture f;
    f.k.extOut = QStringLiteral(".p06");
    // The fixture's handle on K37007.txt is dropped first, because from here on the converter
    // opens the protocol of that name itself.
    f.k.fileProtocol.reset();
    ASSERT_EQ(f.k.OpenOutputFiles(f.Path(QStringLiteral("K37007.p06"))), 0);
    f.k.WriteProtocolHead();
    ASSERT_EQ(f.k.fileS->write(QByteArray(120, 'r')), 120);
    f.k.metricRaw.assign(100, 0);
    f.k.points.assign(10, 0.0);
    f.k.semOut = "1:2/";
    f.k.AbortConversion(QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!"));
    const QByteArray expected = ExpectedHead(4067) +
                                QStringLiteral(
                                    "\n"
                                    "Прерван процесс конвертирования: Ошибка чтения исходного файла!\n"
                                    "\n"
                                    "Выходная ЦКМ (F20S) не сформирована\n"
                                    "\n")
                                    .toUtf8() +
                                kDateLine + "\n";
    EXPECT_EQ(f.Protocol(), expected);
    // The progress display is hidden before the cursor is restored, and no other feedback call is
    // made.
    EXPECT_EQ(f.feedback.calls, QStringList({QStringLiteral("hide"), QStringLiteral("restore")}));
    // Nothing of the unfinished set is left; the protocol, written whole, says why.
    EXPECT_EQ(FilesOf(f.dir.path()), QStringList{QStringLiteral("K37007.txt")});
    EXPECT_FALSE(f.k.fileS);
    EXPECT_FALSE(f.k.fileProtocol);
    // The text stream must let go of the file before the file object is deleted, or it would keep
    // a dangling device pointer.
    EXPECT_EQ(f.k.protocol.device(), nullptr);
    // Capacity, not size, is checked: clearing a vector would keep its memory, and the abort has
    // to release it.
    EXPECT_EQ(f.k.metricRaw.capacity(), 0u);
    EXPECT_EQ(f.k.points.capacity(), 0u);
    EXPECT_TRUE(f.k.semOut.empty());
}

// With an empty message the abort adds no tail and no date line, but it still hides the progress
// and restores the cursor.
TEST(SxfProtocol, AbortWithEmptyMessageOnlyCloses) {
    ProtocolFixture f;
    f.k.WriteProtocolHead();
    f.k.AbortConversion(QString());
    EXPECT_EQ(f.Protocol(), ExpectedHead(4067));
    EXPECT_EQ(f.feedback.calls, QStringList({QStringLiteral("hide"), QStringLiteral("restore")}));
}

// The abort has to cope with a missing protocol and a missing feedback object. The record file is
// handed in directly, not through OpenOutputFiles; it is closed but stays in the folder.
TEST(SxfProtocol, AbortBeforeTheProtocolIsOpenWritesNothing) {
    QTemporaryDir dir;
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    k.fileS = std::make_unique<QFile>(dir.filePath(QStringLiteral("K37007.s06")));
    ASSERT_TRUE(k.fileS->open(QIODevice::ReadWrite));
    k.AbortConversion(QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!"));
    EXPECT_EQ(FilesOf(dir.path()), QStringList{QStringLiteral("K37007.s06")});
    EXPECT_FALSE(k.fileS);
}

TEST(SxfCloseWorkFiles, KeepsTheOldSetAndRemovesOnlyTheConvertersFiles) {
    ProtocolFixture f;
    // The fixture has already created an empty protocol; closing and deleting it lets the final
    // listing show that the converter leaves none behind.
    f.k.fileProtocol.reset();
    QFile::remove(f.Path(QStringLiteral("K37007.txt")));
    // An old set of the same name, the source, and a file of the user's that bears the
    // working copy's old fixed name.
    const QStringList old = {QStringLiteral("K37007.s06"), QStringLiteral("K37007.h06"),
                             QStringLiteral("K37007.m06"), QStringLiteral("K37007.p06"),
                             QStringLiteral("K37007.sxf"), QStringLiteral("WorkCopy.sxf")};
    // Each file holds its own name as content, so overwriting or a mix-up shows when it is read
    // back.
    for (const QString& name : old) {
        QFile file(f.Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    f.k.extOut = QStringLiteral(".p06");
    ASSERT_EQ(f.k.OpenSource(f.Path(QStringLiteral("K37007.sxf"))), 0);
    ASSERT_TRUE(f.k.fileSxf);
    EXPECT_EQ(f.k.fileSxf->openMode(), QIODevice::ReadOnly);
    // The output has the same name as the old set, yet the old bytes must survive the writes
    // below, so new data has to go to temporaries until the set is finished.
    ASSERT_EQ(f.k.OpenOutputFiles(f.Path(QStringLiteral("K37007.p06"))), 0);
    ASSERT_EQ(f.k.fileS->write(QByteArray(120, 'r')), 120);
    ASSERT_EQ(f.k.fileM->write(QByteArray(16, 'm')), 16);
    f.k.fileKti = std::make_unique<QFile>(f.Path(QStringLiteral("imp_1_100000.txt")));
    ASSERT_TRUE(f.k.fileKti->open(QIODevice::WriteOnly));
    // The set was never completed, so closing drops the new files. The imp_1_100000.txt file is
    // only closed and stays.
    f.k.CloseWorkFiles();

    for (const QString& name : old) {
        QFile file(f.Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), name.toUtf8()) << name.toStdString();
    }
    // Nothing else: no temporary, no empty protocol.
    QStringList expected = old + QStringList{QStringLiteral("imp_1_100000.txt")};
    expected.sort();
    EXPECT_EQ(FilesOf(f.dir.path()), expected);
    EXPECT_FALSE(f.k.fileS || f.k.fileH || f.k.fileM || f.k.fileP || f.k.fileSxf || f.k.fileKti ||
                 f.k.fileProtocol);
}

// The open file is the source itself, since pathSxf and fileSxf share one path, and it is even
// open for writing. CloseWorkFiles must close it and leave it on disk.
TEST(SxfCloseWorkFiles, NeverRemovesTheSourceHandedOverAsWorkingCopy) {
    ProtocolFixture f;
    f.k.pathSxf = f.Path(QStringLiteral("WorkCopy.sxf"));
    f.k.fileSxf = std::make_unique<QFile>(f.k.pathSxf);
    ASSERT_TRUE(f.k.fileSxf->open(QIODevice::ReadWrite));
    f.k.fileSxf->write("SXF");
    f.k.CloseWorkFiles();
    EXPECT_TRUE(QFile::exists(f.k.pathSxf));
}

// Closing may be repeated: the second call finds nothing left to close, and there is no feedback
// object either.
TEST(SxfCloseWorkFiles, OnAConverterWithNothingOpen) {
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    k.CloseWorkFiles();
    k.CloseWorkFiles();
    EXPECT_FALSE(k.fileS);
}

}  // namespace test_sxfprotocol_cases
