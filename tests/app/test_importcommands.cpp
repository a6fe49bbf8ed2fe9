// "Импорт из SXF..." and "Импорт из Shape..." chosen in the main window's menu with the
// mouse, as an operator does: the code tables the technological file names relative to
// the program are found wherever the program was started from, and an SXF sheet that
// ends before the records its descriptor counts ends with a warning, not a success.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "appworld.h"
#include "filedialoganswers.h"
#include "import/shape/widgets/shp_input_data.h"
#include "shapedemo.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"
#include "support/testapp.h"
#include "support/testpaths.h"

namespace test_importcommands_cases {

using Icon = TUserPrompter::Icon;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The process's current folder for the life of the object.
struct CurrentFolder {
    QString before = QDir::currentPath();
    explicit CurrentFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(before); }
};

// Chooses `command` in the menu `title` of the main window's menu bar with the mouse: a
// click on the menu's title, then on the command in the menu that opens. The command
// runs inside the second click.
void ChooseFromMenu(Brevane& w, const QString& title, const QString& command) {
    QMenuBar* bar = w.ui.menuBar;
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() != nullptr && a->text().remove(QLatin1Char('&')) == title) top = a;
    ASSERT_NE(top, nullptr) << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000)) << title.toStdString();
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == command) item = a;
    ASSERT_NE(item, nullptr) << command.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Answers the modal boxes and the Shapefile input dialog that come up while it lives:
// a message box is read (its kind and text) and closed with its first button, the input
// dialog accepted with its OK button, each with a mouse click.
struct ModalAnswers {
    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };
    std::vector<Box> boxes;
    int inputDialogs = 0;
    QTimer timer;
    ModalAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->buttons().isEmpty()) return;
                boxes.push_back({box->icon(), box->text()});
                QAbstractButton* ok = box->buttons().first();
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            } else if (auto* input = qobject_cast<shp_input_data*>(modal)) {
                ++inputDialogs;
                QTest::mouseClick(input->pushButton, Qt::LeftButton, {}, input->pushButton->rect().center());
            }
        });
        timer.start(5);
    }
    QStringList Texts(QMessageBox::Icon icon) const {
        QStringList out;
        for (const Box& b : boxes)
            if (b.icon == icon) out << b.text;
        return out;
    }
};

// An installation moved by hand: the technological file names the classifier's files
// and both converters' table folders relative to the program's folder ("bin").
struct MovedInstallation {
    apptest::AppWorld world;
    QString base;
    TScriptedPrompter* said = nullptr;  // owned by the main window
    std::unique_ptr<Brevane> w;

    MovedInstallation() {
        TestApp();
        base = world.folders.baseDir;
        fixtures::ClassifierSetOptions options;
        options.iniName = "tervanw.ini";
        options.relativeNames = true;
        options.relativeTo = apptest::Std(world.folders.appDir);
        world.classifier = fixtures::WriteClassifierSet(apptest::Std(base), options);
        const QString ini = QString::fromStdString(world.classifier.iniPath);
        // The Shapefile tables and a road layer over Smolensk in WGS-84, the layer named
        // among the predefined ones, so that no settings file is asked for.
        const ShapeDemo shape = WriteShapeDemo(apptest::Std(base), world.classifier.iniPath);
        EXPECT_TRUE(shape.ok);
        WriteBytes(base + "/SHP/NAME_SLOI.TXT", QString::fromUtf8("roads=61100000/Дороги*\n").toUtf8());
        // The SXF code tables.
        QDir().mkpath(base + "/SXF");
        WriteBytes(base + "/SXF/imp_tk_100000.txt", "31120000*0=31120000*2\n");
        WriteBytes(base + "/SXF/imp_khar.txt", "@9=9\n*=*\n");
        QByteArray text = ReadBytes(ini);
        text.replace(QFile::encodeName(base + "/SXF"), "../SXF");
        text.replace(QFile::encodeName(base + "/SHP"), "../SHP");
        WriteBytes(ini, text);
        EXPECT_TRUE(text.contains("ImpExpSXF=../SXF\n") && text.contains("SHP_PRIZN_XA=../SHP\n"))
            << text.data();

        auto script = std::make_unique<TScriptedPrompter>();
        said = script.get();
        w = world.StartWindow(std::move(script));
    }
    ~MovedInstallation() {
        if (w) w->mdiArea->closeAllSubWindows();
    }
};

const QString kTopo = QString::fromUtf8("Цифровая карта местности");

}  // namespace

// Started from the root folder, both imports find the tables the technological file
// names beside the program, as the classifier's files are found, and end in success.
TEST(ImportCommands, TablesNamedBesideTheProgramAreFoundFromAnyFolder) {
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr) << "the classifier named relatively loads";
    const QString maps = m.base + "/maps";
    QDir().mkpath(maps);
    const QString sxf = maps + "/sheet.sxf";
    ASSERT_TRUE(sxfw::Save(sxf.toStdString(), sxfw::OneLineSheet()));
    CurrentFolder root(QStringLiteral("/"));

    // "Импорт из SXF...": the window's prompter answers the file, the map type and the
    // output name.
    m.said->nameLists.push_back({sxf});
    m.said->names = {kTopo, maps + "/sheet.p06"};
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из SXF..."));
    EXPECT_EQ(m.said->Texts(Icon::Warning), QStringList());
    EXPECT_EQ(m.said->Texts(Icon::Information),
              QStringList{QString::fromUtf8("Конвертация завершена успешно")});
    for (const char* suffix : {".p06", ".s06", ".m06", ".h06"})
        EXPECT_TRUE(QFile::exists(maps + "/sheet" + suffix)) << suffix;

    // "Импорт из Shape...": its own dialogs, answered with the mouse and the file
    // dialogs' answers.
    const QString layer = m.base + "/Demo/Shape/roads.shp";
    const QString out = maps + "/roads.s16";
    ModalAnswers answers;
    apptest::FileDialogAnswers files({layer, out});
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из Shape..."));
    EXPECT_EQ(answers.Texts(QMessageBox::Warning), QStringList());
    EXPECT_EQ(answers.inputDialogs, 1);
    EXPECT_EQ(answers.Texts(QMessageBox::Information),
              QStringList{QString::fromUtf8(
                  "\n Преобразование завершено Сформирована цифровая модель местности формата F20S  ")});
    EXPECT_EQ(QFileInfo(out).size(), 5 * 120) << "the header, the three roads and the frame";
    const QString protocol = QString::fromUtf8(ReadBytes(m.base + "/Demo/Shape/Report_Shape_file_F20S.txt"));
    EXPECT_TRUE(protocol.contains(out)) << protocol.toStdString();
}

// The real sheet cut after its 2000th record: "Импорт из SXF..." converts what the file
// holds and ends with a warning that names the records read against those counted.
TEST(ImportCommands, SxfSheetCutOnARecordBoundaryEndsWithAWarning) {
    const QString shared = QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF");
    const QByteArray whole = ReadBytes(shared);
    if (whole.isEmpty()) GTEST_SKIP() << "real SXF sheet not found";
    MovedInstallation m;
    ASSERT_NE(m.w, nullptr);
    // The records start behind the passport (400 bytes) and the descriptor (52); the
    // second word of a record's head is its length.
    qint64 end = 452;
    for (int n = 0; n < 2000; ++n) {
        ASSERT_LE(end + 8, whole.size());
        end += qFromLittleEndian<qint32>(whole.constData() + end + 4);
    }
    const QString maps = m.base + "/maps";
    QDir().mkpath(maps);
    const QString source = maps + "/K37007.SXF";
    WriteBytes(source, whole.left(end));
    m.said->nameLists.push_back({source});
    m.said->names = {kTopo, maps + "/K37007.p06"};
    ChooseFromMenu(*m.w, QString::fromUtf8("Файл"), QString::fromUtf8("Импорт из SXF..."));
    const QString shortfall = QString::fromUtf8(
        "Файл SXF прочитан не полностью: прочитано записей 2000 из 4067 по дескриптору данных");
    EXPECT_EQ(m.said->Texts(Icon::Warning),
              QStringList{QString::fromUtf8("Файл SXF - ") + source + "\n" + shortfall +
                          QString::fromUtf8("\nВыходная ЦКМ (F20S) - ") + maps + "/K37007.p06"});
    EXPECT_EQ(m.said->Texts(Icon::Information), QStringList()) << "no plain success";
    const QString protocol = QString::fromUtf8(ReadBytes(maps + "/K37007.txt"));
    EXPECT_TRUE(protocol.contains("\n" + shortfall + "\n")) << protocol.right(600).toStdString();
    EXPECT_TRUE(QFile::exists(maps + "/K37007.s06"));
}

}  // namespace test_importcommands_cases
