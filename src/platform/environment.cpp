#include "platform/environment.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/shellfolders.h"
#include "platform/userentry.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"

extern char** environ;

namespace {

std::map<std::wstring, std::wstring>& Overrides()  // key: UPPER(name)
{
    static std::map<std::wstring, std::wstring> overrides;
    return overrides;
}

// Standard Windows variables whose values are paths: a host-form value the process
// environment gives them ("/tmp") is turned into the Windows path it names.
bool IsPathVariable(const std::wstring& upper)
{
    static const wchar_t* const kNames[] = {
        L"SYSTEMROOT", L"WINDIR", L"USERPROFILE", L"APPDATA", L"LOCALAPPDATA", L"PROGRAMFILES",
        L"PROGRAMFILES(X86)", L"COMMONPROGRAMFILES", L"PROGRAMDATA", L"PUBLIC", L"TEMP", L"TMP",
    };
    return std::find(std::begin(kNames), std::end(kNames), upper) != std::end(kNames);
}

std::optional<std::wstring> FromProcessEnvironment(const std::wstring& name)
{
    std::string exact = WideToUtf8(name);
    if (const char* v = std::getenv(exact.c_str()))
        return Utf8ToWide(v);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq)
            continue;
        if (EqualsNoCase(Utf8ToWide(std::string(static_cast<const char*>(*e), eq)), name))
            return Utf8ToWide(eq + 1);
    }
    return std::nullopt;
}

std::wstring HostAsWindows(const std::string& host)
{
    std::wstring w = CPathNamespace::Get().FromHost(host);
    if (w.size() > 3 && w.back() == L'\\')
        w.pop_back();
    return w;
}

std::string EnvOr(const char* var, const std::string& fallback)
{
    const char* v = std::getenv(var);
    return v && *v == '/' ? std::string(v) : fallback;
}

std::wstring ComputerName()
{
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
        return L"LOCALHOST";
    return UpperCase(Utf8ToWide(buf));
}

// The value Windows would define for a standard variable: laid out as Wine lays out
// its prefix when one is mapped as C:, else the nearest folders of this host.
std::optional<std::wstring> StandardVariable(const std::wstring& upper)
{
    if (upper == L"COMPUTERNAME")
        return ComputerName();

    CPathNamespace& ns = CPathNamespace::Get();
    auto spelled = [&ns](const std::wstring& p) {
        std::wstring c;
        return ns.Canonicalize(p, c) ? c : p;
    };
    std::wstring windows, profile;
    if (GetWineLayout(windows, profile)) {
        // The prefix's user, whose folders the other variables name.
        if (upper == L"USERNAME") return profile.substr(profile.rfind(L'\\') + 1);
        std::wstring local = profile + L"\\AppData\\Local";
        if (upper == L"SYSTEMROOT" || upper == L"WINDIR") return windows;
        if (upper == L"SYSTEMDRIVE" || upper == L"HOMEDRIVE") return std::wstring(L"C:");
        if (upper == L"USERPROFILE") return profile;
        if (upper == L"HOMEPATH") return profile.substr(2);
        if (upper == L"APPDATA") return spelled(profile + L"\\AppData\\Roaming");
        if (upper == L"LOCALAPPDATA") return spelled(local);
        if (upper == L"PROGRAMFILES") return spelled(L"C:\\Program Files");
        if (upper == L"PROGRAMFILES(X86)") return spelled(L"C:\\Program Files (x86)");
        if (upper == L"COMMONPROGRAMFILES") return spelled(L"C:\\Program Files\\Common Files");
        if (upper == L"PROGRAMDATA") return spelled(L"C:\\ProgramData");
        if (upper == L"PUBLIC") return spelled(L"C:\\users\\Public");
        if (upper == L"TEMP" || upper == L"TMP") {
            std::wstring t;
            if (ns.Canonicalize(local + L"\\Temp", t) || ns.Canonicalize(profile + L"\\Temp", t))
                return t;
            return local + L"\\Temp";
        }
        return std::nullopt;
    }

    if (upper == L"USERNAME")
        return CurrentUserName();
    std::string home = HostHomeDir();
    std::wstring profileW = HostAsWindows(home);
    if (upper == L"SYSTEMROOT" || upper == L"WINDIR") return GetWindowsDirectoryPath();
    if (upper == L"SYSTEMDRIVE") return GetWindowsDirectoryPath().substr(0, 2);
    if (upper == L"USERPROFILE") return profileW;
    if (upper == L"HOMEDRIVE") return profileW.substr(0, 2);
    if (upper == L"HOMEPATH") return profileW.size() > 2 ? profileW.substr(2) : std::wstring(L"\\");
    if (upper == L"APPDATA") return HostAsWindows(EnvOr("XDG_CONFIG_HOME", home + "/.config"));
    if (upper == L"LOCALAPPDATA") return HostAsWindows(EnvOr("XDG_DATA_HOME", home + "/.local/share"));
    if (upper == L"PROGRAMFILES" || upper == L"PROGRAMFILES(X86)") return HostAsWindows("/usr");
    if (upper == L"COMMONPROGRAMFILES") return HostAsWindows("/usr/share");
    if (upper == L"PROGRAMDATA") return HostAsWindows("/var/lib");
    if (upper == L"PUBLIC") {
        std::size_t slash = home.find_last_of('/');
        return HostAsWindows(slash == std::string::npos || slash == 0 ? "/" : home.substr(0, slash));
    }
    if (upper == L"TEMP" || upper == L"TMP") return HostAsWindows(EnvOr("TMPDIR", "/tmp"));
    return std::nullopt;
}

// The run-scoped memory of looked-up values (see CEnvironmentCache); empty optional:
// the name is not defined.  Each thread keeps its own (a run's workers expand the
// same few names, and a lock on every expansion would cost more than working a name
// out once per thread); an override set on any thread makes every thread forget.
std::atomic<unsigned> g_overridesGeneration{0};

struct CRunCache {
    int depth = 0;
    unsigned generation = 0;  // of the overrides the values were worked out under
    // A run meets a handful of names: a short list compared without regard to case
    // costs less than building an upper-cased key for every lookup.  A deque, so that
    // a value handed out stays where it is while later names are added.
    struct CEntry {
        std::wstring name;
        std::optional<std::wstring> value;
    };
    std::deque<CEntry> values;
    // Whole texts already expanded during the run (icon files and targets repeat from
    // shortcut to shortcut): the expansion and whether it succeeded and changed the
    // text.  Bounded; forgotten with the values.
    struct CExpansion {
        std::wstring text;
        bool ok = false;
        bool changed = false;
    };
    std::unordered_map<std::wstring, CExpansion, CTextHash, std::equal_to<>> expansions;

    void Forget()
    {
        values.clear();
        expansions.clear();
    }

    const CEntry* Find(std::wstring_view name) const
    {
        for (const CEntry& e : values)
            if (e.name.size() == name.size() &&
                std::equal(name.begin(), name.end(), e.name.begin(),
                           [](wchar_t a, wchar_t b) { return a == b || UpperChar(a) == UpperChar(b); }))
                return &e;
        return nullptr;
    }
};

CRunCache& RunCache()
{
    thread_local CRunCache cache;
    const unsigned now = g_overridesGeneration.load(std::memory_order_acquire);
    if (cache.generation != now) {
        cache.Forget();
        cache.generation = now;
    }
    return cache;
}

// Bounds of the expansion: the rounds a text may take beyond one per reference it
// holds, and the longest text the system's environment block allows.
constexpr int kExtraRounds = 32;
constexpr std::size_t kMaxExpandedLength = 32767;

} // namespace

namespace {

bool LookUpVariable(const std::wstring& name, const std::wstring& upper, std::wstring& value)
{
    auto& ov = Overrides();
    if (auto it = ov.find(upper); it != ov.end()) {
        value = it->second;
        return true;
    }
    if (auto v = FromProcessEnvironment(name)) {
        value = *v;
        if (IsPathVariable(upper) && !value.empty() && value[0] == L'/')
            value = CPathNamespace::Get().AcceptTyped(value);
        return true;
    }
    if (auto v = StandardVariable(upper)) {
        value = *v;
        return true;
    }
    return false;
}

} // namespace

namespace {

// The value of `name` from the run's memory, worked out on first use; null when the
// name is not defined.
const std::wstring* CachedVariable(std::wstring_view name, bool& found)
{
    CRunCache& cache = RunCache();
    const CRunCache::CEntry* e = cache.Find(name);
    if (!e) {
        const std::wstring whole(name);
        std::optional<std::wstring> entry;
        std::wstring v;
        if (LookUpVariable(whole, UpperCase(whole), v))
            entry = std::move(v);
        cache.values.push_back({whole, std::move(entry)});
        e = &cache.values.back();
    }
    found = e->value.has_value();
    return found ? &*e->value : nullptr;
}

bool IsValidName(std::wstring_view name)
{
    return !name.empty() && name.find(L'=') == std::wstring_view::npos && name.find(L'\0') == std::wstring_view::npos;
}

} // namespace

bool GetEnvironmentVar(const std::wstring& name, std::wstring& value)
{
    if (!IsValidName(name))
        return false;
    if (RunCache().depth == 0)
        return LookUpVariable(name, UpperCase(name), value);
    bool found = false;
    if (const std::wstring* v = CachedVariable(name, found))
        value = *v;
    return found;
}

CEnvironmentCache::CEnvironmentCache() { ++RunCache().depth; }

CEnvironmentCache::~CEnvironmentCache()
{
    if (--RunCache().depth == 0)
        RunCache().Forget();
}

void SetEnvironmentOverride(const std::wstring& name, const std::wstring& value)
{
    if (value.empty())
        Overrides().erase(UpperCase(name));
    else
        Overrides()[UpperCase(name)] = value;
    g_overridesGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void ClearEnvironmentOverrides()
{
    Overrides().clear();
    g_overridesGeneration.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

constexpr std::size_t kMaxRememberedExpansions = 4096;

// The expansion itself.  False, with `text` as it was, when it fails.
bool Expand(const std::wstring& text, std::wstring& work, bool& changed);

} // namespace

bool ExpandEnvironmentRefs(std::wstring& text)
{
    // Most paths hold no reference at all: they stay as they are, without a copy.
    if (text.find(L'%') == std::wstring::npos)
        return false;
    CRunCache& cache = RunCache();
    if (cache.depth > 0) {
        // Within a run every value stays as it is, so a text expands as it did before.
        auto it = cache.expansions.find(text);
        if (it == cache.expansions.end()) {
            if (cache.expansions.size() >= kMaxRememberedExpansions)
                cache.expansions.clear();
            CRunCache::CExpansion e;
            e.ok = Expand(text, e.text, e.changed);
            it = cache.expansions.emplace(text, std::move(e)).first;
        }
        if (!it->second.ok)
            return false;
        text = it->second.text;
        return it->second.changed;
    }
    std::wstring work;
    bool changed = false;
    if (!Expand(text, work, changed))
        return false;
    text = std::move(work);
    return changed;
}

namespace {

bool Expand(const std::wstring& text, std::wstring& work, bool& changed)
{
    work = text;
    // As Windows expands: a reference to a name that is not set stays as it is, and
    // its closing sign may open the next reference ("50%off%x", "100%\\%TEMP%"); a
    // sign without a partner stays too.  A value may itself hold references, which
    // are expanded in turn; a variable that refers to itself would go on without
    // end, so the rounds are bounded and the caller's text is then left as it was.
    const long refs = static_cast<long>(std::count(text.begin(), text.end(), L'%')) / 2;
    const long maxRounds = refs + kExtraRounds;
    long rounds = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t first = work.find(L'%', from);
        if (first == std::wstring::npos)
            break;
        const std::size_t second = work.find(L'%', first + 1);
        if (second == std::wstring::npos)
            break;
        const std::wstring_view name(work.data() + first + 1, second - first - 1);
        bool found = false;
        std::wstring value;
        if (IsValidName(name)) {
            if (RunCache().depth > 0) {
                if (const std::wstring* v = CachedVariable(name, found))
                    value = *v;
            } else {
                found = GetEnvironmentVar(std::wstring(name), value);
            }
        }
        if (!found) {
            from = second;
            continue;
        }
        if (++rounds > maxRounds)
            return false;
        work.replace(first, second - first + 1, value);
        if (work.size() > kMaxExpandedLength)
            return false;
        from = first;  // the value's own references
    }
    changed = !EqualsNoCase(work, text);
    return true;
}

} // namespace
