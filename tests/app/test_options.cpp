// The options file and its editor: groups, the value editor, writing back, and the
// store reading the new values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValidator>

#include "app/optionsfile.h"
#include "app/qeditoptions.h"
#include "model/tresfstore.h"
#include "support/testapp.h"

namespace test_options_cases {

namespace {

const QByteArray kOptions =
    "[OPTIONS]\r\n"
    "SaveTimer=15.0\r\n"
    "FontHeight=48\r\n"
    "FontHeightMax=96\r\n"
    "CenzFind=abc\r\n"
    "Radius1=10\r\n"
    "\r\n"
    "Orphan=7\r\n"
    "Broken=3\r\n"
    "[TEXT]\r\n"
    "SaveTimer=2-Интервал автосохранения, мин\r\n"
    "FontHeight=1-Высота шрифта\r\n"
    "FontHeightMax=1-Наибольшая высота\r\n"
    "CenzFind=1-Допуск поиска\r\n"
    "Radius1=2-Радиус\r\n"
    "Broken=2-Два-дефиса\r\n";

QString WriteOptions(const QTemporaryDir& dir, const QByteArray& text = kOptions) {
    const QString path = dir.filePath("tervan_options.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Column(const QEditOptions& dlg, int column) {
    QStringList out;
    for (int r = 0; r < dlg.tabWid_Options->rowCount(); ++r) out << dlg.tabWid_Options->item(r, column)->text();
    return out;
}

// The section holds the lines up to the next header line: a "[" inside a value or a
// comment is text of its line; blank lines and comments hold no key.
TEST(OptionsFile, KeyScan) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray text;
        QStringList keys;
    } cases[] = {
        {"lines before, a line without =", "x=1\n[OPTIONS]\nA=1\n\nB\nC=2 [x]\nD=3\n", {"A", "B", "C", "D"}},
        {"ends at the next header", "[OPTIONS]\nA=1\n[TEXT]\nB=1-x\n", {"A"}},
        {"an indented header ends it", "[OPTIONS]\nA=1\n  [TEXT]\nB=1-x\n", {"A"}},
        {"comments", "[OPTIONS]\n; units [m]\nA=1\n# B=2\n  ;C=3\nD=4\n", {"A", "D"}},
        {"a [ in a value", "[OPTIONS]\nName=a[1]\nA=1\r\n", {"Name", "A"}},
        {"the header named in a comment first", "; see [OPTIONS] below\nZ=0\n[OPTIONS]\nA=1\n", {"A"}},
        {"no header", "[TEXT]\nA=1-x\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OptionsFile(WriteOptions(dir, c.text)).ScanKeys(), c.keys) << c.name;
    EXPECT_TRUE(OptionsFile(dir.filePath("missing.ini")).ScanKeys().isEmpty());
    // A value holding "[" is read whole, and the keys after it too.
    const QString path = WriteOptions(dir, "[OPTIONS]\n; units [m]\nName=a[1]\nA=2\n[TEXT]\nA=1-x\n");
    EXPECT_EQ(OptionsFile(path).Value("Name", "-"), "a[1]");
    EXPECT_EQ(OptionsFile(path).Value("A", "-"), "2");
    EXPECT_EQ(OptionsFile(path).Text("A", "-"), "1-x");
}

// OK with nothing changed writes nothing: every value stays as the file holds it, shown
// without the zeros that end its fraction. A value typed is written as typed.
TEST(OptionsEditor, OkWritesOnlyWhatWasChanged) {
    TestApp();
    const struct {
        QByteArray value;
        QString shown;
    } rows[] = {
        {"0.1", "0.1"},   {"100000", "100000"}, {"123456789", "123456789"}, {"15.0", "15"},
        {"-0.50", "-0.5"}, {"7.", "7"},         {"1e5", "1e5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        QTemporaryDir dir;
        const QByteArray text = "[OPTIONS]\r\nSaveTimer=" + row.value + "\r\nRadius1=10\r\n[TEXT]\r\nSaveTimer=2-x\r\n";
        const QString path = WriteOptions(dir, text);
        {
            QEditOptions dlg(nullptr, path, 2);
            ASSERT_EQ(Column(dlg, 1), QStringList({row.shown, "10"}));
            dlg.on_pushButton_OK_clicked();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(FileBytes(path), text);
        }
        QEditOptions dlg(nullptr, path, 2);
        dlg.tabWid_Options->item(1, 1)->setText("0.1");
        dlg.on_pushButton_OK_clicked();
        QByteArray expected = text;
        expected.replace("Radius1=10", "Radius1=0.1");
        EXPECT_EQ(FileBytes(path), expected);
    }
}

TEST(OptionsEditor, GroupsAndComments) {
    TestApp();
    QTemporaryDir dir;
    const QString path = WriteOptions(dir);
    struct Case {
        int group;
        QStringList keys;
    } cases[] = {
        {2, {"SaveTimer", "Radius1", "Orphan"}},
        {1, {"FontHeight", "FontHeightMax", "CenzFind", "Orphan"}},
        {0, {"SaveTimer", "FontHeight", "FontHeightMax", "CenzFind", "Radius1", "Orphan"}},
    };
    for (const auto& c : cases) {
        QEditOptions dlg(nullptr, path, c.group);
        EXPECT_EQ(Column(dlg, 0), c.keys) << c.group;
    }
    QEditOptions dlg(nullptr, path, 2);
    // A comma inside the description keeps the key and its whole comment.
    EXPECT_EQ(Column(dlg, 2), QStringList({QString::fromUtf8("Интервал автосохранения, мин"),
                                           QString::fromUtf8("Радиус"), QString()}));
    EXPECT_EQ(Column(dlg, 1), QStringList({"15", "10", "7"}));
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Опции ТЕРВАН"));
    EXPECT_EQ(dlg.size(), QSize(598, 500));
    QEditOptions g1(nullptr, path, 1);
    EXPECT_EQ(Column(g1, 1)[2], "abc");  // not a number: shown as the file holds it
}

TEST(OptionsEditor, OnlyTheValueColumnIsEditable) {
    TestApp();
    QTemporaryDir dir;
    QEditOptions dlg(nullptr, WriteOptions(dir), 2);
    EXPECT_FALSE(dlg.tabWid_Options->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dlg.tabWid_Options->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(dlg.tabWid_Options->item(0, 2)->flags() & Qt::ItemIsEditable);
}

TEST(OptionsEditor, ValueEditorLimits) {
    TestApp();
    QEditDelegate delegate;
    QWidget parent;
    for (const char* locale : {"C", "ru_RU"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        std::unique_ptr<QWidget> w(delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex()));
        auto* edit = qobject_cast<QLineEdit*>(w.get());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), 10);
        // Only acceptable input is committed as it stands; a comma never is.
        struct Case {
            QString text;
            bool acceptable;
        } cases[] = {
            {"15", true},      {"999", true},  {"0.125", true}, {"0.1255", false},
            {"1000", false},   {"2,5", false}, {"-1", false},   {"abc", false},
        };
        for (auto c : cases) {
            int pos = 0;
            EXPECT_EQ(edit->validator()->validate(c.text, pos) == QValidator::Acceptable, c.acceptable)
                << locale << " " << c.text.toStdString();
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST(OptionsEditor, OkWritesInPlaceAndTheStoreReadsTheNewValues) {
    TestApp();
    QTemporaryDir dir;
    const QString path = WriteOptions(dir);
    QEditOptions dlg(nullptr, path, 2);
    dlg.tabWid_Options->item(1, 1)->setText("12.5");
    dlg.on_pushButton_OK_clicked();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected = kOptions;
    expected.replace("Radius1=10\r\n", "Radius1=12.5\r\n");
    EXPECT_EQ(f.readAll(), expected);  // other keys (15.0 too), TEXT, line ends untouched
    TResFStore store("", path.toStdString());
    EXPECT_FLOAT_EQ(store.ReadOption("Radius1", 0.0f), 12.5f);
    EXPECT_FLOAT_EQ(store.ReadOption("SaveTimer", 0.0f), 15.0f);
    EXPECT_FLOAT_EQ(store.ReadOption("FontHeight", 0.0f), 48.0f);
}

// Files edited by hand or by other tools (configparser and crudini write "key = value",
// a hand edit aligns the "="): the editor shows every value the file holds, OK keeps it,
// and writes the line in the form the option reader takes, so the program then uses it.
// A value that is no number is shown as it stands and kept unless the user types a new
// one. Before, such keys showed 0 and OK wrote 0 over each of them.
TEST(OptionsEditor, ValuesAmongBlanksAreShownAndKept) {
    TestApp();
    const struct {
        const char* name;
        QByteArray line;  // of SaveTimer, whose value is 20
    } rows[] = {
        {"blanks around =", "SaveTimer = 20"},
        {"aligned", "SaveTimer      =   20"},
        {"a blank before =", "SaveTimer =20"},
        {"a blank after =", "SaveTimer= 20"},
        {"indented, tabs", "\tSaveTimer\t=\t20"},
        {"as written", "SaveTimer=20"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QByteArray text = "[OPTIONS]\r\n" + row.line +
                                "\r\n"
                                "FontHeight = 30\r\n"
                                "CenzFind = abc\r\n"
                                "Radius1 =\r\n"
                                "[TEXT]\r\n"
                                "SaveTimer = 2-Интервал автосохранения\r\n"
                                "FontHeight = 1-Высота шрифта\r\n"
                                "CenzFind = 2-Допуск поиска\r\n"
                                "Radius1 = 2-Радиус\r\n";
        const QString path = WriteOptions(dir, text);
        EXPECT_EQ(OptionsFile(path).ScanKeys(), QStringList({"SaveTimer", "FontHeight", "CenzFind", "Radius1"}));
        QEditOptions dlg(nullptr, path, 2);
        EXPECT_EQ(Column(dlg, 0), QStringList({"SaveTimer", "CenzFind", "Radius1"}));
        EXPECT_EQ(Column(dlg, 1), QStringList({"20", "abc", ""}));
        EXPECT_EQ(Column(dlg, 2),
                  QStringList({QString::fromUtf8("Интервал автосохранения"), QString::fromUtf8("Допуск поиска"),
                               QString::fromUtf8("Радиус")}));
        dlg.on_pushButton_OK_clicked();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        QByteArray expected = text;
        expected.replace(row.line + "\r\n", "SaveTimer=20\r\n");
        EXPECT_EQ(FileBytes(path), expected) << "the unread values and the other group's kept";
        EXPECT_FLOAT_EQ(TResFStore("", path.toStdString()).ReadOption("SaveTimer", -1.0f), 20.0f);
    }
}

TEST(OptionsEditor, DecimalCommaIsStoredWithAPoint) {
    QTemporaryDir dir;
    const QString path = WriteOptions(dir);
    OptionsFile file(path);
    ASSERT_TRUE(file.WriteValues({{"Radius1", "2,5"}}));
    EXPECT_EQ(file.Value("Radius1", ""), "2.5");
    EXPECT_FLOAT_EQ(TResFStore("", path.toStdString()).ReadOption("Radius1", 0.0f), 2.5f);
}

TEST(OptionsEditor, CancelAndFailedWriteLeaveTheFile) {
    TestApp();
    QTemporaryDir dir;
    const QString path = WriteOptions(dir);
    QEditOptions dlg(nullptr, path, 2);
    dlg.tabWid_Options->item(0, 1)->setText("1");
    dlg.on_pushButton_Cancel_clicked();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kOptions);
    // A file that vanished cannot be rewritten: nothing is created, false is answered.
    OptionsFile gone(dir.filePath("gone.ini"));
    EXPECT_FALSE(gone.WriteValues({{"A", "1"}}));
    EXPECT_FALSE(QFile::exists(dir.filePath("gone.ini")));
}

}  // namespace

}  // namespace test_options_cases
