/*
 * Turns the console runner's argv into a CCliArgs. Runner options fill its fields, and each other
 * word goes to rest, which becomes either the --info file list or the program's joined command
 * line. The first malformed option sets r.error and returns at once. After the loop, the journal
 * commands are checked against each other and against a command line, and the whole argv is
 * recorded as r.invocation. kCliHelp is the text --help shows.
 */
#include "cli/cliargs.h"

#include <cstdlib>
#include <cwctype>

#include "app/cmdlinetext.h"
#include "app/langmodule_text.h"
#include "platform/wstrings.h"

// This is a raw string literal, so the backslashes and quotes in it print exactly as written.
const char* const kCliHelp = N_(
R"(Usage: quorvel-cli [runner options] [program command line]
       quorvel-cli --info [--json] FILE...
       quorvel-cli LINKFILE TARGET ["ARGUMENTS"]
       quorvel-cli --undo [RUN] [--force] | --list-runs
       quorvel-cli --version | --help

Runs Quorvel's command line without a window: every reported line goes to standard
output (UTF-8), messages to standard error.  Settings come from the same per-user
profile as the program.

Program command line (values follow their letter directly; quote values with spaces):
  /c            Check the shortcuts under the path
  /s"A|B"       Search for the strings A and B (separated by |)
  /r"X|Y"       with /s: Replace A by X and B by Y
  /t            make network shortcuts tracking      /n  make them non-tracking
  /p"PATH"      the path: a folder, "a;b" list, \\server, or "Local Hard Drives"
                (host paths such as /home/ann/Links are accepted as Z:\home\ann\Links)
  /d            also search subdirectories
  /o"FILE"      also write the report to FILE (ANSI, CRLF)
  /f"SCRIPT"    run the actions of a script file in turn
  /q            (accepted; the console runner always ends after the run)

Shortcut mode: LINKFILE TARGET ["ARGUMENTS"] creates or retargets one link when
TARGET exists, and writes nothing when nothing differs.

Runner options:
  --info [--json] FILE...   show what each .lnk/.url file holds (one JSON object per line)
  --profile FILE            use FILE (relative to the current folder) as the settings
                            profile; it must exist
  --map X:=HOSTDIR          map drive X: to a host folder for this run
  --map \\server\share=HOSTDIR   map a share to a host folder for this run
  --yes                     answer every replace confirmation with "replace this"
  --dry-run                 report every change a Replace or tracking pass would make
                            (in shortcut mode: what it would create or change);
                            write no shortcut
  --undo [RUN]              take back the last run that wrote shortcuts (or RUN, an id
                            from --list-runs): each file gets back what it held before;
                            a file changed since the run is skipped and named
  --force                   with --undo: restore files changed since the run as well
  --list-runs               list the journalled runs: id, time, command, files, in place
  --format=jsonl            the report as JSON lines on standard output: an object per
                            run, per processed file (with its findings), per folder
                            that could not be searched, and a summary at the end
                            (--format=text, the report's lines, is the default)
  --quiet                   no progress line, and no "Processing file" lines for files
                            without findings
  --jobs N                  threads that read and check shortcuts in a Check or a
                            Search (1 to 64; 1: one file after the other); the report
                            is the same whatever N.  Default: the profile value "Jobs"
                            in [Settings], else as many as the files keep busy
  --version                 the program's version and the libraries it was built with
  --credentials FILE        log on to file servers reached without a mount with the user
                            and password in FILE (smbclient's format: username=,
                            password=, domain=); refused when others may read FILE
  --smb-port N              reach file servers at port N (default 445)
  --smb-timeout SECONDS     give up on a server that does not answer within SECONDS
                            (default 4; each server is tried once per run)
  --                        end of runner options (what follows is the program's)
  --help                    this text

Runner options may stand anywhere before "--"; any other word beginning with "--"
there is refused.

When standard error is a terminal, a run shows its progress there on one line (files
found, then files done of the total, rate and time left), taken away at the end.

Every run that writes shortcuts keeps their original bytes in a journal under
$XDG_DATA_HOME/Quorvel/journal (by default ~/.local/share/Quorvel/journal); the last
20 runs are kept (profile value "Journal Runs" in [Options]).

Exit status: 0 nothing reported beyond the summary, 1 shortcuts (or folders that
could not be searched, servers that refused or could not be reached) were reported,
2 the run could not start or do what was asked (bad option, unreadable script,
profile or credentials file, no terminal to confirm, a start path that could not be
searched, an output file that could not be written).  --undo: 0 every
file restored (or already as before), 1 files were skipped, 2 no such run or a file
could not be written.
)");

namespace {

// 1 to 64 written in decimal digits only; 0 for anything else.
int ParseJobs(const std::string& text)
{
    // The length is checked before any digit: "064" and "100" are refused outright, and "00"
    // converts to 0, which the caller refuses as well.
    if (text.empty() || text.size() > 2)
        return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    // "64" gives 64 and "65" gives 0.
    return n <= 64 ? n : 0;
}

// The options for file servers reached without a mount.  True when `a` is one of them
// (its value taken from argv[++i]); an error is left in r.error.
bool ParseNetworkOption(const std::string& a, int argc, char** argv, int& i, CCliArgs& r)
{
    // Any other word returns false, so the caller's chain of tests goes on to the unknown-option
    // check.
    if (a != "--smb-port" && a != "--smb-timeout" && a != "--credentials")
        return false;
    // A missing value still returns true with the error set, so the caller stops instead of
    // treating the option's name as a program word.
    if (i + 1 >= argc) {
        r.error = TrFormat("%1 needs a value", a);
        return true;
    }
    // i is advanced here, so the caller's loop does not see the value again as a word of its own.
    const std::string value = argv[++i];
    if (a == "--credentials") {
        r.credentials = value;
        if (value.empty())
            r.error = TrText("--credentials needs a file name");
        return true;
    }
    char* end = nullptr;
    if (a == "--smb-port") {
        const long port = std::strtol(value.c_str(), &end, 10);
        // *end is non-zero when characters follow the number, so "445x" is refused. strtol skips
        // leading white space, so " 445" is taken.
        if (value.empty() || *end || port < 1 || port > 65535)
            r.error = TrFormat("--smb-port wants a port number from 1 to 65535, not \"%1\"", value);
        else
            r.smbPort = static_cast<int>(port);
        return true;
    }
    const double seconds = std::strtod(value.c_str(), &end);
    // The negated range test also refuses a NaN, which strtod reads from "nan". The result is
    // rounded to milliseconds: "0.1234" gives 123 and "0.1236" gives 124.
    if (value.empty() || *end || !(seconds >= 0.1 && seconds <= 600))
        r.error = TrFormat("--smb-timeout wants seconds from 0.1 to 600, not \"%1\"", value);
    else
        r.smbTimeoutMs = static_cast<int>(seconds * 1000 + 0.5);
    return true;
}

} // namespace

CCliArgs ParseCliArgs(int argc, char** argv)
{
    CCliArgs r;
    // The words meant for the program, in their order.
    std::vector<std::wstring> rest;
    // Runner options are recognised wherever they stand until "--": a --dry-run typed
    // after the program's options must not be passed on and ignored.  Any other word
    // that begins with "--" is refused before anything runs.
    bool options = true;
    // argv[0] is skipped here; the invocation built below puts a fixed name in its place.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // After "--", each word goes to the program as it stands, even one that begins with "--".
        if (!options) {
            rest.push_back(Utf8ToWide(a));
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        // This only checks that another argv element exists; each caller then reads it with ++i
        // itself.
        auto needValue = [&](const char* name) -> bool {
            if (i + 1 >= argc) {
                r.error = TrFormat("%1 needs a value", name);
                return false;
            }
            return true;
        };
        // "-h" asks for help only before the first program word, so in "/p x -h" it is passed on
        // to the program.
        if (a == "--help" || (a == "-h" && rest.empty())) {
            r.help = true;
        } else if (a == "--info") {
            r.info = true;
        } else if (a == "--json") {
            r.json = true;
        } else if (a == "--yes") {
            r.yes = true;
        } else if (a == "--dry-run") {
            r.dryRun = true;
        } else if (a == "--undo" || a.rfind("--undo=", 0) == 0) {
            r.undo = true;
            // Only "--undo=..." is longer than the 6 characters of "--undo", and substr(7) takes
            // what follows the "=", so "--undo=" alone is refused.
            if (a.size() > 6) {
                r.undoRun = a.substr(7);
                if (r.undoRun.empty()) {
                    r.error = TrText("--undo= needs a run id");
                    return r;
                }
            } else if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
                // A run id begins with a digit; anything else after --undo is not its value.
                r.undoRun = argv[++i];
            }
        } else if (a == "--force") {
            r.force = true;
        } else if (a == "--list-runs") {
            r.listRuns = true;
        } else if (a == "--version") {
            r.version = true;
        } else if (a == "--quiet") {
            r.quiet = true;
        } else if (a == "--format" || a.rfind("--format=", 0) == 0) {
            std::string format;
            if (a == "--format") {
                if (!needValue("--format"))
                    return r;
                format = argv[++i];
            } else {
                // 9 is the length of "--format="; the same holds for 10 with "--profile=" and for
                // 7 with "--jobs=" below.
                format = a.substr(9);
            }
            if (format != "jsonl" && format != "text") {
                r.error = TrFormat("--format wants jsonl or text, not \"%1\"", format);
                return r;
            }
            // A later --format overrides an earlier one, since each one sets r.jsonl anew.
            r.jsonl = format == "jsonl";
        } else if (a == "--profile" || a.rfind("--profile=", 0) == 0) {
            if (a == "--profile") {
                if (!needValue("--profile"))
                    return r;
                r.profile = argv[++i];
            } else {
                r.profile = a.substr(10);
            }
            if (r.profile.empty()) {
                r.error = TrText("--profile needs a file name");
                return r;
            }
        } else if (a == "--jobs" || a.rfind("--jobs=", 0) == 0) {
            std::string value;
            if (a == "--jobs") {
                if (!needValue("--jobs"))
                    return r;
                value = argv[++i];
            } else {
                value = a.substr(7);
            }
            r.jobs = ParseJobs(value);
            // ParseJobs gives 0 for anything outside 1 to 64, so this one test covers every bad
            // value.
            if (r.jobs < 1) {
                r.error = TrFormat("--jobs wants a number of threads from 1 to 64, not \"%1\"", value);
                return r;
            }
        } else if (a == "--map") {
            if (!needValue("--map"))
                return r;
            std::string m = argv[++i];
            // The split is at the first "=", so the host folder may itself hold one. "=x", "X:="
            // and a word with no "=" are refused here.
            std::size_t eq = m.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 >= m.size()) {
                r.error = TrFormat("--map wants X:=HOSTDIR or \\\\server\\share=HOSTDIR, not \"%1\"", m);
                return r;
            }
            std::wstring name = Utf8ToWide(m.substr(0, eq));
            std::string dir = m.substr(eq + 1);
            // "C:" is a drive name, and "\\srv\pub" is a share name because a backslash follows
            // the server part, while "\\srv" alone is neither.
            bool drive = name.size() == 2 && name[1] == L':' && std::iswalpha(name[0]);
            bool share = name.size() > 4 && name[0] == L'\\' && name[1] == L'\\' &&
                         name.find(L'\\', 2) != std::wstring::npos;
            // The host folder must be absolute, starting with "/".
            if ((!drive && !share) || dir.empty() || dir[0] != '/') {
                r.error = TrFormat("--map wants X:=HOSTDIR or \\\\server\\share=HOSTDIR with an absolute host folder, not \"%1\"", m);
                return r;
            }
            // Maps are kept in the order given.
            r.maps.emplace_back(name, dir);
        } else if (ParseNetworkOption(a, argc, argv, i, r)) {
            // ParseNetworkOption may already have advanced i past the option's value.
            if (!r.error.empty())
                return r;
        } else if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            r.error = TrFormat("unknown option %1 (put \"--\" before words of the program that begin with \"--\")", a);
            return r;
        } else {
            rest.push_back(Utf8ToWide(a));
        }
    }
    // With --info the words stay separate as file names; otherwise they are joined into one
    // command line for the program.
    if (r.info)
        r.files = rest;
    else
        r.commandLine = JoinCommandLine(rest);
    // The journal's commands stand alone: a command line beside them would not run.
    const int journalCommands = (r.undo ? 1 : 0) + (r.listRuns ? 1 : 0) + (r.info ? 1 : 0);
    // These checks form one else-chain and do not return, so at most one of these errors is set
    // and the lines after still run. For example, --undo --info gives the first error, and --force
    // alone gives the third.
    if (journalCommands > 1 && (r.undo || r.listRuns))
        r.error = TrText("--undo, --list-runs and --info cannot be combined");
    else if ((r.undo || r.listRuns) && !rest.empty())
        r.error = TrFormat("%1 takes no program command line", r.undo ? "--undo" : "--list-runs");
    else if (r.force && !r.undo)
        r.error = TrText("--force goes with --undo only");
    else if (r.jsonl && (r.undo || r.listRuns))
        r.error = TrText("--format=jsonl goes with a run or --info, not with --undo or --list-runs");
    // The file report of --info has its JSON form already.
    if (r.jsonl && r.info)
        r.json = true;
    std::vector<std::wstring> words;
    // The recorded invocation names the program "quorvel-cli" whatever argv[0] held, followed by
    // every argument, runner options included.
    for (int i = 0; i < argc; ++i)
        words.push_back(Utf8ToWide(i == 0 ? std::string("quorvel-cli") : std::string(argv[i])));
    r.invocation = WideToUtf8(JoinCommandLine(words));
    return r;
}
