#pragma once
// Names of the numbered messages of res/strings.inc that the code quotes.  The number
// is the message's identity (translations are keyed by it); the name says what the
// text is about, so a call reads as what it shows.  No wx needed: the core uses it.

namespace msg {
// The main window and its commands.
constexpr unsigned kEnterValidPath = 2041;        // "Please enter a valid path!"
constexpr unsigned kResultsLabel = 2117;          // "Search Res&ults:"
constexpr unsigned kOutputFileProduced = 2147;    // "Output file was produced. ..."
constexpr unsigned kSelectSomeFiles = 2205;       // "Please select some files"
constexpr unsigned kNoDocumentsFound = 2207;      // "No documents were found"
constexpr unsigned kShortcutNotLoaded = 2208;     // "Shortcut could not be loaded"
constexpr unsigned kSamePathCount = 2209;         // "Please enter the same number of paths"
constexpr unsigned kCouldNotResolve = 2214;       // "Could not resolve shortcut."
constexpr unsigned kReplaceUnconfirmed = 2240;    // "The replacement could not be confirmed: ..."
constexpr unsigned kEnterOneString = 2242;        // "Please enter at least one string to process."
constexpr unsigned kConfirmDelete = 2206;         // "Are you sure you want to delete %d shortcuts?"
constexpr unsigned kConfirmTrash = 2260;          // "Are you sure you want to move %d shortcuts to the trash?"
constexpr unsigned kTrashFailures = 2261;         // "These shortcuts could not be moved to the trash:"
constexpr unsigned kCouldNotSaveShortcut = 2262;  // "Could not save shortcut"
// "Are you sure you want to delete %d shortcuts?  Those on a file server ..."
constexpr unsigned kConfirmDeleteForGood = 2266;
constexpr unsigned kDroppedFileNoShortcut = 3014;   // "File dropped is not a shortcut"
constexpr unsigned kDroppedFilesNoShortcut = 3015;  // "None of the files dropped are shortcuts"
constexpr unsigned kSelectPath = 3017;            // "Select Path"
constexpr unsigned kLanguageVersionMismatch = 3018;
constexpr unsigned kIdlePrompt = 57345;           // the status bar's text while idle
constexpr unsigned kAppName = 57344;              // "Quorvel"

// The run's progress and summary.
constexpr unsigned kProcessingFile = 2100;        // "Processing file : "
constexpr unsigned kFoundFilesInDirs = 2114;      // "Found %ld files in %ld directories"
constexpr unsigned kFilesToProcess = 2118;        // "%ld files to process (%ld%% done)"
constexpr unsigned kAllValid = 2212;              // " - All shortcuts are valid"
constexpr unsigned kTextNotFound = 2213;          // " - Text not found in any shortcuts"
constexpr unsigned kCouldNotSearch = 3205;        // "Could not search : "
constexpr unsigned kStopped = 3244;               // " - The run was stopped: %1 of %2 files processed"
constexpr unsigned kStoppedAfterChanges = 3245;   // the same, with "%3 shortcuts changed"
constexpr unsigned kChangedSomeMissing = 3246;    // " - %1 shortcuts changed; %2 left unchanged ..."

// Lines of a file's report.
constexpr unsigned kChangedTarget = 2215;         // "\nChanged target: "
constexpr unsigned kPathUnreadable = 2216;        // "\nCould not load path for shortcut. ..."
constexpr unsigned kNewTargetNotFound = 2217;     // "\nDid not change target. New target not found: "
constexpr unsigned kFoundTarget = 2218;           // "\nFound target: "
constexpr unsigned kFoundArguments = 2234;        // "\nFound arguments: "
constexpr unsigned kChangedArguments = 2235;      // "\nChanged arguments: "
constexpr unsigned kChangedWorkDir = 2236;        // "\nChanged starting path:"
constexpr unsigned kFoundWorkDir = 2237;          // "\nFound starting path:"
constexpr unsigned kFoundIconLocation = 2238;     // "\nFound icon location:"
constexpr unsigned kChangedIconLocation = 2239;   // "\nChanged icon location:"
constexpr unsigned kNewWorkDirNotFound = 3242;    // "\nDid not change starting path. New path not found:"
constexpr unsigned kNewIconFileNotFound = 3243;   // "\nDid not change icon location. New icon file not found:"
constexpr unsigned kTargetNotFound = 2219;        // "\nTarget not found: "
constexpr unsigned kWorkDirNotFound = 2220;       // "\nWorking Dir not found: "
constexpr unsigned kIconFileNotFound = 2226;      // "\nIcon file not found: "
constexpr unsigned kDefaultIconUsed = 2227;       // "\nCould not get icon.  A default icon is used."
constexpr unsigned kOutOfMemory = 2228;           // "\nOut of memory."
constexpr unsigned kLoadFailed = 2229;            // "\nFailed to load shortcut."
constexpr unsigned kMadeTracking = 2231;          // "Shortcut was made tracking"
constexpr unsigned kMadeNonTracking = 2232;       // "Shortcut was made non-tracking"
constexpr unsigned kLocalShortcutIgnored = 2233;  // "Local shortcut was ignored"
constexpr unsigned kNotSaved = 2250;              // "\nShortcut could not be saved: "
constexpr unsigned kNotSavedThroughSymlink = 2251;
constexpr unsigned kNotAShellLink = 2252;         // "\nNot a shell link: the file was left as it is"
constexpr unsigned kAlreadyTracking = 3247;       // "Shortcut is already tracking"
constexpr unsigned kAlreadyNonTracking = 3248;    // "Shortcut is already non-tracking"
constexpr unsigned kNoRegularFile = 3208;         // "The file is not a regular file."

// The output file.
constexpr unsigned kDefaultOutputName = 2136;     // "results.txt"
constexpr unsigned kDefaultOutputExtension = 2137;  // "txt"
constexpr unsigned kAllFilesFilter = 2138;        // "All Files|*.*||"
constexpr unsigned kLocalHardDrives = 3032;       // "Local Hard Drives"
constexpr unsigned kOutputNotOpened = 3206;       // "The output file \"%1\" could not be opened: %2"
constexpr unsigned kOutputNotWritten = 3207;      // "The output file \"%1\" could not be written: ..."
constexpr unsigned kNoPrinterOrClipboard = 3209;

// Shortcut Properties and the icon chooser.
constexpr unsigned kNoIconsInFile = 2263;         // "The file '%1' contains no icons"
constexpr unsigned kSelectAnIcon = 2264;          // "Please select an icon"
constexpr unsigned kChooseIcon = 2265;            // "Choose Icon"

// The About box.
constexpr unsigned kVisitSite = 2324;
constexpr unsigned kMailAddress = 2325;

// The Drives page of the options.
constexpr unsigned kDriveIsOneLetter = 3040;
constexpr unsigned kShareNaming = 3043;
constexpr unsigned kEnterHostFolder = 3045;

// The command line.
constexpr unsigned kNotAShortcutFile = 3050;      // "\"%1\" is not a shortcut file Quorvel can open."
constexpr unsigned kTargetMissingLeftAlone = 3200;
constexpr unsigned kUnknownOption = 3201;         // "Unknown option: %1"
constexpr unsigned kPathGivenTwice = 3240;
constexpr unsigned kNoOptionNoFile = 3241;
constexpr unsigned kShortcutNotSavedLeftAlone = 3249;

// Validation of typed numbers and text.
constexpr unsigned kEnterInteger = 61712;         // "Enter an integer."
constexpr unsigned kEnterIntegerBetween = 61714;  // "Enter an integer between %1 and %2."
constexpr unsigned kEnterAtMostChars = 61715;     // "Enter no more than %1 characters."
}  // namespace msg
