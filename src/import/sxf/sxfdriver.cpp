// The import driver: the map type of the run, the preparation of every file (working
// copy, head, passport, output name, output set and protocol, code tables), and the
// conversion of the files one after another.

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/tconvertfeedback.h"
#include "model/errortext.h"
#include "model/tsethold.h"
#include "model/tuserprompter.h"
#include "model/userfiles.h"

namespace {

const QString kOpenSource =
    QStringLiteral("Прерван процесс конвертирования: Ошибка открытия исходного файла!");
const QString kOpenTable =
    QStringLiteral("Прерван процесс конвертирования: Ошибка открытия технологического файла!");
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
        if (!parentWindow->ChooseItem(QStringLiteral("Выбор типа карты"),
                                      QStringLiteral("Укажите тип карты:"), items, 0, answer))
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
    shortFiles = 0;
    writtenOutputs.clear();
    skippedSources.clear();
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

        failureMessage.clear();
        failureFile.clear();
        failureReason.clear();
        outputHeld = false;
        sourceSkipped = false;

        const QString entry = i < listFiles.size() ? listFiles[i] : QString();
        nameSxf = entry.isEmpty() ? QString() : QFileInfo(entry).absoluteFilePath();
        const QString source = nameSxf;
        int h = PrepareFile(nameSxf, i);
        if (h < 0) {
            // The source is closed and whatever of the output set was made goes.
            CloseWorkFiles();
        } else {
            WriteProtocolHead();
            h = ConvertFile(i);
            if (h == 0) writtenOutputs << QFileInfo(pathOut).absoluteFilePath();
            // A set formed from part of the file is no plain success.
            if (const QString shortfall = ShortfallLine(); h == 0 && !shortfall.isEmpty()) {
                ShowWarning(QStringLiteral("Внимание!"), QStringLiteral("Файл SXF - %1\n").arg(source) +
                                                             shortfall +
                                                             QStringLiteral("\nВыходная ЦКМ (F20S) - ") +
                                                             QFileInfo(pathOut).absoluteFilePath());
                ++shortFiles;
            }
        }
        if (h != 0 && sourceSkipped) {
            // Passed over: the box at the end of the batch names it.
            ++failed;
        } else if (h != 0) {
            // The box says why and about which file: the protocol may be unwritable too.
            // A set a window holds is the whole reason: the source is not at fault.
            QString text;
            if (outputHeld) {
                text = failureFile + QStringLiteral(": ") + failureReason +
                       QStringLiteral("\nПреобразование не выполнено");
            } else {
                text = QStringLiteral("Прерван процесс конвертирования файла SXF - %1!").arg(source);
                if (!failureMessage.isEmpty()) text += QLatin1Char('\n') + failureMessage;
                if (!failureReason.isEmpty())
                    text += QLatin1Char('\n') + failureFile + QStringLiteral(": ") + failureReason;
            }
            ShowWarning(QStringLiteral("Ошибка!"), text);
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
    recordsIndexed = false;
    deadRecords.clear();

    const QString folder = info.absolutePath();
    if (OpenSource(source) != 0) return -1;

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
        // The set is the one the answer gives (F20SSetNames: another suffix stays part of
        // its name), with its protocol: the question before a replacement names those
        // files as they lie on disk, not the name typed, and none is asked about for a set
        // that is then refused.
        const auto refusal = [this](const QStringList& outputs) {
            if (HasNoBaseName(outputs[0])) return int(kErrOpenFile);
            const int refused = refuseOutput ? refuseOutput(outputs[3]) : 0;
            return refused != 0 ? refused : TSetHold::RefuseReplacing(QFile::encodeName(outputs[0]).toStdString(), nullptr);
        };
        const auto filesOf = [this, &refusal](const QString& chosen) {
            const QStringList outputs = OutputFiles(chosen);
            return refusal(outputs) != 0 ? QStringList() : outputs;
        };
        QStringList agreed;
        out = parentWindow ? parentWindow->SaveFileNameOf(QStringLiteral("Сохранить файл"), dir + name, filter,
                                                          filesOf, &agreed)
                           : QString();
        if (out.isEmpty()) {
            AbortConversion(kOpenSource);
            return -1;
        }
        const QStringList outputs = OutputFiles(out);
        // A set of hidden files with no name of their own (".p06") is not made.
        if (HasNoBaseName(outputs[0])) {
            NoteFailure(out, QStringLiteral("не задано имя файла"));
            outputHeld = true;
            AbortConversion(QString());
            return -1;
        }
        // A set that a map holds is refused before the user is asked about replacing it.
        if (const int refused = refusal(outputs); refused != 0) {
            NoteFailure(RefusedFile(outputs[0]), RefusalReason(refused, outputs[0]));
            outputHeld = true;
            AbortConversion(QString());
            return -1;
        }
        // Nor over a file a window shows that is no set's (a region's passport, a
        // raster's world file, a document open on an earlier protocol).
        for (const QString& file : outputs) {
            if (const int code = refuseOutput ? refuseOutput(file) : RefuseWritingOverHeldFile(file); code != 0) {
                NoteFailure(RefusedFile(file), RefusalReason(code, file));
                outputHeld = true;
                AbortConversion(QString());
                return -1;
            }
        }
        // The members of the set and the protocol the dialog's question did not name are
        // replaced only with a "yes" that names them.
        if (!AllAgreed(outputs, agreed) && !ConfirmReplacing(parentWindow, outputs)) {
            AbortConversion(QString());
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
        // In a batch nobody confirmed these names: a set of which any member exists (in
        // any letter case), an existing protocol, or a set written earlier in this run, is
        // kept and this file fails.
        const QString absolute = QFileInfo(out).absoluteFilePath();
        QStringList outputs = OutputFiles(out);
        outputs.move(3, 0);  // the passport named first when it is there
        const QStringList existing = ExistingFiles(outputs);
        if (!existing.isEmpty() || writtenOutputs.contains(absolute)) {
            const QString taken =
                existing.isEmpty() ? absolute : QFileInfo(existing.first()).absoluteFilePath();
            // Told once for the whole batch, at its end, with the others passed over.
            skippedSources << QStringLiteral("%1 (%2)").arg(source, taken);
            sourceSkipped = true;
            AbortConversion(QString());
            return -1;
        }
    }
    // The set is named from the answer in any of its suffixes, or none, and replaces the
    // files of those names as they lie on disk.
    pathOut = OutputFiles(out)[3];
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
            NoteFailure(path, fileKti->errorString());
            ShowWarning(QStringLiteral("Ошибка!"),
                        QStringLiteral("Ошибка открытия технологического файла %1.").arg(path));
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
    const QString kharName =
        userMapKind == 9 ? QStringLiteral("/imp_oto_khar.txt") : QStringLiteral("/imp_khar.txt");
    if (open(QFileInfo(objPath).absolutePath() + kharName, QStringLiteral("Поиск файла imp_khar.txt"),
             linesKtiKhar)
            .isEmpty()) {
        ktiTableName.clear();
        return -1;
    }
    IndexCodeTables();
    ktiScale = pasport.Scale;
    ktiTableName = name;
    return 0;
}

QStringList QKonvSXF_F20M::OutputFiles(const QString& path) const {
    const TF20SSetNames names =
        F20SSetNames(path, extOut.size() >= 2 ? extOut.right(2) : QStringLiteral("06"));
    return {FileOnDisk(names.Records()), FileOnDisk(names.Semantics()), FileOnDisk(names.Metric()),
            FileOnDisk(names.Passport()), FileOnDisk(names.Protocol())};
}

int QKonvSXF_F20M::OpenOutputFiles(const QString& path) {
    const QStringList files = OutputFiles(path);
    struct Out {
        QString name;
        std::unique_ptr<QFile>* file;
        const char* text;
    };
    const Out outs[] = {
        {files[0], &fileS, "Прерван процесс конвертирования: Ошибка открытия исходного файла справки!"},
        {files[1], &fileH, "Прерван процесс конвертирования: Ошибка открытия исходного файла семантики!"},
        {files[2], &fileM, "Прерван процесс конвертирования: Ошибка открытия исходного файла метрики!"},
        {files[3], &fileP, "Прерван процесс конвертирования: Ошибка открытия исходного файла паспорта!"},
        {files[4], &fileProtocol, "Прерван процесс конвертирования: Ошибка открытия файла протокола!"},
    };
    // The new set is written under temporary names; the files of an old set with these
    // names stay as they are until the new one is whole (CommitOutputs).
    QStringList finals;
    for (const Out& o : outs) finals << o.name;
    if (!outputs.Create(finals)) {
        NoteFailure(outputs.ErrorFile(), outputs.ErrorText());
        // A set a map holds is refused by the hold: that alone is the reason told.
        outputHeld = outputs.Refusal() != 0;
        const qsizetype i = std::max<qsizetype>(0, finals.indexOf(outputs.ErrorFile()));
        AbortConversion(outputHeld ? QString() : QString::fromUtf8(outs[i].text));
        return -1;
    }
    for (int i = 0; i < 5; ++i) {
        const Out& o = outs[i];
        *o.file = std::make_unique<TLimitedFile>(outputs.Temp(i), &writeLimit, outputBuffer);
        const QIODevice::OpenMode mode =
            o.file == &fileProtocol ? QIODevice::WriteOnly | QIODevice::Text : QIODevice::ReadWrite;
        if (!(*o.file)->open(mode)) {
            NoteFailure(o.name, (*o.file)->errorString());
            AbortConversion(QString::fromUtf8(o.text));
            return -1;
        }
    }
    protocol.setDevice(fileProtocol.get());
    return 0;
}

int QKonvSXF_F20M::OpenSource(const QString& source) {
    // Opened for reading only: the source is never changed, and a read-only folder or file
    // converts. The records are marked converted apart from it (MarkRecordDead).
    auto file = std::make_unique<QFile>(source);
    if (!file->open(QIODevice::ReadOnly)) {
        NoteFailure(source, file->errorString());
        return -1;
    }
    fileSxf = std::move(file);
    sizeSxf = fileSxf->size();
    for (TSourceWindow& w : sourceWindows) w.size = 0;
    return 0;
}

qint64 QKonvSXF_F20M::ReadSourceBytes(qint64 pos, unsigned char* data, qint64 n) const {
    // Straight from the file at pos (a file that is not open has no handle and fails).
    const int handle = fileSxf->handle();
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(handle, data + done, size_t(n - done), off_t(pos + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool QKonvSXF_F20M::ReadSource(qint64 pos, void* data, qint64 n) const {
    if (!fileSxf || pos < 0 || n < 0) return false;
    if (n == 0) return true;
    auto* bytes = static_cast<unsigned char*>(data);
    // The bytes come from one of two windows of the file: the pass through the records
    // reads front to back within one, the look-ups elsewhere (a label's record, the index
    // of own numbers) refill the other, so that neither drives the other out. A file cut
    // short since it was opened ends the read with false like any file that ends early.
    TSourceWindow* hit = nullptr;
    for (TSourceWindow& w : sourceWindows)
        if (w.size > 0 && w.file == fileSxf.get() && pos >= w.at && n <= w.size - (pos - w.at)) hit = &w;
    if (hit == nullptr && n > kSourceWindow) {
        if (ReadSourceBytes(pos, bytes, n) != n) return false;
    } else {
        if (hit == nullptr) {
            hit =
                sourceWindows[0].lastUse <= sourceWindows[1].lastUse ? &sourceWindows[0] : &sourceWindows[1];
            hit->bytes.resize(size_t(kSourceWindow));
            hit->size = 0;
            // A few kilobytes before the read come too: a record's characteristics are
            // read before its metric, which lies in front of them, so a record across the
            // end of one window is read whole from the next.
            const qint64 back = std::min({pos, kSourceWindowBack, kSourceWindow - n});
            const qint64 got = ReadSourceBytes(pos - back, hit->bytes.data(), kSourceWindow);
            if (got < back + n) return false;
            hit->file = fileSxf.get();
            hit->at = pos - back;
            hit->size = got;
        }
        hit->lastUse = ++sourceClock;
        std::memcpy(bytes, hit->bytes.data() + (pos - hit->at), size_t(n));
    }
    // The identifiers of converted records within the bytes read read as -1. Most reads
    // lie past the last mark (the pass walks the file front to back).
    if (deadRecords.empty() || pos >= deadRecords.back() + 4) return true;
    for (auto it = std::lower_bound(deadRecords.begin(), deadRecords.end(), pos - 3);
         it != deadRecords.end() && *it < pos + n; ++it)
        for (qint64 b = std::max(*it, pos); b < std::min(*it + 4, pos + n); ++b) bytes[b - pos] = 0xFF;
    return true;
}

bool QKonvSXF_F20M::MarkRecordDead(qint64 pos) {
    if (!fileSxf || pos < 0 || pos > sizeSxf - 4) return false;
    if (deadRecords.empty() || pos > deadRecords.back()) {
        // Room for a mark on every record at once: the list grows without copies.
        if (deadRecords.capacity() == 0)
            deadRecords.reserve(size_t(std::clamp<qint64>(descriptor.RecordCount, 16, sizeSxf / 32 + 16)));
        deadRecords.push_back(pos);
    } else {
        const auto it = std::lower_bound(deadRecords.begin(), deadRecords.end(), pos);
        if (*it != pos) deadRecords.insert(it, pos);
    }
    return true;
}

void QKonvSXF_F20M::NoteFailure(const QString& file, const QString& reason) {
    if (!failureReason.isEmpty()) return;
    failureFile = file;
    failureReason = reason;
}
