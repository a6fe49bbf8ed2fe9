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
#include <QTemporaryDir>
#include <QVariantMap>

#include "desk.h"
#include "menuclicks.h"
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

}  // namespace test_handeditedsettings_cases
