// One Shapefile import run: tables, choice of layers, protocol, dialogs, settings,
// extent and sheet, output set and the layer loop.

#include <QDateTime>
#include <QFileInfo>

#include <climits>
#include <utility>

#include "import/shape/shp_dialogs.h"
#include "import/shape/shp_f20s.h"
#include "model/tuserprompter.h"
#include "model/usersettings.h"

int shp_f20s::Convert(const QString& startFolder, const QString& tablesFolder, TShpDialogs& dialogs,
                      const TShpProgress& progress) {
    const QString title = QStringLiteral("shp_f20s");
    const auto box = [&](TUserPrompter::Icon icon, const QString& text) {
        if (prompter_ != nullptr) prompter_->Message(icon, title, text);
    };
    const QString finished = tr("\n Преобразование завершено");
    const QString notDone = tr("\n Преобразование не выполнено");
    // The run's open, read and write errors go to the dialogs' error message.
    struct ErrorSink {
        TShpDialogs*& slot;
        ~ErrorSink() { slot = nullptr; }
    } sink{errorShown_};
    errorShown_ = &dialogs;

    // 1. Technological tables.
    if (LoadTables(tablesFolder) != 0) return -1;

    // 2. Files.
    const QString filter = tr("Файл формата Shapefile ") + "(*.shp);;" + tr("Все файлы") + "(*.*)";
    const QStringList files =
        prompter_ != nullptr
            ? prompter_->OpenFileNames(tr("Укажите файлы в формате Shapefile "), startFolder, filter)
            : QStringList();
    if (files.isEmpty()) return -1;

    // 3. Protocol, appended per run.
    firstFile = files.first();
    const QString protocolPath =
        QFileInfo(firstFile).absolutePath() + "/" + QStringLiteral("Report_Shape_file_F20S") + ".txt";
    if (OpenProtocol(protocolPath)) {
        const QDateTime now = QDateTime::currentDateTime();
        QStringList head{"\r\n" + now.toString("dd/MM/yy") + "   " + now.toString("hh:mm:ss.zzz"),
                         tr("      Протокол работы конвертора Shapefile_F20S"),
                         tr("\n    Входные данные(слои) в формате Shapefile:")};
        Protocol(head + files);
    } else {
        box(TUserPrompter::Icon::Warning, tr("Не открывается  файл-протокол ") + protocolPath);
    }

    // 4. Layer records.
    layers.assign(std::size_t(files.size()), TShpLayer{});
    ReadPrjFiles(files);
    importXar = 1;
    settingsMode = -1;
    settingsPath.clear();
    unreadLayers.clear();

    // 5. Input dialog. A run that needs a settings file and has none named ends here.
    if (!dialogs.InputData(*this, files)) {
        layers.clear();
        return -1;
    }
    if (settingsMode == -1 || (settingsMode != 2 && settingsPath.trimmed().isEmpty())) {
        box(TUserPrompter::Icon::Critical, tr("Не указан файл настроек."));
        layers.clear();
        return -1;
    }

    // 6. Layer settings.
    const int settled =
        settingsMode == 1 ? WriteNewSettings(files, dialogs) : CompleteFromSettings(files, dialogs);
    if (settled != 0) {
        layers.clear();
        return -1;
    }

    // 7. Progress over the bytes of all chosen files.
    qint64 total = 0;
    for (const QString& f : files) total += QFileInfo(f).size();
    const int range = int(std::min<qint64>(total, INT_MAX));
    if (progress.setBusy) progress.setBusy(true);
    if (progress.setFormat) progress.setFormat(tr("Импорт из формата Shape... %p%"));
    if (progress.setRange) progress.setRange(0, range);
    if (progress.setValue) progress.setValue(0);
    if (progress.setVisible) progress.setVisible(true);
    const auto endProgress = [&]() {
        if (progress.setBusy) progress.setBusy(false);
        if (progress.setVisible) progress.setVisible(false);
    };

    std::unique_ptr<QSettings> settings;
    // Ends a run that makes no set: `logged` and the rule line close the protocol, and a
    // set under way is discarded, so an old set of the name stays as it was.
    const auto stop = [&](const QString& logged) {
        Protocol({logged, kRuleLine});
        CloseOutFiles();
        CloseProtocol();
        endProgress();
        settings.reset();
        layers.clear();
        return -1;
    };
    // A run refused for what it names: the text (or, where the protocol has the reasons
    // already, `logged`) ends the protocol, and the text is the run's last word, a
    // critical box.
    const auto refuse = [&](const QString& text, const QString& logged = QString()) {
        stop(logged.isEmpty() ? text : logged);
        box(TUserPrompter::Icon::Critical, text);
        return -1;
    };
    // showFinished: the neutral end box follows a failure that has not told the user
    // what happened; a refusal that has is the run's last word.
    const auto fail = [&](bool showFinished) {
        stop(finished);
        if (showFinished) ShowFinished();
        return -1;
    };

    // 8. The settings file must hold entries unless every layer is predefined.
    if (settingsMode != 2) {
        QSettings check(settingsPath, QSettings::IniFormat);
        const int entries = check.beginReadArray("MySettings");
        check.endArray();
        // Layers left without an entry because their files could not be read, or are
        // of a shape type not converted, are told with the reason, not as a settings
        // file that holds nothing.
        if (entries <= 0)
            return refuse(unreadLayers.isEmpty() ? tr("Нет данных в файле настроек") + settingsPath +
                                                       tr("  Преобразование не выполнено")
                                                 : unreadLayers.join('\n') + notDone);
    }

    // 9. The settings file stays open for the layer loop.
    if (settingsMode != 2) settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);

    // 10. Extent and sheet. The extent pass reports its failures itself; a pass that
    // found no point at all names each layer and why it gave none. Either way the user
    // has been told that the conversion is refused, and nothing else follows.
    const int extent = ComputeExtentAndSheet(files);
    if (extent == -3 && !noPointLayers.isEmpty()) return refuse(noPointLayers.join('\n') + notDone);
    if (extent != 0) {
        if (extent != -1) Report(tr(kOrientationError));
        return fail(false);
    }

    // 11. Output set. A set that cannot be made (one a map window shows) is told with
    // its file and the reason.
    QString outName =
        QFileInfo(QFileInfo(firstFile).absolutePath() + "/" + QString::fromLatin1(sheetCode) + ".s16")
            .absoluteFilePath();
    const int created = CreateOutFiles(outName);
    if (created == -2) return refuse(outputRefusal + notDone);
    if (created != 0 || WriteHeader() != 0) return fail(true);

    // 12. Layer loop.
    objNumber = 1;
    recPos = 120;
    metricPos = metricLen = semPos = semLen = 0;
    int progressValue = 0;
    qint64 done = 0;
    // Layers whose files held less than they announce (ShortfallLine), whose text was
    // not read in the code page it is in (UnknownCodePageLine, UnreadCharsLine), or that
    // are not in the model at all (UnreadLayerLine): each is a protocol line and a line
    // of the end box.
    QStringList shortfalls;
    const auto tell = [&](const QString& line) {
        if (line.isEmpty()) return;
        Protocol({line});
        shortfalls << line;
    };
    for (int k = 0; k < files.size(); ++k) {
        const QString& path = files[k];
        const qint64 size = QFileInfo(path).size();
        // A file of its header alone is an empty layer only when the header says so; a
        // header that announces more belongs to a file that was cut.
        if (size > 100 || AnnouncedLength(path) > size) {
            if (OpenShapeFiles(path) == 0) {
                if (SettleLayer(k, settings.get()) != 0) {
                    Protocol(
                        {finished, tr(" В файле настроек SettingObjs_shp_f20s.ini нет данных для слоя   ") +
                                       LayerBaseName(path)});
                    // A layer of a shape type the converter does not take gets no entry.
                    const bool converted = shapeType == 1 || shapeType == 3 || shapeType == 5;
                    tell(UnreadLayerLine(
                        path, converted ? tr("в файле настроек %1 нет данных для слоя").arg(settingsPath)
                                        : TypeNotConverted(shapeType)));
                } else {
                    UseLayer(k);
                    const int r =
                        ReadShapes(progress.setValue, progressValue, int(std::min<qint64>(done, INT_MAX)));
                    // -2: the layer's system has no transform; it was reported and is skipped.
                    if (r != 0 && r != -2) {
                        CloseShapeFiles();
                        return fail(false);
                    }
                    if (r == -2) {
                        tell(UnreadLayerLine(path, tr("система координат шейпфайла не обрабатывается")));
                    } else {
                        if (const QString deleted = DeletedRecordsLine(); !deleted.isEmpty())
                            Protocol({deleted});
                        // Fields of one name or none, whose values a reader of the table
                        // cannot tell apart, and fields whose values are not read.
                        if (importXar == 1) {
                            for (const QString& line : FieldNameLines()) tell(line);
                            tell(UnreadFieldsLine());
                        }
                        // Text read in a code page guessed, not read in the one named, or
                        // stored with '?' for letters Windows-1251 lacks, is not what the
                        // layer holds: no plain success either.
                        if (importXar == 1) tell(UnknownCodePageLine());
                        tell(UnreadCharsLine());
                        tell(ReplacedCharsLine());
                        tell(MisreadRecordsLine());
                        tell(MismatchedRecordsLine());
                        tell(EmptyShapesLine());
                        tell(TooManyPartsLine(path, recordsTooManyParts));
                        tell(ShortfallLine());
                    }
                }
                CloseShapeFiles();
            } else {
                // Its files could not be opened or read (the error has been shown): the
                // model lacks the whole layer.
                tell(UnreadLayerLine(path, dbfRefusal));
            }
        } else {
            Protocol({tr(" Нет объектов в файле  ") + path});
        }
        done += size;
    }

    // 13. Frame object, passport and the end of the run. A run that read no object
    // makes no set: a sheet of its frame alone would replace one of the name for nothing.
    if (objNumber == 1) {
        if (!shortfalls.isEmpty()) return refuse(shortfalls.join('\n') + notDone, notDone);
        QStringList empty;
        for (const QString& f : files) empty << tr(" Нет объектов в файле  ") + f;
        return refuse(empty.join('\n') + notDone);
    }
    if (WriteRamka() != 0) {
        Protocol({tr("Ошибка при формировании объекта =габаритная рамка=")});
        return fail(true);
    }
    // The files the set is written as, named in the end box.
    const QStringList written = {recFileName, metricFileName, semFileName, pasportFileName};
    if (WritePasport() != 0 || CommitOutFiles() != 0) return fail(true);
    settings.reset();
    layers.clear();
    endProgress();
    Protocol({finished, kRuleLine});
    CloseProtocol();
    // A model made from damaged layers is no plain success: the box says what is missing.
    const QString made = finished + tr(" Сформирована цифровая модель местности формата F20S  ") + "\n" +
                         written.join('\n');
    if (shortfalls.isEmpty())
        box(TUserPrompter::Icon::Information, made);
    else
        box(TUserPrompter::Icon::Warning, made + "\n" + shortfalls.join('\n'));
    return 0;
}

int ImportShapefile(const QString& userSettingsPath, const TResFStore& resources, TUserPrompter* prompter,
                    TShpDialogs& dialogs, const TShpProgress& progress,
                    std::function<int(const QString& records)> refuseOutput) {
    QString startFolder;
    {
        QSettings user(userSettingsPath, QSettings::IniFormat);
        startFolder = user.value("NameDirShape", "NoMap").toString();
    }
    shp_f20s converter(prompter);
    converter.refuseOutput = std::move(refuseOutput);
    const int result = converter.Convert(startFolder, shp_f20s::TablesFolder(resources), dialogs, progress);
    const QString folder =
        converter.firstFile.isEmpty() ? QString() : QFileInfo(converter.firstFile).absolutePath();
    if (!folder.isEmpty())
        ChangeUserSettings(userSettingsPath,
                           [&folder](QSettings& user) { user.setValue("NameDirShape", folder); });
    return result;
}
