// qzrs: prints a record set saved in the ADO XML persistence format as a table with its field
// types, optionally filtered, sorted and narrowed to some fields. For whoever integrates a
// server with the module: it reads a result exactly as the module does.
//
// Exit status: 0 printed, 1 the input is refused (unreadable file, not a record set, a bad
// filter, sort or field), 2 wrong use of the command line.

#include "RecordsetTable.h"
#include "data/AdoXml.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr qint64 kMaxInputBytes = 256LL * 1024 * 1024;

int refuse(const QString& reason) {
    QTextStream(stderr) << "qzrs: " << reason << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzrs"));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Prints a record set in the ADO XML persistence format as a table."));
    options.addHelpOption();
    options.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the record set file"));
    const QCommandLineOption filter(QStringLiteral("filter"), QStringLiteral("a record-set filter"),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption sort(QStringLiteral("sort"), QStringLiteral("a record-set sort"),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption fields(QStringLiteral("fields"),
                                    QStringLiteral("fields to show, separated by commas"),
                                    QStringLiteral("A,B"));
    options.addOptions({filter, sort, fields});
    const bool parsed = options.parse(QCoreApplication::arguments());
    // Asked for help, the usage is the answer, whatever else is on the line.
    if (parsed &&
        (options.isSet(QStringLiteral("help")) || options.isSet(QStringLiteral("help-all"))))
        options.showHelp(0);
    if (!parsed || options.positionalArguments().size() != 1) {
        const QString problem = options.errorText().isEmpty()
                                    ? QStringLiteral("exactly one FILE is needed")
                                    : options.errorText();
        QTextStream(stderr) << "qzrs: " << problem << '\n' << options.helpText();
        return 2;
    }

    QFile file(options.positionalArguments().first());
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    if (file.size() > kMaxInputBytes)
        return refuse(
            QStringLiteral("%1: larger than %2 bytes").arg(file.fileName()).arg(kMaxInputBytes));
    QString reason;
    // The file's bytes are read as they are and let go as soon as their rows are read.
    const ado::RecordsetPtr recordset = ado::XmlBytesToRecordset(file.readAll(), &reason);
    file.close();
    if (!recordset)
        return refuse(QStringLiteral("%1: %2").arg(file.fileName(), reason));
    try {
        if (options.isSet(filter))
            recordset->SetFilter(options.value(filter));
        if (options.isSet(sort))
            recordset->SetSort(options.value(sort));
        const QStringList chosen = options.isSet(fields)
                                       ? options.value(fields).split(u',', Qt::SkipEmptyParts)
                                       : QStringList();
        QTextStream out(stdout);
        qzrs::WriteTable(*recordset, chosen, out);
    } catch (const ado::Error& error) {
        return refuse(QString::fromStdString(error.what()));
    }
    return 0;
}
