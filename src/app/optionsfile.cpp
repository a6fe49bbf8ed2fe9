#include "app/optionsfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include "model/replacedfile.h"

namespace {

// The body of the first "[name]" section: from the line after the header to the next
// "[", as [begin, end) offsets; false when there is no such header.
bool SectionBody(const QByteArray& bytes, const QByteArray& header, qsizetype* begin, qsizetype* end) {
    const qsizetype h = bytes.indexOf(header);
    if (h < 0) return false;
    qsizetype b = bytes.indexOf('\n', h);
    b = b < 0 ? bytes.size() : b + 1;
    qsizetype e = bytes.indexOf('[', b);
    *begin = b;
    *end = e < 0 ? bytes.size() : e;
    return true;
}

// Each line of a body, without its line end.
template <typename F>
void ForEachLine(const QByteArray& bytes, qsizetype begin, qsizetype end, F&& f) {
    qsizetype pos = begin;
    while (pos < end) {
        qsizetype eol = bytes.indexOf('\n', pos);
        if (eol < 0 || eol > end) eol = end;
        qsizetype stop = eol;
        if (stop > pos && bytes[stop - 1] == '\r') --stop;
        f(pos, stop);
        pos = eol + 1;
    }
}

}  // namespace

OptionsFile::OptionsFile(QString path) : path_(std::move(path)) {}

bool OptionsFile::Load(QByteArray& bytes) const {
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return true;
}

QStringList OptionsFile::ScanKeys() const {
    QStringList keys;
    QByteArray bytes;
    if (!Load(bytes)) return keys;
    qsizetype begin = 0, end = 0;
    if (!SectionBody(bytes, "[OPTIONS]", &begin, &end)) return keys;
    ForEachLine(bytes, begin, end, [&](qsizetype a, qsizetype b) {
        if (b <= a) return;
        const QByteArray line = bytes.mid(a, b - a);
        const qsizetype eq = line.indexOf('=');
        // Blanks around the name (an aligned hand edit, configparser's "key = value")
        // are no part of it: the key is looked up and written back by its name.
        const QString key = QString::fromUtf8(eq < 0 ? line : line.left(eq)).trimmed();
        if (!key.isEmpty()) keys.append(key);
    });
    return keys;
}

QMap<QString, QString> OptionsFile::Section(const QByteArray& bytes, const QByteArray& header) const {
    QMap<QString, QString> out;
    qsizetype begin = 0, end = 0;
    if (!SectionBody(bytes, header, &begin, &end)) return out;
    ForEachLine(bytes, begin, end, [&](qsizetype a, qsizetype b) {
        const QByteArray line = bytes.mid(a, b - a);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) return;
        const QString key = QString::fromUtf8(line.left(eq)).trimmed();
        if (!out.contains(key)) out.insert(key, QString::fromUtf8(line.mid(eq + 1)).trimmed());
    });
    return out;
}

QString OptionsFile::Value(const QString& key, const QString& defaultValue) const {
    QByteArray bytes;
    if (!Load(bytes)) return defaultValue;
    return Section(bytes, "[OPTIONS]").value(key, defaultValue);
}

QString OptionsFile::Text(const QString& key, const QString& defaultValue) const {
    QByteArray bytes;
    if (!Load(bytes)) return defaultValue;
    return Section(bytes, "[TEXT]").value(key, defaultValue);
}

bool OptionsFile::WriteValues(const QList<QPair<QString, QString>>& values, QString* reason) {
    if (values.isEmpty()) return true;
    QByteArray bytes;
    {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly)) {
            if (reason) *reason = f.errorString();
            return false;
        }
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            if (reason) *reason = f.errorString();
            return false;
        }
    }
    QMap<QString, QString> wanted;
    for (const auto& [key, value] : values) {
        QString v = value.trimmed();
        v.replace(QLatin1Char(','), QLatin1Char('.'));
        wanted.insert(key, v);
    }
    qsizetype begin = 0, end = 0;
    if (!SectionBody(bytes, "[OPTIONS]", &begin, &end)) {
        // Changed on disk since the editor read it: nothing of it is written over.
        if (reason) *reason = QCoreApplication::translate("OptionsFile", "в файле нет раздела [OPTIONS]");
        return false;
    }
    QByteArray out = bytes.left(begin);
    QSet<QString> done;
    ForEachLine(bytes, begin, end, [&](qsizetype a, qsizetype b) {
        QByteArray line = bytes.mid(a, b - a);
        const qsizetype eq = line.indexOf('=');
        const QString key = QString::fromUtf8(eq < 0 ? line : line.left(eq)).trimmed();
        if (eq >= 0 && wanted.contains(key) && !done.contains(key)) {
            // Written in the form every reader of the file takes: no blank around "=".
            line = key.toUtf8() + '=' + wanted.value(key).toUtf8();
            done.insert(key);
        }
        // Keep the line's own end: none, "\n" or "\r\n".
        qsizetype eol = bytes.indexOf('\n', b);
        const qsizetype lineEnd = (eol < 0 || eol > end) ? end : eol + 1;
        out += line + bytes.mid(b, lineEnd - b);
    });
    out += bytes.mid(end);

    // Whole or not at all, through the program's writer of single files.
    return ReplaceFileWith(path_, out, reason);
}
