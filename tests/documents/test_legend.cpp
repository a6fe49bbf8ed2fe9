// Legend files (".lgd"): the stream layout against a golden file, the round trip of a
// window's items, rescaling by the display-scale ratio, and files that are empty, cut
// short, claim records they do not hold or hold an unknown kind, or are no files.

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <cmath>

#include <sys/stat.h>
#include <zlib.h>

#include "documentstest.h"
#include "documents/documentinput.h"
#include "documents/legendfile.h"
#include "documents/mypixmapitem.h"
#include "documents/mytextitem.h"
#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/replacedfile.h"
#include "support/pipereleaser.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"
#include "support/testpaths.h"

namespace test_legend_cases {

namespace {

// GoldenFileByteForByte reads this file and, when TERVAN_WRITE_GOLDEN is set, rewrites it first;
// the other tests encode their bytes in memory.
const QString kGolden = QString::fromStdString(testpaths::SourceDir() + "/data/legend_golden.lgd");

// One record of each kind, with a 2 x 2 picture of four colours.
QVector<TLegendRecord> GoldenRecords() {
    // ARGB32 keeps colour and alpha unmultiplied, so the half-transparent pixel (10, 20, 30, 128)
    // comes back exactly; a premultiplied format would round its colour.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(1, 0, QColor(0, 255, 0));
    image.setPixelColor(0, 1, QColor(0, 0, 255));
    image.setPixelColor(1, 1, QColor(10, 20, 30, 128));
    QVector<TLegendRecord> r(3);
    r[0].kind = TLegendRecord::PlainText;
    r[0].text = QStringLiteral("Высота 210");
    r[0].pos = QPointF(10.5, -20.25);
    r[0].transform = QTransform::fromScale(1.5, 1.5);
    r[1].kind = TLegendRecord::HtmlText;
    r[1].text = QStringLiteral("<p>Река <b>Ока</b></p>");
    r[1].pos = QPointF(100, 200);
    r[1].transform = QTransform().rotate(30);
    r[2].kind = TLegendRecord::Picture;
    r[2].image = image;
    r[2].pos = QPointF(-5, 7);
    // The nine numbers run row by row with the translation in the last row: x becomes 2x + 4 and y
    // becomes 3y + 5, so a swapped pair of elements shows in the comparison.
    r[2].transform = QTransform(2, 0, 0, 0, 3, 0, 4, 5, 1);
    for (TLegendRecord& x : r) x.ratio = 500.0;
    return r;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// the file must check for emptiness.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held, so a test can use one name for several cases. A short write counts
// as failure.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Big-endian, the order of both QDataStream's default and PNG: the shifts are 24, 16, 8 and 0, so
// 20 gives 00 00 00 14. The cast to unsigned makes -1 give FF FF FF FF without shifting a negative
// number.
QByteArray Int32(qint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((quint32(v) >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A real PNG of w x h black pixels at one bit each, compressed row by row (a few
// kilobytes for 8000 x 8000); the pixel count, not the depth, is what a legend bounds.
QByteArray BlankPng(quint32 w, quint32 h) {
    // PNG lengths, sizes and checksums are unsigned; passing them through qint32 keeps their bits.
    auto be32 = [](quint32 v) { return Int32(qint32(v)); };
    // The length counts the data alone, while the checksum covers the type and the data, which is
    // why the two are joined in body first.
    auto chunk = [&](const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        return be32(quint32(data.size())) + body +
               be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    QByteArray ihdr = be32(w) + be32(h);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    ihdr += QByteArray("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    z_stream z{};
    // The empty initialiser above matters: null allocator fields make zlib use its own, and they
    // must be set before this call.
    deflateInit(&z, 9);
    // One filter byte and the pixels packed eight to a byte, rounded up: 8000 pixels take 1 + 1000
    // = 1001 bytes. All zeros mean no filter and black, so one buffer serves for every row.
    const QByteArray row(int(1 + (w + 7) / 8), '\0');
    QByteArray idat;
    char out[65536];
    // One turn more than there are rows: the turn with y == h feeds no input and only asks zlib to
    // finish the stream.
    for (quint32 y = 0; y <= h; ++y) {
        const bool last = y == h;
        // zlib declares its input pointer without const but does not write through it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room. In the last turn this also brings out the end of the stream.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out, int(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

// A legend of `count` picture records, each the given PNG, as the stream lays them out.
QByteArray PictureLegend(const QByteArray& png, int count) {
    // Built by hand rather than with Encode, so that the PNG bytes go in as they are, without any
    // picture being decoded or compressed again.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    out << qint32(count);
    for (int i = 0; i < count; ++i) {
        // QDataStream writes 1 ahead of an image that is not null and then its PNG.
        out << qint32(TLegendRecord::Picture) << qint32(1);
        // Raw, because streaming a QByteArray would put its length in front, where the reader
        // expects the PNG signature.
        out.writeRawData(png.constData(), int(png.size()));
        out << QPointF(i, i) << QTransform() << 250.0;
    }
    return bytes;
}

// Each test gets its own store and scratch folder. The windows made by Window() hold plain
// pointers to the store, input and prompter here, so they must be gone before the fixture is; the
// tests keep them as locals, which end with the test body.
class LegendTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        store = fixtures::MakeRenderStore();
        dir = std::make_unique<fixtures::ScratchDir>("legend");
    }
    // No event loop runs here to carry out deleteLater, so what the closed windows left for
    // deletion is deleted now, while the store and the prompter still exist.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The ratio is the one the window saves its items with and rescales to on reading; 0 gives a
    // window without a main map. Messages and file name questions go to the scripted prompter
    // instead of a dialog.
    std::unique_ptr<MapChild> Window(double ratio) {
        auto w = doctest::MakeWindow(store.get(), ratio);
        w->SetDocumentInput(&input);
        w->prompter = &prompter;
        return w;
    }
    QString Path(const char* name) const { return QString::fromStdString(dir->Path()) + "/" + name; }

    std::unique_ptr<TResFStore> store;
    std::unique_ptr<fixtures::ScratchDir> dir;
    TDocumentInput input;
    // Its names list holds the answers to file name questions, taken in order, and shown keeps
    // what was put to the user.
    TScriptedPrompter prompter;
};

}  // namespace

TEST(LegendFile, GoldenFileByteForByte) {
    TestApp();
    const QByteArray bytes = legendfile::Encode(GoldenRecords());
    // Takes the current encoder's output as the new golden file. In such a run the byte comparison
    // below compares the encoder with itself; only the checks of the layout and of the decoded
    // values still say something.
    if (qEnvironmentVariableIsSet("TERVAN_WRITE_GOLDEN")) {
        ASSERT_TRUE(WriteAll(kGolden, bytes));
    }
    const QByteArray golden = ReadAll(kGolden);
    // ReadAll also gives an empty array for a missing file, so this is where a missing golden file
    // is reported, with its path.
    ASSERT_FALSE(golden.isEmpty()) << kGolden.toStdString();
    EXPECT_EQ(bytes, golden);

    // A Qt 4.8 stream: big-endian count, kind, then the UTF-16 string behind its byte length.
    EXPECT_EQ(golden.left(12), Int32(3) + Int32(1) + Int32(20));
    // The text starts at offset 12, behind the count, the kind and the byte length; its ten
    // characters make the 20 bytes checked above. The first two are U+0412 and U+044B, high byte
    // first.
    EXPECT_EQ(golden.mid(12, 4), QByteArray("\x04\x12\x04\x4b", 4));  // "Вы"

    QVector<TLegendRecord> read;
    ASSERT_EQ(legendfile::Decode(golden, &read), 3);
    const QVector<TLegendRecord> want = GoldenRecords();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read[i].kind, want[i].kind) << i;
        EXPECT_EQ(read[i].text, want[i].text) << i;
        EXPECT_EQ(read[i].pos, want[i].pos) << i;
        EXPECT_EQ(read[i].transform, want[i].transform) << i;
        EXPECT_EQ(read[i].ratio, 500.0) << i;
    }
    // QImage's comparison also compares the formats, and the PNG reader chooses its own, so the
    // picture is brought to the format of the original first.
    EXPECT_EQ(read[2].image.convertToFormat(QImage::Format_ARGB32), want[2].image);
}

TEST(LegendFile, MalformedFilesGiveNothing) {
    TestApp();
    const QByteArray golden = legendfile::Encode(GoldenRecords());
    // A text record alone has a known tail: the position takes 16 bytes, the transform 72 and the
    // ratio 8. The cuts below count from the end by these sizes: 30 bytes off takes the ratio and
    // 22 bytes of the transform.
    const QByteArray oneText = legendfile::Encode({GoldenRecords()[0]});
    QByteArray kind4 = oneText;
    // The kind of the first record follows the four-byte count, hence offset 4.
    kind4.replace(4, 4, Int32(4));
    QByteArray nan = oneText;
    // The ratio is the last double of the record; these bytes are a quiet NaN, high byte first.
    nan.replace(nan.size() - 8, 8, QByteArray("\x7f\xf8\0\0\0\0\0\0", 8));
    // In the golden file the picture comes last, followed by 96 bytes of position, transform and
    // ratio, so cutting 100 bytes also takes the last four of its PNG. Cutting after 20 bytes
    // leaves 8 of the 20 bytes of the first string.
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"empty", QByteArray(), legendfile::kMalformed},
        {"N = 0", Int32(0), 0},
        {"negative N", Int32(-1), legendfile::kMalformed},
        {"N = 2^31 - 1 without records", Int32(0x7fffffff), legendfile::kMalformed},
        {"N = 2 with one record", Int32(2) + oneText.mid(4), legendfile::kMalformed},
        {"unknown kind", kind4, legendfile::kMalformed},
        {"ratio not a number", nan, legendfile::kMalformed},
        {"cut in the count", golden.left(3), legendfile::kMalformed},
        {"cut in the string", golden.left(20), legendfile::kMalformed},
        {"cut in the transform", oneText.left(oneText.size() - 30), legendfile::kMalformed},
        {"cut in the ratio", oneText.left(oneText.size() - 1), legendfile::kMalformed},
        {"cut in the picture", golden.left(golden.size() - 100), legendfile::kMalformed},
        {"whole", golden, 3},
    };
    for (const Case& c : cases) {
        // One record is put in beforehand, so that a failing Decode that clears or partly fills
        // the output is noticed.
        QVector<TLegendRecord> records(1);
        EXPECT_EQ(legendfile::Decode(c.bytes, &records), c.result) << c.name;
        if (c.result < 0) {
            EXPECT_EQ(records.size(), 1) << c.name;  // untouched
        }
    }
}

TEST_F(LegendTest, RoundTripThroughWindows) {
    auto a = Window(250.0);
    TDocumentInput::CreateTextItem(a.get(), {10, 20}, QStringLiteral("простой"), true)->setTransform(
        QTransform().rotate(15));
    TDocumentInput::CreateTextItem(a.get(), {30, 40}, QStringLiteral("<b>жирный</b>"), false);
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    TDocumentInput::CreatePixItem(a.get(), {50, 60}, QPixmap::fromImage(image))->setTransform(
        QTransform::fromScale(2, 2));
    // The marker is never written.
    auto* marker = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    a->scene->addItem(marker);
    a->markerItem = marker;

    ASSERT_TRUE(a->SaveGraphicReport(Path("a.lgd")));
    QVector<TLegendRecord> records;
    // The marker is a pixmap item of the same scene; were it saved, the count would be 4.
    ASSERT_EQ(legendfile::Decode(ReadAll(Path("a.lgd")), &records), 3);
    for (const TLegendRecord& r : records) EXPECT_EQ(r.ratio, 250.0);

    auto b = Window(250.0);
    b->OpenGraphicReport(Path("a.lgd"));
    const QList<QGraphicsItem*> before = TDocumentInput::SceneItems(a.get());
    const QList<QGraphicsItem*> after = TDocumentInput::SceneItems(b.get());
    ASSERT_EQ(after.size(), 3);
    // Read back in file order, each new item on top: the stacking turns over.
    for (int i = 0; i < 3; ++i) {
        QGraphicsItem* x = before[i];
        // For three items, the first of the saved window matches the last of the reading one,
        // index 0 with 2.
        QGraphicsItem* y = after[2 - i];
        EXPECT_EQ(y->type(), x->type()) << i;
        EXPECT_EQ(y->pos(), x->pos()) << i;
        EXPECT_EQ(y->transform(), x->transform()) << i;
        if (x->type() == kTextItemType) {
            EXPECT_EQ(static_cast<MyTextItem*>(y)->IsPlainText(), static_cast<MyTextItem*>(x)->IsPlainText());
            EXPECT_EQ(static_cast<MyTextItem*>(y)->toPlainText(), static_cast<MyTextItem*>(x)->toPlainText());
        } else {
            // The picture was filled with one colour, so one pixel stands for all four.
            EXPECT_EQ(static_cast<MyPixMapItem*>(y)->pixmap().toImage().pixelColor(1, 1), QColor(1, 2, 3));
        }
    }
    EXPECT_TRUE(prompter.shown.empty());

    // Reading twice creates every item twice.
    b->OpenGraphicReport(Path("a.lgd"));
    EXPECT_EQ(TDocumentInput::SceneItems(b.get()).size(), 6);
}

// The factor is the saved ratio over the reading window's: 500 / 250 = 2 moves (10, 20) to (20,
// 40) and (-30, 40) to (-60, 80), and scales each new item by 2. If either window has no main map
// there is nothing to compare, and the factor is 1.
TEST_F(LegendTest, ReadAtAnotherScaleRescalesOnlyTheNewItems) {
    struct Case {
        const char* name;
        double savedRatio;  // 0: no main map (-1.0 in the file)
        double readRatio;
        double factor;
    } cases[] = {
        {"1:50000 read at 1:25000", 500.0, 250.0, 2.0},
        {"same scale", 250.0, 250.0, 1.0},
        {"saved without main map", 0.0, 250.0, 1.0},
        {"read without main map", 500.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        auto a = Window(c.savedRatio);
        TDocumentInput::CreateTextItem(a.get(), {10, 20}, QStringLiteral("t"), true);
        // The pixels are left unset; only the position and the transform are compared here.
        TDocumentInput::CreatePixItem(a.get(), {-30, 40}, QPixmap(2, 2));
        ASSERT_TRUE(a->SaveGraphicReport(Path("s.lgd"))) << c.name;
        auto b = Window(c.readRatio);
        // Placed before the file is read, to show that reading leaves the items already in the
        // scene as they were.
        MyTextItem* old = TDocumentInput::CreateTextItem(b.get(), {5, 5}, QStringLiteral("old"), true);
        b->OpenGraphicReport(Path("s.lgd"));
        const QList<QGraphicsItem*> items = TDocumentInput::SceneItems(b.get());
        ASSERT_EQ(items.size(), 3) << c.name;
        for (QGraphicsItem* item : items) {
            if (item == old) continue;
            const QPointF want = item->type() == kTextItemType ? QPointF(10, 20) : QPointF(-30, 40);
            EXPECT_EQ(item->pos(), want * c.factor) << c.name;
            EXPECT_EQ(item->transform(), QTransform::fromScale(c.factor, c.factor)) << c.name;
        }
        EXPECT_EQ(old->pos(), QPointF(5, 5)) << c.name;
        EXPECT_TRUE(old->transform().isIdentity()) << c.name;
    }
}

TEST_F(LegendTest, BadFilesShowTheMessageAndCreateNothing) {
    const QByteArray golden = legendfile::Encode(GoldenRecords());
    QByteArray kind4 = golden;
    // Only the first record gets the unknown kind; the two good ones after it must not be created
    // either.
    kind4.replace(4, 4, Int32(7));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", golden.left(golden.size() / 2)},
        {"N = 2^31 - 1 without records", Int32(0x7fffffff)},
        {"unknown kind", kind4},
    };
    // One window serves all cases, so an item left over by any of them would also fail the next.
    auto w = Window(250.0);
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one below means one message for this file.
        prompter.shown.clear();
        ASSERT_TRUE(WriteAll(Path("bad.lgd"), c.bytes));
        w->OpenGraphicReport(Path("bad.lgd"));
        EXPECT_TRUE(TDocumentInput::SceneItems(w.get()).isEmpty()) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown[0].icon, TUserPrompter::Icon::Critical) << c.name;
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Ошибка")) << c.name;
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Файл не открыт")) << c.name;
    }
    // N = 0: nothing made, nothing said; a missing file is ignored.
    prompter.shown.clear();
    ASSERT_TRUE(WriteAll(Path("zero.lgd"), Int32(0)));
    w->OpenGraphicReport(Path("zero.lgd"));
    w->OpenGraphicReport(Path("missing.lgd"));
    EXPECT_TRUE(TDocumentInput::SceneItems(w.get()).isEmpty());
    EXPECT_TRUE(prompter.shown.empty());
}

// A legend's name at which lies no file (a folder, a named pipe), as a restore of the
// workspace or "Открыть легенду..." meets it: told with the file and why, without waiting
// on the pipe, and nothing is made.
TEST_F(LegendTest, WhatIsNoFileIsToldWithoutWaiting) {
    const QString folder = Path("folder.lgd"), pipe = Path("pipe.lgd");
    ASSERT_TRUE(QDir().mkdir(folder));
    // No one opens this pipe for writing, so a plain blocking open for reading would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const struct {
        const char* name;
        QString file;
        QString reason;
    } cases[] = {
        {"a folder", folder, NotAFileText(S_IFDIR)},
        {"a named pipe", pipe, NotAFileText(S_IFIFO)},
    };
    auto w = Window(250.0);
    for (const auto& c : cases) {
        prompter.shown.clear();
        int released = 0;
        {
            PipeReleaser releaser({QFile::encodeName(pipe).toStdString()});
            w->OpenGraphicReport(c.file);
            // Taken inside the block, since the releaser ends with it. A count above zero means a
            // reader had to be let go, that is, the window waited on the pipe.
            released = releaser.Released();
        }
        EXPECT_EQ(released, 0) << c.name << ": waited on the pipe";
        EXPECT_TRUE(TDocumentInput::SceneItems(w.get()).isEmpty()) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown[0].icon, TUserPrompter::Icon::Critical) << c.name;
        EXPECT_EQ(prompter.shown[0].text.toStdString(), ReadFailureText(c.file, c.reason).toStdString()) << c.name;
    }
}

// Pictures are sized from their headers before any is decoded: a legend of forty
// 8000 x 8000 PNGs (in colour, a few megabytes that would decode to ten gigabytes) is
// refused with the reason; what the bound allows still reads.
TEST_F(LegendTest, PicturesBeyondTheBoundAreNotDecoded) {
    const QByteArray huge = BlankPng(8000, 8000);
    // Three of these make 48 million pixels and are refused, two make 32 million and are read. As
    // the pictures are alike, it is their sum that is bounded, somewhere between those totals.
    const QByteArray quarter = BlankPng(4000, 4000);  // 16 M pixels
    // The files themselves stay small, under 1 MiB a picture, so it is the decoded size that gets
    // them refused.
    ASSERT_LT(huge.size(), 1 << 20);
    // The last case has a header filled with FF bytes: a width and height of 4294967295, while PNG
    // allows at most 2147483647. That is malformed, not too large.
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"forty 8000 x 8000", PictureLegend(huge, 40), legendfile::kTooLarge},
        {"three 4000 x 4000", PictureLegend(quarter, 3), legendfile::kTooLarge},
        {"two 4000 x 4000", PictureLegend(quarter, 2), 2},
        {"sizes no PNG can have",
         PictureLegend(QByteArray("\x89PNG\r\n\x1a\n", 8) + Int32(13) + "IHDR" + QByteArray(13, '\xff'), 3),
         legendfile::kMalformed},
    };
    auto w = Window(250.0);
    for (const Case& c : cases) {
        QVector<TLegendRecord> records(1);
        EXPECT_EQ(legendfile::Decode(c.bytes, &records), c.result) << c.name;
        // On failure the record put in beforehand is still there alone; on success the output
        // holds just the records read, without it.
        EXPECT_EQ(records.size(), c.result < 0 ? 1 : c.result) << c.name;
        if (c.result > 0) EXPECT_EQ(records[1].image.size(), QSize(4000, 4000)) << c.name;
        // Only the refused sizes go on to the window, where the message has a second line with the
        // reason.
        if (c.result != legendfile::kTooLarge) continue;
        prompter.shown.clear();
        ASSERT_TRUE(WriteAll(Path("big.lgd"), c.bytes));
        w->OpenGraphicReport(Path("big.lgd"));
        EXPECT_TRUE(TDocumentInput::SceneItems(w.get()).isEmpty()) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_EQ(prompter.shown[0].text, QString::fromUtf8("Файл не открыт\nРисунки легенды слишком велики"))
            << c.name;
    }
}

TEST_F(LegendTest, WritingAsksForANameAndNeedsItems) {
    auto w = Window(250.0);
    EXPECT_FALSE(w->SaveGraphicReport(Path("none.lgd")));  // no items: no file
    EXPECT_FALSE(QFile::exists(Path("none.lgd")));

    TDocumentInput::CreateTextItem(w.get(), {0, 0}, QStringLiteral("t"), true);
    // The first question gets an empty name, which counts as cancelling, the second a real one;
    // the two saves below use them up in this order.
    prompter.names = {QString(), Path("asked.lgd")};
    EXPECT_FALSE(w->SaveGraphicReport(QString()));  // cancelled
    EXPECT_TRUE(w->SaveGraphicReport(QString()));
    EXPECT_TRUE(QFile::exists(Path("asked.lgd")));
    // The prompter records file name questions along with messages, so the first entry is the
    // cancelled question.
    EXPECT_EQ(prompter.shown.at(0).title, QStringLiteral("Save File"));
    EXPECT_FALSE(w->SaveGraphicReport(QStringLiteral("/nonexistent/folder/x.lgd")));

    prompter.names = {Path("asked.lgd")};
    w->OpenGraphicReport(QString());
    EXPECT_EQ(prompter.shown.back().title, QStringLiteral("Open File"));
    // The text item already there and its copy read from the file.
    EXPECT_EQ(TDocumentInput::SceneItems(w.get()).size(), 2);
}

}  // namespace test_legend_cases
