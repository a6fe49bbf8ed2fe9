#pragma once
// The options file "tervan_options.ini" as the options editor sees it: the keys of
// section OPTIONS in file order, their values, the group and description of section
// TEXT, and writing new values back in place.
//
// The file is read and written as text rather than through the settings class, so a
// description holding a comma stays one text, every line keeps its place and line end,
// and a write never leaves a half-written file.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class OptionsFile {
public:
    explicit OptionsFile(QString path);

    // The keys of section OPTIONS in file order, as written before their "=" without
    // the blanks around them (an empty list when the file does not open or has no
    // "[OPTIONS]" header line). The section ends at the next header line; blank lines
    // and comments (";" or "#" first) hold no key.
    QStringList ScanKeys() const;
    // The value of a key in section OPTIONS, or the default.
    QString Value(const QString& key, const QString& defaultValue) const;
    // The entry of a key in section TEXT ("group-description"), or the default.
    QString Text(const QString& key, const QString& defaultValue) const;
    // Replaces the values of the given keys in section OPTIONS, keeping every other
    // byte of the file; decimal commas are written as points, and a line written takes
    // the form "key=value" the file's readers need (a blank after "=" would hide the
    // value from the option reader). A file whose bytes would not change is not written.
    // False when the file cannot be read or written (the old file then stays as it was; *reason, when
    // given, says why in the system's words).
    bool WriteValues(const QList<QPair<QString, QString>>& values, QString* reason = nullptr);

    const QString& Path() const { return path_; }

private:
    bool Load(QByteArray& bytes) const;
    // Lines of a section: offsets of each "key=value" line of the section's body.
    QMap<QString, QString> Section(const QByteArray& bytes, const QByteArray& header) const;

    QString path_;
};
