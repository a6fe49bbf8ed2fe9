// Words a Russian user meets: Qt's own file dialog speaks Russian with the program's
// texts installed, boxes without a title of their own are "ТЕРВАН", and the operational
// map is named in "Список карт" by its title.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include "app/russiantexts.h"
#include "desk.h"
#include "inspect/windowlayer.h"
#include "mapwindow/qadminmaps.h"
#include "model/totomap.h"

namespace test_russiantexts_cases {

using desk::Desk;

namespace {

// The program's texts for the life of a test; Qt's English comes back after it.
struct RussianTexts {
    RussianTexts() : name(QCoreApplication::applicationName()), installed(InstallRussianTexts(qApp)) {}
    ~RussianTexts() {
        for (QTranslator* t : installed) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QCoreApplication::setApplicationName(name);
    }
    QString name;
    QList<QTranslator*> installed;
};

}  // namespace

TEST(RussianTexts, FileDialogAndUntitledBoxes) {
    TestApp();
    RussianTexts russian;
    EXPECT_EQ(QCoreApplication::applicationName(), QString::fromUtf8("ТЕРВАН"));

    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Demo"));
    QFileDialog dialog(nullptr, QString::fromUtf8("Открыть карту"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    const QModelIndex demo = model->index(dir.filePath(QStringLiteral("Demo")));
    ASSERT_TRUE(demo.isValid());
    EXPECT_EQ(model->type(demo), QString::fromUtf8("Папка"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QAbstractButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QString::fromUtf8("Отмена"));
    dialog.reject();
}

// "Список карт" of a window with the operational map: its row reads "Оперативная карта",
// and no row shows "VirtMap".
TEST(RussianTexts, OperationalMapInTheMapList) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->CreateVirtMap(child->adminMaps->GetMainMap(), true), nullptr)
        << d.Boxes().join('|').toStdString();
    d.Act("windowLayersAct")->trigger();
    auto* table = d.w->mapList->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1)) rows << table->item(r, 1)->text();
    EXPECT_TRUE(rows.contains(QString::fromUtf8("Оперативная карта"))) << rows.join('|').toStdString();
    for (const QString& row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("VirtMap"))) << row.toStdString();
}

// The program's own English texts come out in Russian.
TEST(RussianTexts, ProgramTextsWrittenInEnglish) {
    TestApp();
    RussianTexts russian;
    const std::pair<const char*, const char*> rows[] = {
        {"Save File", "Сохранить файл"},
        {"Legend Files (*.lgd)", "Файлы легенды карты (*.lgd)"},
        {"Unable to launch Qt Assistant (%1)", "Не удалось запустить справочную систему (%1)"},
    };
    for (const auto& [source, russianText] : rows)
        EXPECT_EQ(QObject::tr(source), QString::fromUtf8(russianText)) << source;
    EXPECT_EQ(QCoreApplication::translate("TextChild", "Cannot read file %1:\n%2."),
              QString::fromUtf8("Не удается прочитать файл %1:\n%2."));
    // A Latin text of another context stays as it is.
    EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "Folder"), QStringLiteral("Folder"));
}

}  // namespace test_russiantexts_cases
