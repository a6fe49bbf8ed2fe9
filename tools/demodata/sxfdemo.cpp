#include "sxfdemo.h"

#include <QDir>
#include <QFile>

#include "model/tresfstore.h"

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Object rules "SXF code*localisation=F20S code*kind": the common objects of a
// topographic sheet keep their classifier codes.
const char* const kObjects =
    "31120000*0=31120000*2\n31120000*1=31120000*3\n31410000*1=31410000*3\n31431000*2=31431000*1\n"
    "41100000*1=41100000*3\n44100000*2=44100000*1\n51100000*0=51100000*2\n51200000*2=51200000*1\n"
    "61100000*0=61230000*2\n61200000*0=61200000*2\n62131000*0=62131000*2\n71100000*1=71100000*3\n"
    "71111110*1=71111110*3\n91000000*3=91000000*4\n91000000*5=91000000*7\n";

// Characteristic rules: the name, absolute height and the label link pass through.
const char* const kCharacteristics = "@9=9\n*=*\n@4=4\n*=*\n@218=18\n*=*\n";

}  // namespace

bool WriteSxfDemo(const std::string& base, const std::string& technologicalIni) {
    std::string named = TResFStore::ReadIniValue("SXF", "ImpExpSXF", "", technologicalIni);
    while (!named.empty() && (named.back() == '\r' || named.back() == ' ')) named.pop_back();
    QString tables = QString::fromLocal8Bit(named.c_str());
    bool ok = true;
    if (tables.isEmpty()) {
        tables = QDir(QString::fromStdString(base)).absoluteFilePath("SXF");
        QFile ini(QString::fromStdString(technologicalIni));
        ok = ini.open(QIODevice::Append) && ini.write("\r\n[SXF]\r\nImpExpSXF=" + QFile::encodeName(tables) + "\r\n") > 0;
    }
    QDir().mkpath(tables);
    return ok && Write(tables + "/imp_tk_100000.txt", kObjects) && Write(tables + "/imp_khar.txt", kCharacteristics) &&
           Write(tables + "/imp_oto_all.txt", kObjects) && Write(tables + "/imp_oto_khar.txt", kCharacteristics);
}
