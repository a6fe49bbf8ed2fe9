/*
 * Turns the text printed by a matrix-building run into counts and lists, and those into a message
 * for the user. Read sorts each line by its opening word and passes the reason of a skipped raster
 * through ReasonText; Message then formats the fields Read filled, together with the exit code.
 * Recognition rests on the exact words in matrixbuildlog, and a line that opens with none of the
 * four known ones is ignored.
 */
#include "terrain/matrixbuildreport.h"

#include <QCoreApplication>
#include <QDir>
#include <utility>

#include "terrain/matrixbuildlog.h"

namespace {

namespace words = matrixbuildlog;

// Looked up at each call, so the static table of reasons can hold plain source strings and still
// follow the translator installed at that moment.
QString Tr(const char* text) { return QCoreApplication::translate("TMatrixBuildReport", text); }

// Whether line starts with the utility's word; the rest of the line goes to rest.
bool Take(const QString& line, const char* word, QString* rest) {
    // rest is written only on a match, so Read can try one word after another with the same
    // variable.
    const QString head = QString::fromUtf8(word);
    if (!line.startsWith(head)) return false;
    *rest = line.mid(head.size());
    return true;
}

}  // namespace

QString TMatrixBuildReport::ReasonText(const QString& reason) {
    static const std::pair<const char*, const char*> kReasons[] = {
        {words::kNotRaster, "файл не является растром"},
        {words::kNoBand, "в растре нет ни одного канала"},
        {words::kGridSize, "размер растра вне пределов матрицы (от 2 до 65535 ячеек по стороне)"},
        {words::kNoGeotransform, "растр не привязан к координатам"},
        {words::kNotNorthUp, "сетка растра повернута относительно севера"},
        {words::kNotSquare, "ячейки растра не квадратные"},
        {words::kCellNotWhole, "размер ячейки растра не целое число метров"},
        {words::kNoSystem, "у растра нет системы координат"},
        {words::kSystemUnknown, "система координат растра не распознана"},
        {words::kNotTransverseMercator, "проекция растра не Гаусса-Крюгера и не UTM"},
        {words::kEllipsoid, "эллипсоид растра не Красовского и не WGS-84"},
        {words::kScaleFactor, "масштабный коэффициент проекции не 1 и не 0.9996"},
        {words::kLatitudeOfOrigin, "начальная широта проекции не на экваторе"},
        {words::kUnits, "единицы растра не метры"},
        {words::kTooLarge, "растр слишком велик"},
        {words::kCellsUnread, "ячейки растра не читаются"},
        {words::kNoHeight, "в растре нет ни одной высоты"},
    };
    // The whole reason must match; the one reason that carries a file name is tested by its
    // beginning after the loop.
    for (const auto& [log, text] : kReasons)
        if (reason == QString::fromUtf8(log)) return Tr(text);
    QString file;
    if (Take(reason, words::kCannotWrite, &file)) return Tr("не удалось записать файл матрицы ") + file;
    return reason;
}

TMatrixBuildReport TMatrixBuildReport::Read(const QString& output) {
    TMatrixBuildReport report;
    for (QString line : output.split(QLatin1Char('\n'))) {
        // Removes the carriage return of a Windows line end, which would otherwise stay on the
        // reason and defeat the exact comparisons.
        line = line.trimmed();
        QString rest;
        if (Take(line, words::kBuilt, &rest)) {
            report.matrices << rest.section(QStringLiteral(" from "), 0, 0);
        } else if (Take(line, words::kSkipped, &rest)) {
            // The first ": " ends the file name: in "b.tif: no geotransform" it is at 5, and the
            // reason starts at 7.
            const int colon = rest.indexOf(QStringLiteral(": "));
            if (colon < 0)
                report.skipped << rest;
            else if (rest.mid(colon + 2) == QString::fromUtf8(words::kNotRaster))
                ++report.notRasters;
            else
                report.skipped << rest.left(colon) + QStringLiteral(": ") + ReasonText(rest.mid(colon + 2));
        } else if (Take(line, words::kCount, &rest)) {
            bool ok = false;
            // A count that does not parse leaves counted false, so Message reports the run as
            // unfinished.
            const int count = rest.toInt(&ok);
            if (ok && count >= 0) {
                report.counted = true;
                report.built = count;
            }
        } else if (Take(line, words::kNoFolder, &rest)) {
            report.noFolder = true;
        }
    }
    return report;
}

QString TMatrixBuildReport::Message(const QString& mapFolder, int exitCode, bool* failed) const {
    const QString folder = QDir::toNativeSeparators(mapFolder);
    const QString head = Tr("Построено матриц высот рельефа: ");
    QStringList lines;
    *failed = true;
    // Tested first, so an unreadable folder is reported whatever the exit code and even without a
    // count line.
    if (noFolder) {
        lines << Tr("Матрицы высот рельефа не построены: не удалось прочитать папку карты ") + folder;
    } else if (!counted || exitCode != 0) {
        lines << (exitCode < 0 ? Tr("Построение матриц высот рельефа прервано: модуль завершился аварийно")
                  : exitCode != 0
                      ? Tr("Построение матриц высот рельефа не завершено: модуль завершился с кодом %1").arg(exitCode)
                      : Tr("Построение матриц высот рельефа не завершено: модуль не сообщил итога"));
        // An unfinished run may have no count, so the number here is that of the matrices listed
        // so far.
        if (!matrices.isEmpty()) lines << head + QString::number(matrices.size()) << matrices;
    } else {
        *failed = built == 0;
        lines << head + QString::number(built);
        if (built > 0) lines << matrices;
        // With skipped rasters present this line would be untrue; their reasons follow below
        // instead.
        if (built == 0 && skipped.isEmpty()) lines << Tr("В папке карты нет растров высот: ") + folder;
    }
    if (!skipped.isEmpty()) lines << Tr("Не построены:") << skipped;
    if (notRasters > 0) lines << Tr("Файлов, которые не являются растрами, пропущено: %1").arg(notRasters);
    return lines.join(QLatin1Char('\n'));
}
