#pragma once
// What a writer of a whole map set replaces, and what the user must agree to first.
//
// A set copied from Windows, or a name typed in other letters than the files have
// ("U2.PPC" over u2.ppc), names files that lie on disk in another spelling: the set is
// replaced under the names it has, never beside itself, and only after a "yes" to a
// question that names each file that is there.

#include <QString>
#include <QStringList>
#include <string>

// The member `letter` ('p', 's', 'm', 'h') of the set of `path` as it lies on disk, in any
// spelling: for `path`'s own letter `path` itself when it exists; else the file of the
// folder matching the member's name whatever its case; else the name it would have
// (`path` itself for its own letter). Empty for a path that names no set.
std::string SetMemberOnDisk(const std::string& path, char letter);

// The files of `finals` that lie on disk and that the user has not agreed to replace yet:
// none when `confirmed`, the name the caller's file dialog or own question confirmed,
// lies on disk as the set's passport `passport` (the set that name opens is what the
// user agreed to); else every one that exists.
QStringList UnconfirmedReplacements(const QStringList& finals, const QString& confirmed, const QString& passport);

// The question naming them: "Файл %1 уже существует, заменить?" for one file, "Файлы %1
// уже существуют, заменить?" for several, their names one after another.
QString ReplaceQuestion(const QStringList& files);
