/*
 * Asks the user for SXF files, runs them through one QKonvSXF_F20M and reports the outcome. The
 * dialog opens in the folder of the map named in the user settings, and the code tables are
 * located through the classifier store. The converter then works through the whole list and keeps
 * the written outputs and skipped sources, from which the closing box of a batch is built. The
 * status text is set last, after any box has been closed or when none was needed.
 */
#include "import/sxf/sxfimport.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"

int ImportSxf(const QString& userSettingsPath, const TResFStore& resources, TUserPrompter* prompter,
              TConvertFeedback* progress, const std::function<void(const QString&)>& status,
              std::function<int(const QString& passport)> refuseOutput) {
    // A missing prompter gives the same -1 as a cancelled dialog, and `status` is not called in
    // either case.
    if (!prompter) return -1;
    const QSettings settings(userSettingsPath, QSettings::IniFormat);
    // Without a NameMap entry the default is a bare name, whose path is ".", the current
    // directory.
    const QString folder = QFileInfo(settings.value(QStringLiteral("NameMap"), QStringLiteral("NoMap")).toString()).path();
    const QStringList files = prompter->OpenFileNames(QStringLiteral("Открыть файл/файлы "), folder,
                                                      QStringLiteral("Карты формата SXF(*.sxf *.SXF)"));
    if (files.isEmpty()) return -1;
    int failed = 0;
    bool noneConverted = false;
    // The suffix is tested without regard to case: "map.Sxf" is an SXF file too.
    if (QFileInfo(files.first()).suffix().compare(QLatin1String("sxf"), Qt::CaseInsensitive) == 0) {
        const QString tables =
            QFile::decodeName(resources.ResolveIniPath("SXF", "ImpExpSXF", "NoFound").c_str());
        QKonvSXF_F20M converter(files, tables, progress, prompter);
        // Has to be in place before ConvertFiles runs.
        converter.refuseOutput = std::move(refuseOutput);
        failed = converter.ConvertFiles();
        // Counted from the outputs written, not as the list size less the failures, because
        // skipped files are neither.
        const int converted = int(converter.writtenOutputs.size());
        noneConverted = converted == 0;
        // A single file gets no closing box here, only the status text.
        if (files.size() > 1) {
            // One box ends the batch: how many files were converted, and which were
            // passed over because their output files exist. A batch that converted
            // nothing is not told as done.
            if (failed == 0 && converter.shortFiles == 0) {
                prompter->Message(TUserPrompter::Icon::Information, QStringLiteral("ТЕРВАН"),
                                  QStringLiteral("Конвертация завершена успешно"));
            } else {
                // With 3 outputs from 5 files the box says "3 из 5" under the information icon;
                // with none it becomes a warning.
                QString text = noneConverted ? QStringLiteral("Конвертация не выполнена")
                                             : QStringLiteral("Конвертация завершена ");
                text += QStringLiteral("\nКонвертировано файлов: %1 из %2").arg(converted).arg(files.size());
                if (!converter.skippedSources.isEmpty())
                    text += QStringLiteral("\nНе конвертированы файлы SXF, выходные файлы которых уже "
                                           "существуют:\n") +
                            converter.skippedSources.join(QLatin1Char('\n'));
                prompter->Message(noneConverted ? TUserPrompter::Icon::Warning : TUserPrompter::Icon::Information,
                                  QStringLiteral("ТЕРВАН"), text);
            }
        }
    }
    if (status)
        status(noneConverted ? QStringLiteral("Конвертация не выполнена") : QStringLiteral("Конвертация завершена"));
    return failed;
}
