// Builds the help collection the help viewer is started with: registers the compressed
// help file in a new collection file.
//
//   tervan_helpcollection <collection.qhc> <help.qch>

#include <QCoreApplication>
#include <QFile>
#include <QHelpEngineCore>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tervan_helpcollection <collection.qhc> <help.qch>\n");
        return 2;
    }
    const QString collection = QString::fromLocal8Bit(argv[1]);
    QFile::remove(collection);
    QHelpEngineCore engine(collection);
    engine.setReadOnly(false);
    if (!engine.setupData() || !engine.registerDocumentation(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "tervan_helpcollection: %s\n", qPrintable(engine.error()));
        return 1;
    }
    return 0;
}
