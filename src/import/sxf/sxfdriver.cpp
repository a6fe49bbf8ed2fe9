// The import driver: the map type of the run, the preparation of every file (working
// copy, head, passport, output name, output set and protocol, code tables), and the
// conversion of the files one after another.

#include <QDir>
#include <QFileInfo>

#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/tconvertfeedback.h"
#include "model/tuserprompter.h"

namespace {

const QString kOpenSource = QStringLiteral("Прерван процесс конвертирования: Ошибка открытия исходного файла!");
const QString kOpenTable = QStringLiteral("Прерван процесс конвертирования: Ошибка открытия технологического файла!");
const QString kTableFilter = QStringLiteral("Технологические файлы (imp_*.txt)\nВсе файлы (*.*)");

// Lines of a code table as the converter keeps them: read in pieces of at most 2047
// bytes, each cut at its first line feed and carriage return, decoded from UTF-8.
void ReadTableLines(QFile& file, std::vector<QString>& lines) {
    lines.clear();
    while (!file.atEnd()) {
        QByteArray b = file.readLine(2048);
        if (b.isEmpty() && !file.atEnd()) break;
        const qsizetype lf = b.indexOf('\n');
        if (lf >= 0) b.truncate(lf);
        const qsizetype cr = b.indexOf('\r');
        if (cr >= 0) b.truncate(cr);
        lines.push_back(QString::fromUtf8(b));
    }
}

}  // namespace

int QKonvSXF_F20M::ConvertFiles() {
    ktiScale = -1;
    extOut = QStringLiteral(".p06");
    const QStringList items = {QStringLiteral("Цифровая карта местности"),
                               QStringLiteral("Пользовательская карта ОТО (*.ppc)"),
                               QStringLiteral("Карта пользовательских данных (*.pvc)")};
    QString answer;
    if (parentWindow) {
        // A cancelled choice ends the import: nothing is converted into a type the user
        // did not choose.
        if (!parentWindow->ChooseItem(QStringLiteral("Выбор типа карты"), QStringLiteral("Укажите тип карты:"),
                                      items, 0, answer))
            return nFiles;
    } else {
        answer = items[0];
    }
    mapTypeAnswer = answer;
    userMapKind = 0;
    if (answer.indexOf(QLatin1String("*.ppc")) > 0) {
        userMapKind = 9;
        extOut = QStringLiteral(".ppc");
    } else if (answer.indexOf(QLatin1String("*.pvc")) > 0) {
        extOut = QStringLiteral(".pvc");
    }

    int failed = 0;
    writtenOutputs.clear();
    batchCancelled = false;
    for (int i = 0; i < std::max(1, nFiles); ++i) {
        sheetCode.fill('\0');
        mapKind = 0;
        nFramePoints = nCorners = 0;
        scale = 0;
        frameObjNumber = 0;
        axialMeridian = parallel1 = parallel2 = 0.0;
        frameX0 = frameY0 = frameSin = 0.0;
        frameCos = 1.0;
        frameGeo.clear();
        frameRect.clear();
        framePoints.clear();
        frameEdges.clear();
        projectionRefused = false;

        const QString entry = i < listFiles.size() ? listFiles[i] : QString();
        nameSxf = entry.isEmpty() ? QString() : QFileInfo(entry).absoluteFilePath();
        const QString source = nameSxf;
        int h = PrepareFile(nameSxf, i);
        if (h < 0) {
            for (std::unique_ptr<QFile>* f : {&fileS, &fileM, &fileH, &fileP}) {
                if (*f) (*f)->close();
                f->reset();
            }
            if (fileSxf) {
                // The working copy made for this file goes with it.
                if (fileSxf->fileName() != source) fileSxf->remove();
                fileSxf.reset();
            }
            protocol.setDevice(nullptr);
            if (fileProtocol) {
                fileProtocol->close();
                fileProtocol.reset();
            }
        } else {
            WriteProtocolHead();
            h = ConvertFile(i);
            if (h == 0) writtenOutputs << QFileInfo(pathOut).absoluteFilePath();
        }
        if (h != 0) {
            ShowWarning(QStringLiteral("Ошибка!"),
                        QStringLiteral("Прерван процесс конвертирования файла SXF - %1!").arg(source));
            ++failed;
        }
        if (batchCancelled) {
            failed += std::max(0, nFiles - i - 1);
            break;
        }
    }
    return failed;
}

int QKonvSXF_F20M::PrepareFile(const QString& source, int index) {
    if (source.isEmpty()) return -1;
    pathSxf = source;
    const QFileInfo info(source);
    sizeSxf = info.size();
    recordsIndexed = false;

    // The working copy beside the source; a source that bears the working copy's name
    // is never replaced by its own copy.
    const QString folder = info.absolutePath();
    QString work = folder + QStringLiteral("/WorkCopy.sxf");
    for (int n = 1; QFileInfo(work).absoluteFilePath() == info.absoluteFilePath(); ++n)
        work = folder + QStringLiteral("/WorkCopy_%1.sxf").arg(n);
    if (QFile::exists(work)) QFile::remove(work);
    if (!QFile::copy(source, work)) return -1;
    fileSxf = std::make_unique<QFile>(work);
    if (!fileSxf->open(QIODevice::ReadWrite)) return -1;
    sizeSxf = fileSxf->size();

    formatSxf = CheckHead();
    if (formatSxf < 0) return formatSxf;
    SetFormatConstants(formatSxf);
    if (ReadPasport(formatSxf) != 0) return -2;
    CheckPasport();

    const QString name = MakeOutputName();
    if (name.isEmpty() || name == QLatin1String("NoData")) return -3;
    const QString dir = folder + QLatin1Char('/');

    QString out;
    if (nFiles <= 1) {
        const QString topo = QStringLiteral("Топографические карты ") + QStringLiteral("(*.p06)");
        const QString ppc = QStringLiteral("Пользовательские карты ОТО ") + QStringLiteral("(*.ppc);;");
        const QString pvc = QStringLiteral("Карты пользовательских данных ") + QStringLiteral("(*.pvc);;");
        const QString f20s = QStringLiteral("Карты формата F20S ") + QStringLiteral("(*.p**)");
        const QString filter = userMapKind == 9 ? ppc + pvc + topo + QStringLiteral(";;") + f20s
                                                : topo + QStringLiteral(";;") + ppc + pvc + f20s;
        out = parentWindow ? parentWindow->SaveFileName(QStringLiteral("Сохранить файл"), dir + name, filter)
                           : QString();
        if (out.isEmpty()) {
            AbortConversion(kOpenSource);
            return -1;
        }
    } else {
        if (index == 0) {
            dirOut = parentWindow ? parentWindow->ExistingFolder(
                                        QStringLiteral("Указать путь сохранения результатов"), dir)
                                  : QString();
            if (dirOut.isEmpty()) {
                // Without a folder nothing is written (never into the root folder).
                batchCancelled = true;
                AbortConversion(QString());
                return -1;
            }
        }
        out = dirOut + QLatin1Char('/') + name;
        // In a batch nobody confirmed this name: an existing set, or one written
        // earlier in this run, is kept and this file fails.
        const QString absolute = QFileInfo(out).absoluteFilePath();
        if (QFileInfo::exists(out) || writtenOutputs.contains(absolute)) {
            ShowWarning(QStringLiteral("Ошибка!"),
                        QStringLiteral("Выходной файл %1 уже существует, файл SXF %2 не конвертирован!")
                            .arg(absolute, source));
            AbortConversion(QString());
            return -1;
        }
    }
    pathOut = out;
    if (OpenOutputFiles(pathOut) != 0) return -1;
    if (LoadCodeTables() != 0) return -1;
    return 0;
}

int QKonvSXF_F20M::LoadCodeTables() {
    QString name = QStringLiteral("/");
    if (userMapKind == 9) {
        name += QStringLiteral("imp_oto_all");
    } else {
        switch (mapKind) {
            case 2:
                name += QStringLiteral("imp_ogk_");
                break;
            case 4:
                name += QStringLiteral("imp_pg_");
                break;
            case 5:
                name += QStringLiteral("imp_tp_");
                break;
            case 6:
                name += QStringLiteral("imp_ank_");
                break;
            default:
                name += QStringLiteral("imp_tk_");
                break;
        }
        name += QString::number(scale);
    }
    name += QStringLiteral(".txt");
    // The tables follow the table name (map kind and scale), not the scale alone.
    if (name == ktiTableName && pasport.Scale == ktiScale && !linesKtiObj.empty()) return 0;

    auto open = [&](QString path, const QString& dialogTitle, std::vector<QString>& lines) -> QString {
        if (!QFileInfo::exists(path)) {
            ShowWarning(QStringLiteral("Внимание!"),
                        QStringLiteral("Не найден файл\n%1!\n\nУкажите существующий путь!").arg(path));
            path = parentWindow ? parentWindow->OpenFileName(dialogTitle, path, kTableFilter) : QString();
            if (path.isEmpty()) {
                AbortConversion(kOpenTable);
                return QString();
            }
        }
        fileKti = std::make_unique<QFile>(path);
        if (!fileKti->open(QIODevice::ReadOnly)) {
            ShowWarning(QStringLiteral("Ошибка!"), QStringLiteral("Ошибка открытия технологического файла %1.").arg(path));
            AbortConversion(kOpenTable);
            return QString();
        }
        ReadTableLines(*fileKti, lines);
        fileKti->close();
        fileKti.reset();
        return path;
    };

    const QString objPath = open(dirKti + name, QStringLiteral("Открыть файл") + name, linesKtiObj);
    if (objPath.isEmpty()) {
        ktiTableName.clear();
        return -1;
    }
    const QString kharName = userMapKind == 9 ? QStringLiteral("/imp_oto_khar.txt") : QStringLiteral("/imp_khar.txt");
    if (open(QFileInfo(objPath).absolutePath() + kharName, QStringLiteral("Поиск файла imp_khar.txt"), linesKtiKhar)
            .isEmpty()) {
        ktiTableName.clear();
        return -1;
    }
    IndexCodeTables();
    ktiScale = pasport.Scale;
    ktiTableName = name;
    return 0;
}

int QKonvSXF_F20M::OpenOutputFiles(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot > 256 || dot + 1 >= path.size()) return -10;
    struct Out {
        QChar letter;
        std::unique_ptr<QFile>* file;
        const char* text;
    };
    const Out outs[] = {
        {QLatin1Char('s'), &fileS, "Прерван процесс конвертирования: Ошибка открытия исходного файла справки!"},
        {QLatin1Char('h'), &fileH, "Прерван процесс конвертирования: Ошибка открытия исходного файла семантики!"},
        {QLatin1Char('m'), &fileM, "Прерван процесс конвертирования: Ошибка открытия исходного файла метрики!"},
        {QLatin1Char('p'), &fileP, "Прерван процесс конвертирования: Ошибка открытия исходного файла паспорта!"},
    };
    for (const Out& o : outs) {
        QString name = path;
        name[dot + 1] = o.letter;
        if (QFile::exists(name)) QFile::remove(name);
        *o.file = std::make_unique<QFile>(name);
        if (!(*o.file)->open(QIODevice::ReadWrite)) {
            AbortConversion(QString::fromUtf8(o.text));
            return -1;
        }
    }
    const QString protocolPath = path.left(dot + 1) + QStringLiteral("txt");
    if (QFile::exists(protocolPath)) QFile::remove(protocolPath);
    fileProtocol = std::make_unique<QFile>(protocolPath);
    if (!fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text)) {
        AbortConversion(QStringLiteral("Прерван процесс конвертирования: Ошибка открытия файла протокола!"));
        return -1;
    }
    protocol.setDevice(fileProtocol.get());
    return 0;
}
