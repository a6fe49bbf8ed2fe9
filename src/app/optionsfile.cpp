#include "app/optionsfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include "model/replacedfile.h"

namespace {

// The first non-blank byte of a line at [a, b), or 0 for a blank line.
char FirstByte(const QByteArray& bytes, qsizetype a, qsizetype b) {
    for (qsizetype i = a; i < b; ++i)
        if (bytes[i] != ' ' && bytes[i] != '\t' && bytes[i] != '\r') return bytes[i];
    return 0;
}

// The offset just past the line that holds `pos`.
qsizetype NextLine(const QByteArray& bytes, qsizetype pos) {
    const qsizetype eol = bytes.indexOf('\n', pos);
    return eol < 0 ? bytes.size() : eol + 1;
}

// The body of the first "[name]" section: from the line after its header line to the
// next header line, as [begin, end) offsets; false when there is no such header. A
// header is a line that begins with "[" (blanks aside): a "[" inside a value or a
// comment ("; units [m]", "Name=a[1]") is text of that line, not the end of the section.
bool SectionBody(const QByteArray& bytes, const QByteArray& header, qsizetype* begin, qsizetype* end) {
    qsizetype pos = 0;
    qsizetype b = -1;
    while (pos < bytes.size()) {
        const qsizetype next = NextLine(bytes, pos);
        const qsizetype at = bytes.indexOf(header, pos);
        if (at >= 0 && at < next && FirstByte(bytes, pos, at) == 0) {
            b = next;
            break;
        }
        pos = next;
    }
    if (b < 0) return false;
    qsizetype e = b;
    while (e < bytes.size() && FirstByte(bytes, e, NextLine(bytes, e)) != '[') e = NextLine(bytes, e);
    *begin = b;
    *end = e;
    return true;
}

// The key of a line of a section, without the blanks around it, and the offset of its
// "=" in the line (-1 when it has none, the whole line then being the key). A blank line
// or a comment (";" or "#" first, as the settings class reads them) has no key.
QString KeyOfLine(const QByteArray& line, qsizetype* eq) {
    *eq = line.indexOf('=');
    const QByteArray name = (*eq < 0 ? line : line.left(*eq)).trimmed();
    if (name.startsWith(';') || name.startsWith('#')) return QString();
    if (*eq < 0 && line.trimmed().isEmpty()) return QString();
    return QString::fromUtf8(name);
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
        qsizetype eq = -1;
        // Blanks around the name (an aligned hand edit, configparser's "key = value")
        // are no part of it: the key is looked up and written back by its name.
        const QString key = KeyOfLine(bytes.mid(a, b - a), &eq);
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
        qsizetype eq = -1;
        const QString key = KeyOfLine(line, &eq);
        if (eq < 0 || key.isEmpty()) return;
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
        qsizetype eq = -1;
        const QString key = KeyOfLine(line, &eq);
        if (!key.isEmpty() && wanted.contains(key) && !done.contains(key)) {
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
    // Nothing to change: the file is not touched (a read-only copy serves as well).
    if (out == bytes) return true;

    // Whole or not at all, through the program's writer of single files.
    return ReplaceFileWith(path_, out, reason);
}
