/*
 * The default save chooser for commands that write several files under one chosen name; a refused
 * replacement ends it like a cancel.
 */
#include "model/tuserprompter.h"

#include "model/userfiles.h"

QString TUserPrompter::SaveFileNameOf(const QString& title, const QString& proposed, const QString& filter,
                                      const FilesOfName& filesOf, QStringList* agreed) {
    if (agreed) agreed->clear();
    const QString name = SaveFileName(title, proposed, filter);
    if (name.isEmpty() || !filesOf) return name;
    const QStringList files = filesOf(name);
    if (!ConfirmReplacing(this, files, name)) return QString();
    // Without `filesOf` the name is returned but this list stays empty.
    if (agreed) *agreed = ExistingFiles(files);
    return name;
}
