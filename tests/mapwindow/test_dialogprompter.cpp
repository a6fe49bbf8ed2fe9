// The program's save chooser is Qt's own file dialog: a name typed without a suffix takes
// the chosen filter's, as the platform dialogs on Windows add it, and the dialog adds it
// before it checks whether the file exists, so a file by the completed name is asked
// about ("u2" beside u2.ppc) and "No" keeps it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/ui/tdialogprompter.h"
#include "support/typedfilenames.h"

namespace test_dialogprompter_cases {

using namespace typednames;

// The suffix the dialog adds to a name typed without one, by the filter chosen.
TEST(DialogPrompter, FilterSuffixIsTheFiltersFirstLiteralSuffix) {
    const struct {
        const char* filter;
        const char* expected;
    } rows[] = {
        {"Граф дорожной сети (*.grf)", "grf"},
        {"Images (*.tif *.bmp)", "tif"},
        {"Пользовательские карты ОТО(*.ppc);;Карты пользовательских данных (*.pvc)", "ppc"},
        {"Файл справки цм (*.s**);;Все файлы(*.*)", ""},
        {"All files (*)", ""},
        {"", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.filter);
        EXPECT_EQ(TDialogPrompter::FilterSuffix(QString::fromUtf8(r.filter)), QString::fromUtf8(r.expected));
    }
}

// The real dialog, the name typed into its field and Return pressed; the dialog's own
// question answered with the mouse.
TEST(DialogPrompter, ATypedNameIsCompletedBeforeTheDialogAsksAboutReplacing) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const char* name : {"u2.ppc", "scan.bmp", "out"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    const QString userMaps = QStringLiteral("Пользовательские карты ОТО(*.ppc);;Карты пользовательских данных (*.pvc)");
    const QString images = QStringLiteral("TIF файлы (*.tif);;BMP файлы (*.bmp)");
    const struct Case {
        const char* name;
        QString filter;
        std::deque<Step> steps;
        const char* expected;  // the name returned, in the folder; empty: cancelled
        const char* asked;     // the file the dialog's question names, if it asks
    } cases[] = {
        {"typed without its suffix beside the file, No, then cancelled", userMaps,
         {TypeName("u2"), PressButton(QStringLiteral("Нет")), CancelDialog()}, "", "u2.ppc"},
        {"typed without its suffix beside the file, Yes", userMaps,
         {TypeName("u2"), PressButton(QStringLiteral("Да"))}, "u2.ppc", "u2.ppc"},
        {"typed without its suffix, No, then another name", userMaps,
         {TypeName("u2"), PressButton(QStringLiteral("Нет")), TypeName("u3")}, "u3.ppc", "u2.ppc"},
        {"typed whole", userMaps, {TypeName("u2.ppc"), PressButton(QStringLiteral("Да"))}, "u2.ppc", "u2.ppc"},
        {"a new name", userMaps, {TypeName("fresh")}, "fresh.ppc", nullptr},
        {"the second filter chosen", userMaps, {TypeName("fresh", 1)}, "fresh.pvc", nullptr},
        {"the second filter's file", images, {TypeName("scan", 1), PressButton(QStringLiteral("Нет")), CancelDialog()},
         "", "scan.bmp"},
        {"a filter with no literal suffix", QStringLiteral("Файл справки цм (*.s**)"),
         {TypeName("out"), PressButton(QStringLiteral("Да"))}, "out", "out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedFileNames answers(c.steps);
        TDialogPrompter prompter(nullptr);
        const QString name = prompter.SaveFileName(QStringLiteral("Сохранить файл"), folder, c.filter);
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(answers.unexpected, QStringList());
        EXPECT_EQ(name, *c.expected ? folder + QLatin1Char('/') + QLatin1String(c.expected) : QString());
        ASSERT_EQ(answers.boxes.size(), c.asked ? 1 : 0) << answers.boxes.join(QLatin1Char('|')).toStdString();
        if (c.asked) EXPECT_TRUE(answers.boxes.front().startsWith(QLatin1String(c.asked))) << answers.boxes.front().toStdString();
    }
    for (const char* name : {"u2.ppc", "scan.bmp", "out"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("kept")) << name;
    }
}

}  // namespace test_dialogprompter_cases
