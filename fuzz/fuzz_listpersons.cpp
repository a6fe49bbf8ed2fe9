// The user list "listPersons.ini": its entries read as start-up reads them (the hashing
// of passwords still in the clear, a fixed cost per password, is left out), and the
// stored password forms checked against a typed one.

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tlistpersons.h"
#include "fuzzsupport.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {
        "[LIST_PERSONS]\npersons\\size=2\npersons\\1\\name=ivanov\npersons\\1\\pass=secret\n"
        "persons\\1\\positions\\size=3\npersons\\2\\name=\xd0\xbf\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2\n",
        "[LIST_PERSONS]\npersons\\size=1\npersons\\1\\name=a\n"
        "persons\\1\\pass=pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n",
        "[LIST_PERSONS]\npersons\\size=200000000\npersons\\1\\pass=x\n",
        "[list_persons]\npersons\\size=1\n",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QString::fromStdString(fuzzsupport::WriteInput("listPersons.ini", data, size));
    QSettings settings(path, QSettings::IniFormat);
    QList<TPerson> list;
    QList<int> plain;
    const bool read = TListPersons::ReadEntries(settings, QFileInfo(path).size(), &list, &plain);
    if (!read && (!list.isEmpty() || !plain.isEmpty())) std::abort();
    if (qint64(list.size()) > qint64(size) / 5) std::abort();
    for (int i : plain)
        if (i < 0 || i >= list.size()) std::abort();
    // Stored forms with an iteration count are checked only where the count is small:
    // the derivation's cost is the point of it.
    for (const TPerson& p : list) {
        const QStringList parts = p.pass.split(QLatin1Char('$'));
        if (parts.size() == 4 && parts[1].toInt() > 2000) continue;
        (void)TListPersons::CheckPassword(QStringLiteral("secret"), p.pass);
    }
    return 0;
}
