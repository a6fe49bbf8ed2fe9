// The tool and menu icons as the program carries them: every icon an action of the main
// window names is listed in tools/icons/icons.txt with its source (an SVG of tools/icons
// or the Oxygen theme), the compiled resource is the committed file, and no icon is a
// one-colour tile with a label on it (the placeholders once were: their tile colour
// covered half of every icon).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>
#include <map>
#include <set>
#include <string>

#include "app/brevaneclass.h"
#include "support/testpaths.h"

namespace test_icons_cases {

namespace {

struct IconLine {
    QString file, source, badge;
};

std::map<QString, IconLine> ReadManifest(const QString& path) {
    std::map<QString, IconLine> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2) continue;
        lines[parts[0]] = {parts[0], parts[1], parts.value(2)};
    }
    return lines;
}

// The share of the icon's pixels taken by its most frequent opaque colour.
double LargestColourShare(const QImage& image) {
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> count;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qAlpha(im.pixel(x, y)) > 200) ++count[im.pixel(x, y)];
    int most = 0;
    for (const auto& [c, n] : count) most = std::max(most, n);
    return double(most) / (im.width() * im.height());
}

}  // namespace

TEST(Icons, EveryActionIconIsListedWithItsSourceAndIsAPicture) {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_demo";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    const QString project = QString::fromStdString(testpaths::ProjectDir());
    const auto manifest = ReadManifest(project + QStringLiteral("/tools/icons/icons.txt"));
    ASSERT_GT(manifest.size(), 80u);

    // Every listed file is in the checkout, and every source can be rendered again.
    for (const auto& [file, line] : manifest) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(QFile::exists(project + QStringLiteral("/src/") + file));
        for (const QString& source : {line.source, line.badge}) {
            if (source.isEmpty()) continue;
            if (source.startsWith(QLatin1String("svg:")))
                EXPECT_TRUE(QFile::exists(project + QStringLiteral("/tools/icons/") + source.mid(4) +
                                          QStringLiteral(".svg")));
            else
                EXPECT_TRUE(source.startsWith(QLatin1String("oxygen:"))) << source.toStdString();
        }
    }
    // Every icon of the program's folder is listed.
    for (const QFileInfo& info :
         QDir(project + QStringLiteral("/src/app/Resources")).entryInfoList(QDir::Files))
        EXPECT_TRUE(manifest.count(QStringLiteral("app/Resources/") + info.fileName()))
            << info.fileName().toStdString();

    int count = 0;
    const ActionSpec* actions = BrevaneClass::Actions(&count);
    std::set<QString> named;
    for (int i = 0; i < count; ++i)
        if (actions[i].icon) named.insert(QString::fromUtf8(actions[i].icon));
    ASSERT_GT(named.size(), 60u);
    for (const QString& icon : named) {
        SCOPED_TRACE(icon.toStdString());
        EXPECT_TRUE(manifest.count(QStringLiteral("app/Resources/") + icon));
        // The compiled resource is the committed file, and a picture.
        QFile compiled(QStringLiteral(":/Brevane/Resources/") + icon);
        ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
        QFile committed(project + QStringLiteral("/src/app/Resources/") + icon);
        ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
        EXPECT_EQ(compiled.readAll(), committed.readAll());
        const QImage image(QStringLiteral(":/Brevane/Resources/") + icon);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_LT(LargestColourShare(image), 0.45);
    }
}

}  // namespace test_icons_cases
