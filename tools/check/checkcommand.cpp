/*
 * Turns the command-line arguments into a Request, then acts on it: prints the help, reports a
 * usage error, runs the game check or checks launcher files. For files, runCheck first builds one
 * list of entries, either from a folder's listing or from the given paths, then prints the report
 * of each entry as it goes and tallies the verdicts. That tally gives both the closing summary and
 * the exit status.
 */
#include "checkcommand.h"

#include "checkreport.h"
#include "gamecheck.h"

#include "catalogue/mapsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

struct Request
{
    // Check stays in force unless an option changes it; paths is filled only for Check, and error
    // only for UsageError.
    enum Kind { Check, Game, Help, UsageError } kind = Check;
    QStringList paths;
    QString error;
};

// Returns at the first help or unknown option, so "--help --bad" shows the help while "--bad
// --help" is a usage error. The rules that depend on the whole command line wait until the loop
// has ended, so --game conflicts with a path whichever of them comes first.
Request parseArguments(const QStringList &arguments)
{
    Request request;
    bool options = true;
    for (const QString &argument : arguments) {
        // Only the first "--" is dropped: "-- --game" gives one path named "--game". A lone "-" is
        // taken as a path too.
        if (options && argument == u"--")
            options = false;
        else if (options && (argument == u"--help" || argument == u"-h"))
            return {Request::Help, {}, {}};
        else if (options && argument == u"--game")
            request.kind = Request::Game;
        else if (options && argument.startsWith(u'-') && argument != u"-")
            return {Request::UsageError, {}, QStringLiteral("unknown option ") + argument};
        else
            request.paths.append(argument);
    }
    if (request.kind == Request::Game && !request.paths.isEmpty())
        return {Request::UsageError, {}, QStringLiteral("--game takes no file or folder")};
    // Also reached by a lone "--", which ends the options but adds no path.
    if (request.kind == Request::Check && request.paths.isEmpty())
        return {Request::UsageError, {}, QStringLiteral("no launcher file or maps folder given")};
    return request;
}

} // namespace

QString checkHelpText()
{
    return QStringLiteral(
            "Usage: quorvane-check FILE...\n"
            "       quorvane-check DIR\n"
            "       quorvane-check --game\n"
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
            "that is not a regular file is skipped without being opened. Pictures\n"
            "are looked up in the folder of the launcher file.\n"
            "\n"
            "With --game, it tells where Quorvane looks for the game, in order (the\n"
            "working folder, then the Steam client's folders and the libraries they\n"
            "list), what it found in each place or why it passed it over, then the\n"
            "game folder and maps folder that Quorvane would use; where the game is\n"
            "started through Steam, also the program that Launch starts.\n"
            "\n"
            "Options:\n"
            "  --game      show where the game is found and how it is started\n"
            "  -h, --help  show this help and end\n"
            "  --          end of options: every later argument is a file\n"
            "\n"
            "Exit status: 0 when every file is accepted, 1 when any is rejected or\n"
            "skipped, 2 for a usage error; with --game, 0 when the game is found, 1\n"
            "when not.\n");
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
    if (request.kind == Request::Game)
        return runGameCheck(out);
    const QStringList &paths = request.paths;

    QList<QPair<QFileInfo, QString>> entries; // with the name each is shown by
    // A folder is expanded only when it is the sole argument; among several paths it goes to
    // checkLauncherEntry like any other entry.
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir()) {
        const QDir folder(paths.first());
        for (const QFileInfo &entry : listLauncherEntries(folder))
            entries.append({entry, folder.filePath(entry.fileName())});
        // Without this early return, zero accepted out of zero entries would count as success and
        // give status 0.
        if (entries.isEmpty()) {
            out << folder.path() << ": no launcher files found\n";
            return 1;
        }
    } else {
        for (const QString &path : paths)
            entries.append({QFileInfo(path), path});
    }

    // Indexed by the CheckVerdict value, so a verdict added to that enum needs a larger array
    // here.
    int counts[3] = {};
    for (const auto &[entry, shownName] : entries) {
        const CheckReport report = checkLauncherEntry(entry, shownName);
        ++counts[int(report.verdict)];
        for (const QString &line : report.lines)
            out << line << '\n';
    }
    const int accepted = counts[int(CheckVerdict::Accepted)];
    out << entries.size() << (entries.size() == 1 ? " file: " : " files: ") << accepted
        << " accepted, " << counts[int(CheckVerdict::Rejected)] << " rejected, "
        << counts[int(CheckVerdict::Skipped)] << " skipped\n";
    // A skipped entry counts against success just as a rejected one does: 3 entries with 2
    // accepted and 1 skipped give 1.
    return accepted == entries.size() ? 0 : 1;
}
