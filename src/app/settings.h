#pragma once
// The main window's persistent settings: the values kept beside the processing
// options (colours, window position, recent-paths length, ignore list, name prefix),
// their formats in the per-user profile, and the load and save-all sequences.
#include <cstdint>
#include <string>

class CProcessInfo;
class CRecentPaths;

// A window rectangle in screen coordinates, right and bottom exclusive.
struct CWindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const CWindowRect&) const = default;
};

// "left,top,right,bottom".  Reading converts a number, skips one character, converts
// the next; a part that is not a number gives 0, an empty text the null rectangle.
std::wstring FormatWindowRect(const CWindowRect& rect);
CWindowRect ParseWindowRect(const std::wstring& text);

// Colours are Windows colour values (red in the low byte) written as decimal text.
// `numberFallback`: a text that is empty or does not begin with a number is read
// again as a stored number (colours written by older versions); without it an empty
// text gives `def` and any other text converts directly (0 when it is no number).
std::uint32_t ReadColourSetting(const std::wstring& section, const std::wstring& entry,
                                std::uint32_t def, bool numberFallback);
void WriteColourSetting(const std::wstring& section, const std::wstring& entry, std::uint32_t colour);

// Defaults of the colours.
constexpr std::uint32_t kDefaultFoundColour = 255;          // red
constexpr std::uint32_t kDefaultSelectedColour = 12632256;  // light grey
constexpr std::uint32_t kDefaultFileColour = 16711680;      // blue

class CAppSettings {
public:
    // Reads every value, then the processing options (`process.LoadProfile()`).  The
    // ignore list belongs to the run, so it is read into `ignoreList`.
    void Load(CProcessInfo& process, std::wstring& ignoreList);

    // Writes everything: the processing options, the recent paths, the window's own
    // values and the processing options once more.  `normalRect` is null when the
    // window is minimised or maximised (its rectangle then is not the one to keep).
    void SaveAll(const CProcessInfo& process, const std::wstring& ignoreList, const CRecentPaths& recent,
                 const CWindowRect* normalRect) const;

    // Only the window position (kept just before the window is maximised).
    static void SaveWindowPosition(const CWindowRect& rect);

    // How many recent paths to keep; a huge stored value is limited to this many so a
    // hand-edited profile cannot make start-up walk millions of values.
    static constexpr int kRecentPathsLimit = 1000;
    int RecentPathCount() const;

    std::wstring m_strStartWith;  // name prefix for new shortcuts
    int m_bFlatToolbar = 1;       // read only
    int m_bShowTree = 0;
    int m_bLoadTreeClosed = 0;
    std::uint32_t m_crString = kDefaultFoundColour;     // found text
    std::uint32_t m_crSelected = kDefaultSelectedColour;  // kept, not used for drawing
    std::uint32_t m_crFile = kDefaultFileColour;          // file lines
    CWindowRect m_rcWindow;       // last normal window rectangle; null: centre
    int m_nMaxItems = 5;          // length of the recent-paths list
};
