// The per-user settings file edited by hand (SetParam.ini as an editor saves it, with a
// byte order mark in front, notes, stray lines) and read by QSettings: the program started
// over it and a sheet opened through "Открыть карту...", its name typed into the file
// dialog, remembers the sheet there, keeps every other value, and tells nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include "app/qeditoptions.h"
#include "desk.h"
#include "editengine/tmapeditor.h"
#include "modalcloser.h"
#include "menuclicks.h"
#include "tablecells.h"
#include "support/typedfilenames.h"
#include "support/settingsbytes.h"

namespace test_handeditedsettings_cases {

namespace {

using desk::Desk;
using desk::ReadBytes;
using desk::WriteBytes;
using namespace typednames;

// The settings file the program wrote at its first start, with more remembered (a user
// map, the folder of an import, the restyle flag cleared) as QSettings' own save writes it.
QByteArray Remembered(const QString& settings) {
    QTemporaryDir dir;
    const QString path = dir.filePath("remembered.ini");
    if (!QFile::copy(settings, path)) return {};
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("NameUser", "/maps/u1.ppc");
        s.setValue("NameDirShape", "/maps/shape");
        s.setValue("pr_visualisation", false);
    }
    return ReadBytes(path);
}

TEST(HandEditedSettings, OpeningASheetRemembersItsFileAndKeepsTheRest) {
    const struct {
        const char* name;
        QByteArray before, after;  // put before and after the file's lines
    } cases[] = {
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF", ""},
        {"a # note", "# edited by hand\n", ""},
        {"a ; note", "; edited by hand\n", ""},
        {"a line without =", "", "just a line\n"},
        {"a key with an escaped backslash", "", "k\\\\x=1\n"},
        {"bytes after the ini", "", "\x01\x02\xFF\xFE"},
        {"an odd section []", "[]\nNote=odd\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        ASSERT_NE(d.w, nullptr);
        const QString settings = QDir::cleanPath(d.w->settingsPath);
        const QByteArray remembered = Remembered(settings);
        ASSERT_TRUE(remembered.contains("NAMEOPTION"));
        const QByteArray edited = c.before + remembered + c.after;
        // The program started again over the file edited by hand.
        WriteBytes(settings, edited);
        d.Restart();
        ASSERT_NE(d.w, nullptr);
        const QVariantMap before = ReadableSettingsValues(edited);
        ASSERT_EQ(before.value("NameUser").toString(), "/maps/u1.ppc");

        TypedFileNames answers({TypeName(d.sheet)});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("openMapAct")));
        ASSERT_TRUE(apptest::SpinUntil([&] { return d.w->activeMapChild() != nullptr && !d.w->loadThread; }));
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(answers.unexpected.join('|').toStdString(), "");
        // Nothing told: no box of a settings file not written.
        EXPECT_EQ(d.Boxes().join('|').toStdString(), "");

        const QVariantMap after = ReadableSettingsValues(ReadBytes(settings));
        EXPECT_EQ(QFileInfo(after.value("NameMap").toString()).canonicalFilePath().toStdString(),
                  QFileInfo(d.sheet).canonicalFilePath().toStdString())
            << "the sheet remembered";
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            if (it.key() != "NameMap")
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " kept";
    }
}

}  // namespace

// The options file as configparser or crudini leave it after an update ("key = value"),
// aligned by hand in places: "Отображение объектов..." and "Редактирование объектов..."
// from the menu show the values it holds and OK, clicked, keeps them, writing the lines of
// the keys shown as "key=value"; the map window's edit engine then takes the font height
// the file holds. A value that is no number stays as the file holds it. Before, every such
// key showed 0 and OK wrote 0 over it.
TEST(HandEditedSettings, TheOptionsEditorKeepsTheValuesOfAFileWithBlanksAroundEquals) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    const QString options = d.w->optionsPath;
    const QByteArray text =
        "[OPTIONS]\n"
        "SaveTimer     = 20\n"
        "FontHeight    = 30\n"
        "FontHeightMax = 90\n"
        "CenzFind      = abc\n"
        "Radius1 = 12\n"
        "\n"
        "[TEXT]\n"
        "SaveTimer = 2-Интервал автосохранения, мин\n"
        "FontHeight = 1-Высота шрифта\n"
        "FontHeightMax = 1-Наибольшая высота\n"
        "CenzFind = 1-Допуск поиска\n"
        "Radius1 = 2-Радиус\n";
    WriteBytes(options, text);
    const struct {
        const char* action;
        QStringList shown;  // the value column as the editor opens
        std::vector<std::pair<QByteArray, QByteArray>> written;  // lines OK writes
    } steps[] = {
        {"editParamAct", {"20", "12"}, {{"SaveTimer     = 20", "SaveTimer=20"}, {"Radius1 = 12", "Radius1=12"}}},
        {"computeParamAct",
         {"30", "90", "abc"},
         {{"FontHeight    = 30", "FontHeight=30"}, {"FontHeightMax = 90", "FontHeightMax=90"}}},
    };
    QByteArray expected = text;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        QStringList shown;
        apptest::ModalCloser closer([&](QWidget* modal) {
            auto* editor = qobject_cast<QEditOptions*>(modal);
            if (!editor) return false;
            for (int row = 0; row < editor->tabWid_Options->rowCount(); ++row)
                shown << editor->tabWid_Options->item(row, 1)->text();
            QTest::mouseClick(editor->pushButton_OK, Qt::LeftButton);
            return true;
        });
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act(step.action)));
        EXPECT_EQ(closer.seen, QStringList({"QEditOptions"}));
        EXPECT_EQ(shown, step.shown);
        for (const auto& [from, to] : step.written) expected.replace(from, to);
        EXPECT_EQ(ReadBytes(options).toStdString(), expected.toStdString());
    }
    ASSERT_NE(child->editEngine, nullptr);
    EXPECT_DOUBLE_EQ(child->editEngine->FontHeight, 30);
    EXPECT_EQ(d.Boxes().join('|').toStdString(), "");
}

// A hand-kept options file: a comment holding "[" ("; units [m]"), a value holding one
// ("Name=a[1]"), a "#" note, values a single-precision number cannot hold. Both editors
// from the menu show every key of the section and no comment; a value typed into the
// table with the keys goes into the file as typed, and OK leaves every other line byte
// for byte, the file untouched when nothing was changed. Before, the section ended at
// the first "[", the comment showed as a key with 0, and OK wrote each value back through
// a float: 0.1 as 0.10000000149011612, 123456789 as 123456792.
TEST(HandEditedSettings, TheOptionsEditorShowsTheWholeSectionAndWritesOnlyWhatWasTyped) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    const QString options = d.w->optionsPath;
    const QByteArray text =
        "[OPTIONS]\n"
        "; units [m]\n"
        "SaveTimer=0.1\n"
        "FontHeight=100000\n"
        "Name=a[1]\n"
        "# note\n"
        "FontHeightMax=123456789\n"
        "Radius1=10\n"
        "\n"
        "[TEXT]\n"
        "SaveTimer=2-Интервал автосохранения, мин\n"
        "FontHeight=1-Высота шрифта\n"
        "Name=2-Имя\n"
        "FontHeightMax=1-Наибольшая высота\n"
        "Radius1=2-Радиус\n";
    WriteBytes(options, text);
    const struct {
        const char* action;
        QStringList keys, shown;  // the table as the editor opens
        int typedRow;             // the row a value is typed into (-1: none)
        QByteArray from, to;      // the one line that changes
    } steps[] = {
        {"editParamAct", {"SaveTimer", "Name", "Radius1"}, {"0.1", "a[1]", "10"}, 2, "Radius1=10\n",
         "Radius1=0.125\n"},
        {"computeParamAct", {"FontHeight", "FontHeightMax"}, {"100000", "123456789"}, -1, "", ""},
    };
    QByteArray expected = text;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        QStringList keys, shown;
        bool typed = false;
        apptest::ModalCloser closer([&](QWidget* modal) {
            auto* editor = qobject_cast<QEditOptions*>(modal);
            if (!editor) return false;
            QTableWidget* table = editor->tabWid_Options;
            for (int row = 0; row < table->rowCount(); ++row) {
                keys << table->item(row, 0)->text();
                shown << table->item(row, 1)->text();
            }
            if (step.typedRow >= 0) typed = apptest::TypeIntoCell(table, step.typedRow, 1, "0.125");
            QTest::mouseClick(editor->pushButton_OK, Qt::LeftButton);
            return true;
        });
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act(step.action)));
        EXPECT_EQ(closer.seen, QStringList({"QEditOptions"}));
        EXPECT_EQ(keys, step.keys);
        EXPECT_EQ(shown, step.shown);
        EXPECT_EQ(typed, step.typedRow >= 0) << "the value editor opened on the cell";
        if (step.typedRow >= 0) expected.replace(step.from, step.to);
        EXPECT_EQ(ReadBytes(options).toStdString(), expected.toStdString());
    }
    EXPECT_EQ(d.Boxes().join('|').toStdString(), "");
}

}  // namespace test_handeditedsettings_cases
