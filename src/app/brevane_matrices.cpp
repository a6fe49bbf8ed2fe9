// Height matrices from the main window: opening them into the active map window,
// closing them, the per-user memory of the opened files in SetParam.ini, and starting
// the matrix-building utility.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QSettings>
#include <QStatusBar>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "model/replacedfile.h"
#include "model/scratchfolder.h"
#include "model/tresfstore.h"
#include "model/usersettings.h"
#include "terrain/matrixbuildreport.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

const char* const kNameMtr = "NameMtr";
const char* const kMtrGroup = "Mtr";
const char* const kMtrCount = "MaxNum";
const char* const kNothing = "NoMap";

bool IsNothing(const QString& value) {
    return value.contains(QLatin1String(kNothing));
}

// MaxNum as written by the program is a small count; a damaged value reads no more
// entries than a settings file can sensibly hold.
int EntryCount(const QSettings& s) {
    return std::clamp(s.value(QLatin1String(kMtrCount), 0).toInt(), 0, 100000);
}

}  // namespace

QString Brevane::MtrFileFilter() {
    return tr("Матрицы рельефа и местности") + QStringLiteral("(*.mvr *.mvm);;") + tr("Все файлы") +
           QStringLiteral("(*.*)");
}

QStringList Brevane::ChooseNewMtrFiles(const QString& settingsFile, const QString& key, QStringList* chosenFiles) {
    QString first, start;
    QStringList numbered;
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        first = settings.value(key, QLatin1String(kNothing)).toString();
        start = StartOfFileDialog(settings, key);
        settings.beginGroup(QLatin1String(kMtrGroup));
        const int n = EntryCount(settings);
        for (int i = 0; i < n; ++i) numbered << settings.value(QString::number(i)).toString();
    }
    const bool nothing = IsNothing(first);
    const QString folder = QFileInfo(start).isDir() ? start : QFileInfo(start).path();
    const QStringList chosen = Prompter()->OpenFileNames(tr("Выбрать файлы"), folder, MtrFileFilter());
    if (chosen.isEmpty()) return {};
    if (chosenFiles)
        for (const QString& file : chosen) *chosenFiles << QFileInfo(file).absoluteFilePath();

    QStringList result;
    int handled = 0;
    if (nothing) {
        result << QFileInfo(chosen.first()).absoluteFilePath();
        mtrRemembered = true;
        handled = 1;
    }
    for (int i = handled; i < chosen.size(); ++i) {
        const QString file = QFileInfo(chosen[i]).absoluteFilePath();
        if (!numbered.contains(file)) result << file;
    }
    const int n = int(numbered.size());
    ChangeUserSettings(settingsFile, [&](QSettings& settings) {
        if (nothing) settings.setValue(key, result.first());
        if (chosen.size() <= handled) return;
        settings.beginGroup(QLatin1String(kMtrGroup));
        for (int i = handled; i < result.size(); ++i)
            settings.setValue(QString::number(n + i - handled), result[i]);
        settings.setValue(QLatin1String(kMtrCount), int(result.size()) + n - handled);
        settings.endGroup();
    });
    ui.delMatrAct->setEnabled(mtrRemembered);
    return result;
}

QStringList Brevane::SelectMtrFiles(const QString& settingsFile, const QString& key, const QString& filter,
                                    bool ask) {
    // Every caller reads the memory back as it is; nothing is asked.
    Q_UNUSED(filter);
    Q_UNUSED(ask);
    QString first;
    int n = 0;
    QStringList numbered;
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        first = settings.value(key, QLatin1String(kNothing)).toString();
        settings.beginGroup(QLatin1String(kMtrGroup));
        n = EntryCount(settings);
        for (int i = 0; i < n; ++i) {
            const QString file = settings.value(QString::number(i)).toString();
            if (!file.isEmpty()) numbered << file;
        }
    }
    if (IsNothing(first)) {
        ui.delMatrAct->setEnabled(mtrRemembered);
        return {};
    }
    mtrRemembered = true;
    // The entries are written back without gaps: with a gap left, the next addMtr
    // would write its first new file under the count and so over a remembered one.
    ChangeUserSettings(settingsFile, [&](QSettings& settings) {
        settings.beginGroup(QLatin1String(kMtrGroup));
        for (int i = 0; i < n; ++i) settings.remove(QString::number(i));
        for (int i = 0; i < numbered.size(); ++i) settings.setValue(QString::number(i), numbered[i]);
        settings.setValue(QLatin1String(kMtrCount), int(numbered.size()));
        settings.endGroup();
    });
    ui.delMatrAct->setEnabled(mtrRemembered);
    return QStringList{first} + numbered;
}

void Brevane::ClearMtrSettings() {
    mtrRemembered = false;
    ui.delMatrAct->setEnabled(false);
    const QString remembered =
        QSettings(settingsPath, QSettings::IniFormat).value(kNameMtr, QLatin1String(kNothing)).toString();
    if (IsNothing(remembered)) return;
    ChangeUserSettings(settingsPath, [](QSettings& settings) {
        settings.remove(kNameMtr);
        settings.beginGroup(kMtrGroup);
        const int count = EntryCount(settings);
        settings.remove(kMtrCount);
        for (int i = 0; i < count; ++i) settings.remove(QString::number(i));
        settings.endGroup();
    });
}

void Brevane::addMtr() {
    MapChild* child = activeMapChild();
    if (!child) return;
    QStringList chosen;
    const QStringList fresh = ChooseNewMtrFiles(settingsPath, QLatin1String(kNameMtr), &chosen);
    // The memory is the user's, not the window's: a file remembered since an earlier
    // window (closed since, or another one) is still opened here when this window lacks it.
    const QStringList held = child->GetMatrixNames();
    QStringList files;
    for (const QString& file : chosen)
        if ((fresh.contains(file) || !held.contains(file)) && !files.contains(file)) files << file;
    if (files.isEmpty()) return;
    QStringList refused;
    child->AddMatrices(files, &refused);
    // A file that is there but no matrix is told, not dropped without a word.
    if (!refused.isEmpty())
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                            tr("Матрица не загружена") + QStringLiteral(":\n") +
                                refused.join(QLatin1Char('\n')).replace(QLatin1Char('\t'), QStringLiteral("\n")));
}

void Brevane::delMtr() {
    MapChild* child = activeMapChild();
    if (!child) return;
    // Escape and the box's close button answer "Отменить", as in every other question.
    const int answer = Prompter()->Choose(tr("ТЕРВАН"), tr("Вы действительно хотите закрыть все матрицы?"),
                                          {tr("Закрыть"), tr("Отменить")}, 1);
    if (answer != 0) return;
    child->CloseAllMatrices();
    ClearMtrSettings();
}

void Brevane::formMatrRel() {
    // The matrices are built for the map the user looks at: the folder of the active map
    // window's map, not of whichever map was opened last.
    MapChild* child = activeMapChild();
    const QString map = child ? child->GetCurrentFile() : QString();
    if (map.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Warning, tr("ТЕРВАН"),
                            tr("Не выполнено\nОткройте окно карты, для которой строятся матрицы высот"));
        return;
    }
    const QString mapFolder = QFileInfo(map).absolutePath();
    const QString value =
        resourceStore ? QString::fromStdString(TResFStore::ReadIniValue("UTILITE", "FormMtr", "NoFound",
                                                                         resourceStore->IniPath()))
                      : QStringLiteral("NoFound");
    // A relative name is taken in the program's folder, where the classifier's
    // relative names are found too.
    const QString program = value.isEmpty() ? QString() : QDir(appDir).absoluteFilePath(value.trimmed());
    // Only what is not there at all (a missing key, "NoFound", a wrong path) is a module
    // not found; anything else that keeps it from starting is told by its cause.
    struct stat st {};
    const int missing =
        value.isEmpty() ? ENOENT : (::stat(QFile::encodeName(program).constData(), &st) == 0 ? 0 : errno);
    if (missing == ENOENT) {
        Prompter()->Message(TUserPrompter::Icon::Critical, QString(), tr("Не  найден исполняемый файл модуля") + value);
        return;
    }
    QString cause;
    if (missing != 0)
        cause = SystemErrorText(missing);
    else if (!S_ISREG(st.st_mode))
        cause = NotAFileText(st.st_mode);
    else if (::access(QFile::encodeName(program).constData(), X_OK) != 0)
        cause = SystemErrorText(errno);
    else
        cause = StartMatrixBuild(program, mapFolder);
    if (!cause.isEmpty()) {
        Prompter()->Message(TUserPrompter::Icon::Critical, QString(),
                            tr("Не запущен модуль построения матриц высот рельефа ") + program +
                                QStringLiteral("\n") + cause);
        return;
    }
    ui.statusBar->showMessage(tr("Запущено построение матриц высот рельефа: ") + mapFolder, 5000);
}

// The utility runs on its own, not waited for: no window owns its process, which the
// program only leaves when it ends, so closing the program does not end it. Its lines go
// to a file rather than a pipe (a pipe closed with the program would end it on its next
// line); when it ends, the user is told what it built, or why nothing. The file lies in a
// scratch folder of the system's temporary folder, else beside the matrices in the map
// folder: a full or read-only temporary folder keeps no report from the user.
QString Brevane::StartMatrixBuild(const QString& program, const QString& mapFolder) {
    // Kept here while running, so that a build outliving the program is not taken for
    // a leak.
    static QSet<QProcess*> running;
    QString noPlace;
    std::shared_ptr<TScratchFolder> scratch = ScratchFolderFor(mapFolder, "matrices", &noPlace);
    if (!scratch) return tr("нет места для отчета модуля:") + QStringLiteral("\n") + noPlace;
    const QString output = scratch->FilePath("report.txt");
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({mapFolder, QStringLiteral("3")});
    process->setWorkingDirectory(appDir);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(output);
    process->setStandardErrorFile(QProcess::nullDevice());
    const QPointer<Brevane> self(this);
    running.insert(process);
    connect(process, &QObject::destroyed, [process] { running.remove(process); });
    connect(process, &QProcess::finished, process,
            [self, process, scratch, output, mapFolder](int code, QProcess::ExitStatus how) mutable {
                process->deleteLater();
                QString text;
                QFile report(output);
                if (report.open(QIODevice::ReadOnly)) text = QString::fromUtf8(report.readAll());
                report.close();
                // The report is read: its folder goes.
                scratch.reset();
                if (!self) return;
                bool failed = false;
                const QString message = TMatrixBuildReport::Read(text).Message(
                    mapFolder, how == QProcess::NormalExit ? code : -1, &failed);
                self->Prompter()->Message(
                    failed ? TUserPrompter::Icon::Warning : TUserPrompter::Icon::Information, tr("ТЕРВАН"),
                    message);
            });
    process->start();
    if (!process->waitForStarted(10000)) {
        // QProcess's own words, the system's reason the program could not be run, without
        // the name of the system call it failed in ("execvp: Exec format error").
        QString why = process->errorString();
        why.remove(QRegularExpression(QStringLiteral("^exec\\w*: ")));
        delete process;
        return why;
    }
    return QString();
}
