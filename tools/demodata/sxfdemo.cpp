/*
 * Sets up SXF import for the demo base and runs it on a real sheet. WriteSxfDemo makes sure the
 * ini file names a table folder and fills it with the conversion rules. ConvertSxfDemoSheet later
 * reads the same key, so the tables must be written first. It converts a copy of the sheet with no
 * dialogs, a prompter giving fixed answers in the user's place.
 */
#include "sxfdemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/tresfstore.h"
#include "model/tuserprompter.h"
#include "topoclasses.h"

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Object rules of user maps "SXF code*localisation=F20S code*kind".
const char* const kUserMapObjects =
    "31120000*0=31120000*2\n31120000*1=31120000*3\n31410000*1=31410000*3\n31431000*2=31431000*1\n"
    "41100000*1=41100000*3\n44100000*2=44100000*1\n51100000*0=51100000*2\n51200000*2=51200000*1\n"
    "61100000*0=61230000*2\n61200000*0=61200000*2\n62131000*0=62131000*2\n71100000*1=71100000*3\n"
    "71111110*1=71111110*3\n91000000*3=91000000*4\n91000000*5=91000000*7\n";

// Characteristic rules of user maps: the name, absolute height and the label link pass.
const char* const kUserMapCharacteristics = "@9=9\n*=*\n@4=4\n*=*\n@218=18\n*=*\n";

// Answers the converter's questions as a user taking every proposal would: a digital
// map, the proposed output name; its boxes are kept for the caller.
class AcceptingPrompter : public TUserPrompter {
public:
    // An empty answer stands for a cancelled dialog. Only the save name is accepted, and each
    // yes/no or text question is declined.
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString& proposed, const QString&) override {
        return proposed;
    }
    QString ExistingFolder(const QString&, const QString&) override { return {}; }
    // Messages are collected instead of shown; they become the error text when the conversion
    // fails.
    void Message(Icon, const QString&, const QString& text) override { messages << text; }
    bool Ask(const QString&, const QString&) override { return false; }
    bool InputText(const QString&, const QString&, QString&) override { return false; }
    QStringList messages;
};

}  // namespace

// An existing folder name in the ini file is kept and its tables are overwritten. The value is
// trimmed of trailing spaces and carriage returns first, so a blank one counts as missing.
bool WriteSxfDemo(const std::string& base, const std::string& technologicalIni) {
    std::string named = TResFStore::ReadIniValue("SXF", "ImpExpSXF", "", technologicalIni);
    while (!named.empty() && (named.back() == '\r' || named.back() == ' ')) named.pop_back();
    QString tables = QString::fromLocal8Bit(named.c_str());
    bool ok = true;
    if (tables.isEmpty()) {
        tables = QDir(QString::fromStdString(base)).absoluteFilePath("SXF");
        QFile ini(QString::fromStdString(technologicalIni));
        ok = ini.open(QIODevice::Append) &&
             ini.write("\r\n[SXF]\r\nImpExpSXF=" + QFile::encodeName(tables) + "\r\n") > 0;
    }
    QDir().mkpath(tables);
    // Stops at the first failure: if the key could not be added to the ini file, no table is
    // written.
    return ok && Write(tables + "/imp_tk_100000.txt", QByteArray::fromStdString(TopoObjectCodeTable())) &&
           Write(tables + "/imp_khar.txt", QByteArray::fromStdString(TopoCharacteristicTable())) &&
           Write(tables + "/imp_oto_all.txt", kUserMapObjects) &&
           Write(tables + "/imp_oto_khar.txt", kUserMapCharacteristics);
}

// Returns early with error set on failure; passport is filled only when ok is true, while copy is
// set as soon as the copy is in place.
SxfDemoSheet ConvertSxfDemoSheet(const std::string& sxf, const std::string& folder,
                                 const std::string& technologicalIni) {
    SxfDemoSheet out;
    const QString source = QString::fromStdString(sxf);
    const QString dir = QString::fromStdString(folder);
    QDir().mkpath(dir);
    // The working copy the converter makes goes beside its input, so the input is a copy
    // in the demo folder: the shared sheet may lie in a read-only folder.
    const QString copy = QDir(dir).absoluteFilePath(QFileInfo(source).fileName());
    // When the sheet already lies in the demo folder, source and copy are the same file, and
    // removing the copy would delete the user's sheet.
    if (QFileInfo(copy) != QFileInfo(source)) {
        // QFile::copy refuses to overwrite, so the copy of an earlier run has to go first.
        QFile::remove(copy);
        if (!QFile::copy(source, copy)) {
            out.error = "could not copy " + sxf + " into " + folder;
            return out;
        }
        // The copy inherits the source's permissions; a read-only sheet would otherwise give a
        // read-only copy.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    }
    out.copy = copy.toStdString();
    const std::string tables = TResFStore::ReadIniValue("SXF", "ImpExpSXF", "NoFound", technologicalIni);
    AcceptingPrompter prompter;
    // The converter is given the prompter's address, so the prompter is declared before it and
    // outlives it.
    QKonvSXF_F20M converter({copy}, QFileInfo(QString::fromStdString(tables)).absoluteFilePath(), nullptr,
                            &prompter);
    const int failed = converter.ConvertFiles();
    // No failures is not enough: without a written output there is no passport to return, and
    // first() needs a non-empty list.
    if (failed != 0 || converter.writtenOutputs.isEmpty()) {
        out.error = prompter.messages.join(QLatin1Char(' ')).toStdString();
        return out;
    }
    out.passport = converter.writtenOutputs.first().toStdString();
    out.ok = true;
    return out;
}
