/*
 * Holds the import run's message, protocol and table-loading code. Messages go to a box, through
 * the run's dialogs or the prompter, and also become a protocol line while protocolOpen is
 * nonzero. The protocol is an appended text file that OpenProtocol must open first; until then,
 * and after a failed write, lines are silently dropped. LoadTables fills the code, attribute,
 * height and layer texts from four files in one folder.
 */
#include "import/shape/shp_f20s.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "import/shape/shp_dialogs.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"

namespace {

const char* const kTitle = "shp_f20s";

}  // namespace

shp_f20s::shp_f20s(TUserPrompter* prompter, QObject* parent) : QObject(parent), prompter_(prompter) {}

shp_f20s::~shp_f20s() {
    CloseShapeFiles();
    CloseOutFiles();
    CloseProtocol();
}

// Picks one receiver for the box: errorShown_ when set, else the prompter. With neither, the text
// still reaches an open protocol.
void shp_f20s::ErrorMessage(int kind, const QString& path) {
    QString text;
    switch (kind) {
    case kOpenError: text = tr(" Ошибка открытия файла "); break;
    case kReadError: text = tr(" Ошибка чтения файла "); break;
    default: text = tr(" Ошибка записи файла "); break;
    }
    text += path;
    if (errorShown_ != nullptr)
        errorShown_->ErrorMessage(text);
    else if (prompter_ != nullptr)
        prompter_->Message(TUserPrompter::Icon::Critical, QString::fromUtf8(kTitle), text);
    if (protocolOpen != 0) Protocol({text});
}

void shp_f20s::ShowFinished() {
    if (prompter_ != nullptr)
        prompter_->Message(TUserPrompter::Icon::Information, QString::fromUtf8(kTitle),
                           tr("\n Преобразование завершено"));
}

bool shp_f20s::OpenProtocol(const QString& path) {
    CloseProtocol();
    // Must be taken before the open below, which creates a file that does not exist; afterwards
    // the answer would always be that it was there.
    protocolMade_ = !QFileInfo::exists(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        protocolOpen = 0;
        return false;
    }
    protocolFile = std::move(file);
    protocolOpen = 1;
    return true;
}

void shp_f20s::CloseProtocol() {
    if (protocolFile) protocolFile->close();
    protocolFile.reset();
    protocolOpen = 0;
}

void shp_f20s::Protocol(const QStringList& lines) {
    if (protocolOpen == 0 || !protocolFile) return;
    QTextStream out(protocolFile.get());
    for (const QString& line : lines) out << line << '\n';
    // Pushes the buffered text out now, so that a failed write shows in the status checked next
    // and not at some later call.
    out.flush();
    if (out.status() == QTextStream::Ok) return;
    // The disk took no more (or the file went): the lines are lost. The user is told
    // once, no further line is tried, and a protocol this run made and left empty goes.
    const QString path = protocolFile->fileName();
    // Closing before the report also stops a recursion: ErrorMessage calls Protocol while
    // protocolOpen is nonzero, and that write would fail again.
    CloseProtocol();
    if (protocolMade_ && QFileInfo(path).size() == 0) QFile::remove(path);
    ErrorMessage(kWriteError, path);
}

int shp_f20s::LoadTables(const QString& folder) {
    const char* const names[] = {"KL_KODI.TXT", "ATRIBUTI_F20S.TXT", "SHP_F20S(height).TXT", "NAME_SLOI.TXT"};
    // The texts are gathered here and assigned to the members only after all four files opened, so
    // a failure leaves the previously loaded tables as they were.
    QString texts[4];
    for (int i = 0; i < 4; ++i) {
        const QString path = folder + "/" + QString::fromLatin1(names[i]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            if (prompter_ != nullptr)
                prompter_->Message(
                    TUserPrompter::Icon::Warning, QString::fromUtf8(kTitle),
                    tr("Не открывается технологический файл ") + QFileInfo(path).absoluteFilePath());
            return -1;
        }
        texts[i] = QString::fromUtf8(file.readAll());
    }
    // KL_KODI.TXT holds the point, line and area codes, cut at '#'; without a '#' every
    // section is the whole text.
    const QString& codes = texts[0];
    const int first = codes.indexOf('#');
    if (first < 0) {
        pointCodes = lineCodes = areaCodes = codes;
    } else {
        pointCodes = codes.left(first);
        const int second = codes.indexOf('#', first + 1);
        if (second < 0) {
            lineCodes = codes.mid(first + 1);
            areaCodes.clear();
        } else {
            // For "ab#cd#ef#gh", first is 2 and second is 5, so mid(3, 2) gives "cd"; third is 8,
            // so the areas get mid(6, 2), "ef". Whatever follows a third '#' is ignored.
            lineCodes = codes.mid(first + 1, second - first - 1);
            const int third = codes.indexOf('#', second + 1);
            areaCodes = third < 0 ? codes.mid(second + 1) : codes.mid(second + 1, third - second - 1);
        }
    }
    attrTable = texts[1];
    heightTable = texts[2];
    layerTable = texts[3];
    return 0;
}

QString shp_f20s::TablesFolder(const TResFStore& resources) {
    return QFile::decodeName(resources.ResolveIniPath("KTI_SHP_F20S", "SHP_PRIZN_XA", "NoFound").c_str());
}

QDate shp_f20s::RunDate() const { return runDate.isValid() ? runDate : QDate::currentDate(); }

// Unlike ErrorMessage, this takes a finished text and shows it through the prompter even while
// errorShown_ is set.
void shp_f20s::Report(const QString& text) {
    if (prompter_ != nullptr)
        prompter_->Message(TUserPrompter::Icon::Critical, QString::fromUtf8(kTitle), text);
    if (protocolOpen != 0) Protocol({text});
}
