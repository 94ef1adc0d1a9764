#include "checkcommand.h"

#include "checkreport.h"

#include "catalogue/mapsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

struct Request
{
    enum Kind { Check, Help, UsageError } kind = Check;
    QStringList paths;
    QString error;
};

Request parseArguments(const QStringList &arguments)
{
    Request request;
    bool options = true;
    for (const QString &argument : arguments) {
        if (options && argument == u"--")
            options = false;
        else if (options && (argument == u"--help" || argument == u"-h"))
            return {Request::Help, {}, {}};
        else if (options && argument.startsWith(u'-') && argument != u"-")
            return {Request::UsageError, {}, QStringLiteral("unknown option ") + argument};
        else
            request.paths.append(argument);
    }
    if (request.paths.isEmpty())
        return {Request::UsageError, {}, QStringLiteral("no launcher file or maps folder given")};
    return request;
}

} // namespace

QString checkHelpText()
{
    return QStringLiteral(
            "Usage: quorvane-check FILE...\n"
            "       quorvane-check DIR\n"
            "\n"
            "Reads Quorvane launcher files exactly as the launcher does and tells, for\n"
            "each, whether the launcher accepts it: under which mode row it is listed\n"
            "and which rows it adds, or which line breaks which rule. It also warns of\n"
            "the usual mistakes: spaces around the mode, a picture that is missing or\n"
            "that the launcher refuses to open, a map title left without a map name, a\n"
            "map name that looks like a title, a row named like a mode row, and\n"
            "non-ASCII text in UTF-8 without a byte-order mark.\n"
            "\n"
            "Given a single folder (the game's left4dead/maps), it checks every\n"
            "launcher entry in it, in the order the launcher lists them; an entry\n"
            "that is not a regular file is skipped without being opened. Entries\n"
            "whose names are not valid UTF-8, which the launcher leaves out, come\n"
            "last. Pictures are looked up in the folder of the launcher file. A\n"
            "file over 8 MiB is rejected unread, as the launcher leaves it out.\n"
            "\n"
            "Options:\n"
            "  -h, --help  show this help and end\n"
            "  --          end of options: every later argument is a file\n"
            "\n"
            "Exit status: 0 when every file is accepted, 1 when any is rejected or\n"
            "skipped, 2 for a usage error.\n");
}

int runCheck(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const Request request = parseArguments(arguments);
    if (request.kind == Request::Help) {
        out << checkHelpText();
        return 0;
    }
    if (request.kind == Request::UsageError) {
        err << "quorvane-check: " << request.error << "\nTry \"quorvane-check --help\".\n";
        return 2;
    }
    const QStringList &paths = request.paths;

    QList<QPair<QFileInfo, QString>> entries; // with the name each is shown by
    QList<CheckReport> unlisted; // entries the launcher's listing leaves out
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir()) {
        const QDir folder(paths.first());
        for (const QFileInfo &entry : listLauncherEntries(folder))
            entries.append({entry, folder.filePath(entry.fileName())});
        for (const QByteArray &name : undecodableLauncherNames(folder))
            unlisted.append(reportUndecodableName(folder.path(), name));
        if (entries.isEmpty() && unlisted.isEmpty()) {
            out << folder.path() << ": no launcher files found\n";
            return 1;
        }
    } else {
        for (const QString &path : paths)
            entries.append({QFileInfo(path), path});
    }

    int counts[3] = {};
    const auto print = [&](const CheckReport &report) {
        ++counts[int(report.verdict)];
        for (const QString &line : report.lines)
            out << line << '\n';
    };
    for (const auto &[entry, shownName] : entries)
        print(checkLauncherEntry(entry, shownName));
    for (const CheckReport &report : unlisted)
        print(report);
    const qsizetype files = entries.size() + unlisted.size();
    const int accepted = counts[int(CheckVerdict::Accepted)];
    out << files << (files == 1 ? " file: " : " files: ") << accepted << " accepted, "
        << counts[int(CheckVerdict::Rejected)] << " rejected, "
        << counts[int(CheckVerdict::Skipped)] << " skipped\n";
    return accepted == files ? 0 : 1;
}
