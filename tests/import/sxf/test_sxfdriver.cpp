// The import driver: the entry's file choice and end messages, the map type, one file
// and batches with scripted answers, duplicate outputs, the working copy's name, code
// tables per kind and scale or chosen by hand, and every cancel.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <map>

#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/sxfimport.h"
#include "import/sxf/tconvertfeedback.h"
#include "model/tresfstore.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"
#include "support/testpaths.h"
#include "sxfdemo.h"

namespace test_sxfdriver_cases {

namespace {

const QString kTopo = QStringLiteral("Цифровая карта местности");
const QString kPpc = QStringLiteral("Пользовательская карта ОТО (*.ppc)");
const QString kPvc = QStringLiteral("Карта пользовательских данных (*.pvc)");

void WriteText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

struct Driver {
    QTemporaryDir dir;
    QString tables, out;
    TScriptedPrompter prompter;

    Driver() {
        tables = dir.filePath(QStringLiteral("kti"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(tables);
        QDir().mkpath(out);
        for (const char* name :
             {"imp_tk_100000.txt", "imp_tk_50000.txt", "imp_oto_all.txt", "imp_tp_100000.txt"})
            WriteText(tables + QLatin1Char('/') + QLatin1String(name),
                      QStringLiteral("31120000*0=31120000*2\n"));
        WriteText(tables + QStringLiteral("/imp_khar.txt"), QStringLiteral("@9=9\n*=*\n"));
        WriteText(tables + QStringLiteral("/imp_oto_khar.txt"), QStringLiteral("@9=9\n*=*\n"));
    }
    static sxfw::File Sheet(const std::string& nomenclature = "0.K-37-007", int32_t scale = 100000) {
        return sxfw::OneLineSheet(nomenclature, scale);
    }
    QString Source(const QString& name, const sxfw::File& f = Sheet()) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(sxfw::Save(path.toStdString(), f));
        return path;
    }
    QStringList Boxes() const { return prompter.Texts(TUserPrompter::Icon::Warning); }
    QStringList Titles() const {
        QStringList t;
        for (const auto& s : prompter.shown) t << s.title;
        return t;
    }
};

}  // namespace

TEST(SxfImportEntry, ChoiceAndEndMessages) {
    struct Case {
        const char* name;
        QStringList files;  // names in the folder; empty: the dialog is cancelled
        QStringList answers;
        int result;
        QString info;  // the information box, empty: none
        bool status;
    };
    const Case cases[] = {
        {"cancelled", {}, {}, -1, QString(), false},
        {"not an SXF name", {QStringLiteral("a.txt")}, {}, 0, QString(), true},
        {"one file, suffix in mixed case",
         {QStringLiteral("map.Sxf")},
         {kTopo, QStringLiteral("@out/m.p06")},
         0,
         QString(),
         true},
        {"batch",
         {QStringLiteral("a.sxf"), QStringLiteral("b.sxf")},
         {kTopo, QStringLiteral("@out")},
         1,
         QStringLiteral("Конвертация завершена \nКонвертировано файлов: 1 из 2\nНе конвертированы файлы SXF, "
                        "выходные файлы которых уже существуют:\n@b.sxf (@out/K3700700.p06)"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d;
        const QString ini = d.dir.filePath(QStringLiteral("tervanw.ini"));
        WriteText(ini, QStringLiteral("[SXF]\nImpExpSXF=") + d.tables + QStringLiteral("\n"));
        QStringList paths;
        for (const QString& f : c.files) paths << d.Source(f);
        if (!paths.isEmpty()) d.prompter.nameLists.push_back(paths);
        for (QString a : c.answers)
            d.prompter.names.push_back(a.replace(QStringLiteral("@"), d.dir.path() + "/"));
        QString status;
        const TResFStore store(ini.toStdString(), std::string());
        EXPECT_EQ(ImportSxf(d.dir.filePath(QStringLiteral("SetParam.ini")), store, &d.prompter, nullptr,
                            [&](const QString& s) { status = s; }),
                  c.result);
        EXPECT_EQ(status, c.status ? QStringLiteral("Конвертация завершена") : QString());
        const QStringList info = d.prompter.Texts(TUserPrompter::Icon::Information);
        QString expected = c.info;
        expected.replace(QStringLiteral("@"), d.dir.path() + "/");
        EXPECT_EQ(info, expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(d.prompter.shown.front().title, QStringLiteral("Открыть файл/файлы "));
    }
}

// The real sheet (4067 records) cut on a record boundary converts the records it holds,
// and the import ends with a warning and a protocol line telling the records read
// against those its descriptor counts; the whole sheet ends as a plain success.
TEST(SxfImportEntry, SheetCutOnARecordBoundaryIsNoPlainSuccess) {
    const QString shared = QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF");
    QFile real(shared);
    if (!real.open(QIODevice::ReadOnly)) GTEST_SKIP() << "real SXF sheet not found";
    const QByteArray whole = real.readAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(whole.constData());
    TSxfDescriptor descriptor;
    descriptor.FromBytes(bytes + 400);
    ASSERT_EQ(descriptor.RecordCount, 4067);
    // The end of every record, by the record heads behind the passport and descriptor.
    std::vector<qint64> ends;
    for (qint64 at = 452; at + TSxfRecordHeader::kSize <= whole.size();) {
        TSxfRecordHeader head;
        head.FromBytes(bytes + at);
        ASSERT_GE(head.RecordLength, TSxfRecordHeader::kSize);
        at += head.RecordLength;
        ends.push_back(at);
    }
    ASSERT_EQ(ends.size(), 4067u);
    ASSERT_EQ(ends.back(), whole.size());

    const int cuts[] = {1, 2000, 4066, 4067};  // records kept
    for (const int kept : cuts) {
        SCOPED_TRACE(kept);
        Driver d;
        const QString ini = d.dir.filePath(QStringLiteral("tervanw.ini"));
        WriteText(ini, QStringLiteral("[SXF]\nImpExpSXF=") + d.tables + QStringLiteral("\n"));
        const QString source = d.dir.filePath(QStringLiteral("K37007.SXF"));
        QFile cut(source);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        ASSERT_EQ(cut.write(whole.left(ends[size_t(kept - 1)])), ends[size_t(kept - 1)]);
        cut.close();
        const QString out = d.out + QStringLiteral("/K37007.p06");
        d.prompter.nameLists.push_back({source});
        d.prompter.names = {kTopo, out};
        const TResFStore store(QFile::encodeName(ini).toStdString(), std::string());
        ASSERT_EQ(ImportSxf(d.dir.filePath(QStringLiteral("SetParam.ini")), store, &d.prompter, nullptr, {}),
                  0);
        EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/K37007.s06")));

        const QString line =
            QStringLiteral(
                "Файл SXF прочитан не полностью: прочитано записей %1 из 4067 по дескриптору данных")
                .arg(kept);
        const bool complete = kept == 4067;
        EXPECT_EQ(d.Boxes(), complete
                                 ? QStringList()
                                 : QStringList{QStringLiteral("Файл SXF - ") + source + QLatin1Char('\n') +
                                               line + QStringLiteral("\nВыходная ЦКМ (F20S) - ") + out});
        EXPECT_EQ(d.prompter.Texts(TUserPrompter::Icon::Information), QStringList());
        QFile protocolFile(d.out + QStringLiteral("/K37007.txt"));
        ASSERT_TRUE(protocolFile.open(QIODevice::ReadOnly));
        const QString protocol = QString::fromUtf8(protocolFile.readAll());
        EXPECT_TRUE(protocol.contains(QStringLiteral(" (4067 объектов)\n"))) << "the head keeps the count";
        if (complete) {
            EXPECT_FALSE(protocol.contains(QStringLiteral("прочитан не полностью")))
                << protocol.right(400).toStdString();
        } else {
            EXPECT_TRUE(protocol.contains(QLatin1Char('\n') + line +
                                          QStringLiteral("\n\nФайл справки F20s содержит ")))
                << protocol.right(400).toStdString();
        }
    }
}

// A batch in which one file holds fewer records than its descriptor counts: that file
// is told in a warning, and the end box is not the plain success.
TEST(SxfImportEntry, BatchWithAShortFileIsNoPlainSuccess) {
    Driver d;
    const QString ini = d.dir.filePath(QStringLiteral("tervanw.ini"));
    WriteText(ini, QStringLiteral("[SXF]\nImpExpSXF=") + d.tables + QStringLiteral("\n"));
    sxfw::File shortOne = Driver::Sheet("0.K-37-008");
    shortOne.recordCount = 3;
    const QString a = d.Source(QStringLiteral("a.sxf")), b = d.Source(QStringLiteral("b.sxf"), shortOne);
    d.prompter.nameLists.push_back({a, b});
    d.prompter.names = {kTopo, d.out};
    const TResFStore store(QFile::encodeName(ini).toStdString(), std::string());
    EXPECT_EQ(ImportSxf(d.dir.filePath(QStringLiteral("SetParam.ini")), store, &d.prompter, nullptr, {}), 0);
    const QStringList boxes = d.Boxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Файл SXF - ") + b + QLatin1Char('\n')))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("прочитано записей 1 из 3 по дескриптору данных")));
    EXPECT_EQ(d.prompter.Texts(TUserPrompter::Icon::Information),
              QStringList{QStringLiteral("Конвертация завершена \nКонвертировано файлов: 2 из 2")});
}

TEST(SxfDriver, OneFileWithSaveDialogAndMapTypes) {
    struct Case {
        QString type;
        QString ext;
        QString firstFilter;
    };
    const Case cases[] = {
        {kTopo, QStringLiteral(".p06"), QStringLiteral("Топографические")},
        {kPpc, QStringLiteral(".ppc"), QStringLiteral("Пользовательские")},
        {kPvc, QStringLiteral(".pvc"), QStringLiteral("Топографические")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        Driver d;
        const QString src = d.Source(QStringLiteral("a.sxf"));
        const QString out = d.out + QStringLiteral("/r") + c.ext;
        d.prompter.names = {c.type, out};
        QKonvSXF_F20M k({src}, d.tables, nullptr, &d.prompter);
        EXPECT_EQ(k.ConvertFiles(), 0);
        EXPECT_TRUE(d.prompter.lastProposed.endsWith(QStringLiteral("/K3700700") + c.ext))
            << d.prompter.lastProposed.toStdString();
        EXPECT_EQ(d.prompter.lastItems, (QStringList{kTopo, kPpc, kPvc}));
        EXPECT_EQ(d.Titles().mid(0, 2),
                  (QStringList{QStringLiteral("Выбор типа карты"), QStringLiteral("Сохранить файл")}));
        EXPECT_EQ(k.ktiTableName, c.ext == QLatin1String(".ppc") ? QStringLiteral("/imp_oto_all.txt")
                                                                 : QStringLiteral("/imp_tk_100000.txt"));
        QString letters = c.ext;
        for (QChar l : {QLatin1Char('s'), QLatin1Char('h'), QLatin1Char('m'), QLatin1Char('p')}) {
            letters[1] = l;
            EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/r") + letters)) << letters.toStdString();
        }
        EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/r.txt")));
    }
}

TEST(SxfDriver, BatchFolderOnceAndDuplicatesKept) {
    Driver d;
    const QString a = d.Source(QStringLiteral("a.sxf"));
    const QString b = d.Source(QStringLiteral("b.sxf"));  // the same nomenclature: the same output
    const QString c = d.Source(QStringLiteral("c.sxf"), Driver::Sheet("0.K-37-008"));
    // An output set that exists already is not overwritten either.
    const QString existing = d.Source(QStringLiteral("e.sxf"), Driver::Sheet("0.K-37-009"));
    WriteText(d.out + QStringLiteral("/K3700900.p06"), QStringLiteral("keep"));
    d.prompter.names = {kTopo, d.out};
    QKonvSXF_F20M k({a, b, c, existing}, d.tables, nullptr, &d.prompter);
    EXPECT_EQ(k.ConvertFiles(), 2);
    EXPECT_EQ(d.Titles().count(QStringLiteral("Указать путь сохранения результатов")), 1);
    EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/K3700700.s06")));
    EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/K3700800.s06")));
    QFile kept(d.out + QStringLiteral("/K3700900.p06"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    // Each source passed over is kept for the box at the end of the batch, with the file
    // in its way, and brings no box of its own.
    EXPECT_EQ(d.Boxes(), QStringList());
    EXPECT_EQ(k.skippedSources, (QStringList{b + QStringLiteral(" (") + d.out + QStringLiteral("/K3700700.p06)"),
                                             existing + QStringLiteral(" (") + d.out +
                                                 QStringLiteral("/K3700900.p06)")}));
    EXPECT_FALSE(QFile::exists(d.dir.filePath(QStringLiteral("WorkCopy.sxf"))));
}

TEST(SxfDriver, Cancels) {
    {
        SCOPED_TRACE("map type cancelled: nothing converted");
        Driver d;
        const QString a = d.Source(QStringLiteral("a.sxf"));
        d.prompter.names = {QString()};
        QKonvSXF_F20M k({a}, d.tables, nullptr, &d.prompter);
        EXPECT_EQ(k.ConvertFiles(), 1);
        EXPECT_EQ(d.prompter.shown.size(), 1u);
    }
    {
        SCOPED_TRACE("folder cancelled: the batch ends, nothing written");
        Driver d;
        const QString a = d.Source(QStringLiteral("a.sxf"));
        const QString b = d.Source(QStringLiteral("b.sxf"), Driver::Sheet("0.K-37-008"));
        d.prompter.names = {kTopo, QString()};
        QKonvSXF_F20M k({a, b}, d.tables, nullptr, &d.prompter);
        EXPECT_EQ(k.ConvertFiles(), 2);
        EXPECT_EQ(d.Titles().count(QStringLiteral("Указать путь сохранения результатов")), 1);
        EXPECT_FALSE(QFile::exists(QStringLiteral("/K3700700.p06")));
        EXPECT_FALSE(QFile::exists(d.dir.filePath(QStringLiteral("WorkCopy.sxf"))));
    }
    {
        SCOPED_TRACE("save cancelled: the file fails");
        Driver d;
        const QString a = d.Source(QStringLiteral("a.sxf"));
        d.prompter.names = {kTopo, QString()};
        QKonvSXF_F20M k({a}, d.tables, nullptr, &d.prompter);
        EXPECT_EQ(k.ConvertFiles(), 1);
        EXPECT_FALSE(QFile::exists(d.dir.filePath(QStringLiteral("WorkCopy.sxf"))));
    }
}

TEST(SxfDriver, SourceNamedLikeTheWorkingCopySurvives) {
    Driver d;
    const QString src = d.Source(QStringLiteral("WorkCopy.sxf"));
    const QByteArray before = [&] {
        QFile f(src);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    d.prompter.names = {kTopo, d.out + QStringLiteral("/w.p06")};
    QKonvSXF_F20M k({src}, d.tables, nullptr, &d.prompter);
    EXPECT_EQ(k.ConvertFiles(), 0);
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the source is neither removed nor marked";
    EXPECT_EQ(QDir(d.dir.path()).entryList({QStringLiteral("WorkCopy*")}, QDir::Files),
              QStringList{QStringLiteral("WorkCopy.sxf")});
}

TEST(SxfDriver, CodeTablesPerKindAndScaleOrChosenByHand) {
    Driver d;
    QFile::rename(d.tables + QStringLiteral("/imp_tk_50000.txt"), d.dir.filePath(QStringLiteral("mine.txt")));
    WriteText(d.dir.filePath(QStringLiteral("imp_khar.txt")), QStringLiteral("@9=9\n*=*\n"));
    const QString a = d.Source(QStringLiteral("a.sxf"));
    const QString b = d.Source(QStringLiteral("b.sxf"), Driver::Sheet("0.K-37-008", 50000));
    d.prompter.names = {kTopo, d.out, d.dir.filePath(QStringLiteral("mine.txt"))};
    QKonvSXF_F20M k({a, b}, d.tables, nullptr, &d.prompter);
    EXPECT_EQ(k.ConvertFiles(), 0) << d.Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(k.ktiTableName, QStringLiteral("/imp_tk_50000.txt"));
    EXPECT_EQ(k.ktiScale, 50000);
    EXPECT_TRUE(d.Titles().contains(QStringLiteral("Открыть файл/imp_tk_50000.txt")));
    EXPECT_TRUE(d.Boxes().contains(QStringLiteral("Не найден файл\n%1!\n\nУкажите существующий путь!")
                                       .arg(d.tables + QStringLiteral("/imp_tk_50000.txt"))));

    // The same scale but another map kind takes that kind's tables.
    Driver e;
    sxfw::File plan = Driver::Sheet("0.K-37-009");
    plan.passport.mapKind = 5;
    plan.passport.frameKind = 3;
    plan.passport.coordSystem = 1;
    const QString c = e.Source(QStringLiteral("c.sxf"));
    const QString p = e.Source(QStringLiteral("p.sxf"), plan);
    e.prompter.names = {kTopo, e.out};
    QKonvSXF_F20M m({c, p}, e.tables, nullptr, &e.prompter);
    EXPECT_EQ(m.ConvertFiles(), 0) << e.Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m.ktiTableName, QStringLiteral("/imp_tp_100000.txt"));
}

TEST(SxfDriver, DemoInstallationNamesItsTables) {
    Driver d;
    const QString ini = d.dir.filePath(QStringLiteral("tervanw.ini"));
    WriteText(ini, QStringLiteral("[MAIN]\r\nA=1\r\n"));
    const std::string base = d.dir.path().toStdString();
    ASSERT_TRUE(WriteSxfDemo(base, ini.toStdString()));
    ASSERT_TRUE(WriteSxfDemo(base, ini.toStdString())) << "a second run keeps the key";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("[SXF]"), 1);
    const QString src = d.Source(QStringLiteral("a.sxf"));
    d.prompter.nameLists.push_back({src});
    d.prompter.names = {kTopo, d.out + QStringLiteral("/demo.p06")};
    const TResFStore store(ini.toStdString(), std::string());
    EXPECT_EQ(ImportSxf(d.dir.filePath(QStringLiteral("SetParam.ini")), store, &d.prompter, nullptr, {}), 0);
    EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/demo.s06")));
    EXPECT_TRUE(d.Boxes().isEmpty()) << d.Boxes().join(QLatin1Char('|')).toStdString();
}

namespace {

// The files of a folder, hidden ones (the temporaries) included, with their bytes.
std::map<QString, QByteArray> Contents(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(folder + QLatin1Char('/') + name);
        out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }
    return out;
}

// A conversion over an existing set failed at every write that reaches the disk, with
// output buffers of `buffer` bytes (the test below).
void FailedWriteKeepsTheOldSet(qint64 buffer) {
    Driver d;
    sxfw::File sheet = Driver::Sheet();
    for (int i = 2; i <= 4; ++i) {
        sxfw::Record r = sheet.records[0];
        r.ownNumber = i;
        r.points = {{4850000.0 + 100 * i, 7510000.0}, {4851000.0, 7511000.0 + 100 * i}};
        sheet.records.push_back(r);
    }
    const QString src = d.Source(QStringLiteral("a.sxf"), sheet);
    const QString out = d.out + QStringLiteral("/r.p06");
    const auto convert = [&](const TWriteLimit& limit, TScriptedPrompter& prompter) {
        prompter.names = {kTopo, out};
        prompter.answers = {true};  // "Да": the old set is replaced
        QKonvSXF_F20M k({src}, d.tables, nullptr, &prompter);
        k.clock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); };
        k.writeLimit = limit;
        k.outputBuffer = buffer;
        return k.ConvertFiles();
    };

    // The writes of a whole run, and the set it makes.
    std::vector<qint64> writes;
    TScriptedPrompter first;
    ASSERT_EQ(convert(
                  [&](qint64 n) {
                      writes.push_back(n);
                      return n;
                  },
                  first),
              0);
    const std::map<QString, QByteArray> made = Contents(d.out);
    ASSERT_EQ(made.size(), 5u);
    if (buffer == 0) {
        ASSERT_GT(writes.size(), 10u);
    } else {
        // The records file in two blocks (its objects, then its header, written last at its
        // start); one block for each other file and the protocol.
        ASSERT_EQ(writes.size(), 6u);
    }

    // An old set of the same name, different in every byte count.
    std::map<QString, QByteArray> old;
    for (const auto& [name, bytes] : made) {
        old[name] = "old " + name.toUtf8();
        QFile f(d.out + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old[name]);
    }

    qint64 before = 0;
    for (size_t w = 0; w < writes.size(); ++w) {
        for (const qint64 part : {qint64(0), writes[w] / 2}) {
            const qint64 budget = before + part;
            SCOPED_TRACE(QStringLiteral("write %1 of %2, %3 bytes in")
                             .arg(w)
                             .arg(writes.size())
                             .arg(budget)
                             .toStdString());
            TScriptedPrompter prompter;
            const int failed = convert(FailAfterBytes(budget), prompter);
            const std::map<QString, QByteArray> now = Contents(d.out);
            if (failed == 0) {
                // Only the protocol could not be written: the set is whole and new, the old
                // protocol stays.
                for (const QString& name : {QStringLiteral("r.s06"), QStringLiteral("r.h06"),
                                            QStringLiteral("r.m06"), QStringLiteral("r.p06")})
                    EXPECT_EQ(now.at(name), made.at(name)) << name.toStdString();
                EXPECT_EQ(now.at(QStringLiteral("r.txt")), old.at(QStringLiteral("r.txt")));
                EXPECT_EQ(now.size(), 5u);
            } else {
                std::map<QString, QByteArray> expected = old;
                // A protocol written whole tells why and takes the old one's place.
                if (now.count(QStringLiteral("r.txt")) &&
                    now.at(QStringLiteral("r.txt")) != old.at(QStringLiteral("r.txt"))) {
                    EXPECT_TRUE(QString::fromUtf8(now.at(QStringLiteral("r.txt")))
                                    .contains(QStringLiteral("Выходная ЦКМ (F20S) не сформирована")));
                    expected[QStringLiteral("r.txt")] = now.at(QStringLiteral("r.txt"));
                }
                EXPECT_EQ(now, expected);
                const QString box = prompter.Texts(TUserPrompter::Icon::Warning).value(0);
                EXPECT_TRUE(box.startsWith(
                    QStringLiteral("Прерван процесс конвертирования файла SXF - %1!").arg(src)));
                EXPECT_TRUE(box.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << box.toStdString();
            }
            EXPECT_EQ(QDir(d.dir.path()).entryList({QStringLiteral("WorkCopy*")}, QDir::Files | QDir::Hidden),
                      QStringList());
            // Put the old set back when the run replaced it.
            for (const auto& [name, bytes] : old) {
                QFile f(d.out + QLatin1Char('/') + name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bytes);
            }
        }
        before += writes[w];
    }
}

}  // namespace

// A full disk at any write of a conversion over an existing set: the old set stays byte
// for byte, nothing partial or temporary is left, and the box says why and where. The
// seam fails the run at the start and in the middle of every write that reaches the
// disk: with no output buffer every write the converter makes, with the files' own
// buffers the blocks they write out when the set is flushed at its end.
TEST(SxfDriver, FailedWriteKeepsTheOldSet) {
    for (const qint64 buffer : {qint64(0), TLimitedFile::kDefaultBuffer}) {
        SCOPED_TRACE(QStringLiteral("output buffer %1").arg(buffer).toStdString());
        FailedWriteKeepsTheOldSet(buffer);
    }
}

// The source is only read: a file of the user's named like the old fixed working copy
// survives, and the source's folder is not written at all, so a read-only folder imports.
TEST(SxfDriver, SourceFolderIsOnlyRead) {
    Driver d;
    const QString folder = d.dir.filePath(QStringLiteral("maps"));
    QDir().mkpath(folder);
    const QString src = folder + QStringLiteral("/a.sxf");
    ASSERT_TRUE(sxfw::Save(src.toStdString(), Driver::Sheet()));
    WriteText(folder + QStringLiteral("/WorkCopy.sxf"), QStringLiteral("mine"));
    const auto listing = [&] {
        QStringList out;
        for (const QFileInfo& i : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            out << i.fileName() + QLatin1Char(' ') + QString::number(i.size()) + QLatin1Char(' ') +
                       i.lastModified().toString(Qt::ISODateWithMs);
        return out;
    };
    const QStringList before = listing();
    const QDateTime folderTime = QFileInfo(folder).lastModified();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    d.prompter.names = {kTopo, d.out + QStringLiteral("/r.p06")};
    QKonvSXF_F20M k({src}, d.tables, nullptr, &d.prompter);
    EXPECT_EQ(k.ConvertFiles(), 0) << d.Boxes().join(QLatin1Char('|')).toStdString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(QFileInfo(folder).lastModified(), folderTime)
        << "nothing was made or removed in the source's folder";
    EXPECT_TRUE(QFile::exists(d.out + QStringLiteral("/r.s06")));
}

// A set that cannot be made where the user asked: the box gives the system's reason
// and the file concerned besides the abort text, and nothing is left anywhere.
TEST(SxfDriver, OutputThatCannotBeMadeIsExplained) {
    Driver d;
    const QString src = d.Source(QStringLiteral("a.sxf"));
    const QString missing = d.dir.filePath(QStringLiteral("none/r.p06"));
    d.prompter.names = {kTopo, missing};
    QKonvSXF_F20M k({src}, d.tables, nullptr, &d.prompter);
    EXPECT_EQ(k.ConvertFiles(), 1);
    EXPECT_EQ(d.Boxes(),
              QStringList{QStringLiteral("Прерван процесс конвертирования файла SXF - %1!\n"
                                         "Прерван процесс конвертирования: Ошибка открытия исходного "
                                         "файла справки!\n%2: %3")
                              .arg(src, d.dir.filePath(QStringLiteral("none/r.s06")),
                                   QString::fromLocal8Bit(std::strerror(ENOENT)))});
    EXPECT_EQ(QDir(d.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.sxf")});
}

// The source is read through two windows of the file: reads of every size, across the
// windows' edges, far apart and back again, larger than a window, and up to and past the
// file's end give the file's bytes, with the identifiers of the records marked converted
// read as -1.
TEST(SxfSource, ReadsGiveTheFilesBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.sxf"));
    const qint64 window = QKonvSXF_F20M::kSourceWindow;
    QByteArray bytes(int(5 * window / 2 + 77), Qt::Uninitialized);
    uint32_t x = 12345;
    for (char& c : bytes) c = char((x = x * 1103515245u + 12345u) >> 24);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    ASSERT_EQ(k.OpenSource(path), 0);
    ASSERT_EQ(k.sizeSxf, bytes.size());
    const qint64 size = bytes.size();
    std::vector<qint64> marks = {0, window - 2, window + 100, size - 4};
    QByteArray expected = bytes;
    const auto check = [&](qint64 pos, qint64 n) {
        SCOPED_TRACE(QStringLiteral("%1 bytes at %2").arg(n).arg(pos).toStdString());
        std::vector<char> got(size_t(std::max<qint64>(n, 1)), 'x');
        const bool inFile = pos >= 0 && n >= 0 && pos + n <= size;
        ASSERT_EQ(k.ReadSource(pos, got.data(), n), inFile);
        if (inFile && n > 0) EXPECT_EQ(QByteArray(got.data(), int(n)), expected.mid(int(pos), int(n)));
    };
    const std::vector<std::pair<qint64, qint64>> reads = {
        {0, 32},          {40, 1000},       {window - 10, 20}, {window - 10, 2 * window},
        {size - 32, 32},  {100, 32},        {size - 1, 1},     {size, 0},
        {size, 1},        {size - 3, 4},    {-1, 4},           {7, 2 * window + 5},
        {window * 2, 50}, {window / 2, 40}, {0, size},         {window + 1, window}};
    for (const auto& [pos, n] : reads) check(pos, n);
    for (const qint64 m : marks) {
        ASSERT_TRUE(k.MarkRecordDead(m));
        for (int b = 0; b < 4; ++b) expected[int(m + b)] = char(0xFF);
    }
    for (const auto& [pos, n] : reads) check(pos, n);
    // A pass front to back with look-ups far away between its steps.
    for (qint64 pos = 0, step = 0; pos + 64 <= size; pos += 61, ++step) {
        check(pos, 64);
        if (step % 7 == 0) check((pos * 7919 + 13) % (size - 40), 40);
    }
}

namespace {

// Cuts the source to its first kilobyte when the conversion pass has begun.
class CutSourceFeedback : public TConvertFeedback {
public:
    explicit CutSourceFeedback(QString path) : path(std::move(path)) {}
    void SetRange(int, int) override {}
    void SetFormat(const QString& format) override {
        converting = format.contains(QStringLiteral("Конвертация"));
    }
    void SetValue(int value) override {
        if (converting && value == 3 && !cut) cut = QFile::resize(path, 1024);
    }
    void Show() override {}
    void Hide() override {}
    void SetWaitCursor() override {}
    void RestoreCursor() override {}
    QString path;
    bool converting = false, cut = false;
};

}  // namespace

// A source cut short by another program while it converts: the conversion stops with the
// read error in its box, the old set stays as it was and nothing of the new one is left.
TEST(SxfDriver, SourceCutWhileConvertingStopsWithTheReadError) {
    Driver d;
    sxfw::File sheet = Driver::Sheet();
    // Far more than the two windows the source is read through hold.
    for (int i = 2; i <= 3000; ++i) {
        sxfw::Record r = sheet.records[0];
        r.ownNumber = i;
        for (int p = 0; p < 20; ++p) r.points.push_back({4850000.0 + 10 * p, 7510000.0 + i});
        sheet.records.push_back(r);
    }
    const QString src = d.Source(QStringLiteral("a.sxf"), sheet);
    ASSERT_GT(QFileInfo(src).size(), 4 * QKonvSXF_F20M::kSourceWindow);
    const QString out = d.out + QStringLiteral("/r.p06");
    for (const char* ext : {".p06", ".s06", ".m06", ".h06", ".txt"})
        WriteText(d.out + QStringLiteral("/r") + QLatin1String(ext), QStringLiteral("old"));
    d.prompter.names = {kTopo, out};
    d.prompter.answers = {true};  // "Да": the old set is replaced
    CutSourceFeedback feedback(src);
    QKonvSXF_F20M k({src}, d.tables, &feedback, &d.prompter);
    EXPECT_EQ(k.ConvertFiles(), 1);
    EXPECT_TRUE(feedback.cut);
    const QStringList boxes = d.Boxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(
        boxes[0].startsWith(QStringLiteral("Прерван процесс конвертирования файла SXF - %1!").arg(src)));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Ошибка чтения исходного файла"))) << boxes[0].toStdString();
    for (const QString& name : QDir(d.out).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(d.out + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (name != QLatin1String("r.txt")) EXPECT_EQ(f.readAll(), QByteArray("old")) << name.toStdString();
    }
    EXPECT_EQ(QDir(d.out).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

}  // namespace test_sxfdriver_cases
