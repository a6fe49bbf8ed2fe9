#pragma once
// The user list "listPersons.ini" of the base folder.
//
// Passwords are never kept in the clear: `pass` holds a salted, iterated hash
// (PBKDF2-HMAC-SHA256). A plain value found in the file is hashed and written back
// the first time the list is read.

#include <QList>
#include <QString>

class QSettings;

struct TPerson {
    QString name = QStringLiteral("NoData");
    QString pass = QStringLiteral("NoData");  // the stored hash, or "NoData"
    int positions = -1;
};

class TListPersons {
public:
    TListPersons(const QString& folder, const QString& secondFolder);

    // Reads the list from "listPersons.ini" in the folder; empty when the file or its
    // group LIST_PERSONS is missing, and when the file counts more persons than its bytes
    // can hold (Problem() then says so, and the file is left as it is).
    QList<TPerson> ReadList();

    const QList<TPerson>& Persons() const { return persons; }
    // Why the last read refused the file, for the user; empty when it did not.
    const QString& Problem() const { return problem_; }

    // The entries of an open list file as they stand, passwords untouched, and in
    // `plain` the indices of those whose password is still in the clear. False (and
    // nothing in the lists) when the file of `fileBytes` bytes counts more entries than
    // it can hold.
    static bool ReadEntries(QSettings& settings, qint64 fileBytes, QList<TPerson>* list, QList<int>* plain);

    // The stored form of a password.
    static QString HashPassword(const QString& password);
    // Whether a typed password matches a stored hash (false for any other stored value).
    static bool CheckPassword(const QString& password, const QString& stored);
    static bool IsHashed(const QString& stored);

    QList<TPerson> persons;

private:
    QString folder_;
    QString secondFolder_;
    QString problem_;
};
