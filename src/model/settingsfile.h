#pragma once
// The settings files in ini format the program writes whole: the workspace and its
// profiles, a group template, the workspace's files rewritten when the user folder moves,
// and the per-user settings file changed key by key.
//
// QSettings writes only by a file's name, through a save of its own whose buffered write
// fails on a full disk only at its flush, which that save does not check: it then puts a
// short or empty file in place of the old one and reports no error. The settings are
// therefore written into a scratch file of a folder of their own (in the system's temporary
// folder, else hidden beside the file: see scratchfolder.h), read back under another name
// and checked key by key: every key QSettings gives back by its key holds the value set
// (or kept), and a key removed is gone. Only bytes that passed go on to the file's one
// writer (ReplaceFileWith, or the temporary of a set of files written whole), which checks
// every write, flush and close before it replaces anything.
//
// A file that QSettings reads is changed as QSettings' own save changes it: lines it skips
// in reading (a byte order mark, a "#" note, a line without "=", bytes after the last
// entry) go, and an entry it reads but cannot give back by its key (one of an odd section
// such as "[]", a key whose spelling its save changes) is written as that save writes it.
// A failure says why in the system's words: the error of the step that failed, no space
// when the scratch's disk is full, or the key whose value the save would change.

#include <QByteArray>
#include <QString>

#include <functional>

class QSettings;
class QVariant;

// Whether a value QSettings reads back from a file is the value that was set: the same once
// the text read is taken back to the type set (numbers, sizes, points, flags), else the same
// text; an empty list set reads back as no value (QSettings' own save writes it as
// "@Invalid()").
bool SameSettingsValue(const QVariant& set, QVariant read);

// Sets the keys of a settings file being written.
using TSettingsFill = std::function<void(QSettings&)>;

// The bytes of an ini file that holds what `fill` sets: false when they could not be
// made whole (*reason, when given, says why). `target`: the file the bytes are for, beside
// which the scratch work is done when the system's temporary folder does not serve.
bool SettingsFileBytes(const TSettingsFill& fill, QByteArray* bytes, QString* reason = nullptr,
                       const QString& target = QString());

// The bytes of the ini file whose bytes are `old` after `change`, as QSettings' own save
// writes them (every entry of the old file kept as QSettings keeps it): checked that each
// key the change set reads back with its new value, each key it removed is gone, and every
// other key QSettings reads by its key from `old` keeps its value. False when they could
// not be made so (*reason, when given, says why). *changed tells whether the change
// changed any value: when it did not, *bytes are `old`. Everything removed gives an empty
// file. `target`: the file the bytes are for, as for SettingsFileBytes.
bool ChangedSettingsBytes(const QByteArray& old, const TSettingsFill& change, QByteArray* bytes, bool* changed,
                          QString* reason = nullptr, const QString& target = QString());

// Replaces `target` by an ini file that holds what `fill` sets, whole or not at all: false,
// the old file byte for byte, when it could not be written (*reason says why).
bool ReplaceSettingsFile(const QString& target, const TSettingsFill& fill, QString* reason = nullptr);
