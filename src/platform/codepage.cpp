/*
 * Converts text between wide strings and the configured ANSI code page. One process-wide state,
 * built on first use, holds the code page and its iconv handles behind a mutex. The code page is
 * Windows-1252 by default, QV_ANSI_CODEPAGE is read on the first locked call, and SetAnsiCodePage
 * can set it. Windows-1252 is converted with a built-in table, and an atomic flag set when it is
 * in force lets AppendAnsi, AssignAnsi and AnsiToWide skip the lock. Any other code page goes
 * through iconv via UTF-32LE, with unconvertible input becoming "?" (U+FFFD when decoding UTF-8).
 */
#include "platform/codepage.h"

#include "platform/wstrings.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Windows-1252 bytes 0x80-0x9F; the five bytes it leaves undefined map to the C1
// control of the same value, as the system's own table does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ASCII and U+00A0..U+00FF map to the byte of the same value; others are searched for in the
// 32-entry table. For example, U+20AC is found at index 0 and gives 0x80, while U+0080 is in no
// entry and gives '?'.
char WideTo1252(wchar_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (static_cast<wchar_t>(kCp1252High[i]) == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Windows-1252 into `out` (its buffer reused) and out of it, appended.
void Assign1252(std::wstring& out, std::string_view bytes)
{
    // One wide character per byte, so the size is exactly the byte count; resize keeps any
    // capacity `out` already has.
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // Only bytes 0x80..0x9F need the table (b - 0x80 indexes it); every other byte is
        // zero-extended.
        out[i] = (b >= 0x80 && b <= 0x9F) ? static_cast<wchar_t>(kCp1252High[b - 0x80]) : static_cast<wchar_t>(b);
    }
}

void Append1252(std::string& out, const std::wstring& text)
{
    // Each wide character becomes exactly one byte, so the string grows by text.size() and is
    // written in place after the old end.
    const std::size_t at = out.size();
    out.resize(at + text.size());
    char* d = out.data() + at;
    for (wchar_t c : text)
        *d++ = WideTo1252(c);
}

// Maps a code page number to an iconv encoding name: 28591..28599 become ISO-8859-1..9 (28595
// gives "ISO-8859-5"), and any other number becomes "CP<n>" (932 gives "CP932").
std::string IconvName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 1200: return "UTF-16LE";
    default:
        if (codePage >= 28591 && codePage <= 28599)
            return "ISO-8859-" + std::to_string(codePage - 28590);
        return "CP" + std::to_string(codePage);
    }
}

struct CCodePageState {
    std::mutex mutex;
    bool initialised = false;
    int codePage = 1252;
    // Set once the code page is known to be Windows-1252, whose table needs no lock:
    // every ANSI string of every link goes through AnsiToWide.
    std::atomic<bool> plain1252{false};
    // (iconv_t)-1 is iconv_open's failure value and stands for "no handle" here.
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);  // code page -> UTF-32LE
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);

    void CloseHandles()
    {
        if (toWide != reinterpret_cast<iconv_t>(-1))
            iconv_close(toWide);
        if (fromWide != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromWide);
        toWide = fromWide = reinterpret_cast<iconv_t>(-1);
    }
    // Selects a code page; false (and no change) when iconv does not know it.
    bool Select(int cp)
    {
        // Windows-1252 needs no iconv handles, so both are closed.
        if (cp == 1252) {
            CloseHandles();
            codePage = 1252;
            plain1252.store(initialised, std::memory_order_release);
            return true;
        }
        if (cp <= 0)
            return false;
        std::string name = IconvName(cp);
        // Both directions are opened before anything changes; if either fails, the one that opened
        // is closed and the current code page stays.
        iconv_t to = iconv_open("UTF-32LE", name.c_str());
        iconv_t from = iconv_open(name.c_str(), "UTF-32LE");
        if (to == reinterpret_cast<iconv_t>(-1) || from == reinterpret_cast<iconv_t>(-1)) {
            if (to != reinterpret_cast<iconv_t>(-1))
                iconv_close(to);
            if (from != reinterpret_cast<iconv_t>(-1))
                iconv_close(from);
            return false;
        }
        // The old handles are closed only once the new pair is known to work.
        CloseHandles();
        toWide = to;
        fromWide = from;
        codePage = cp;
        plain1252.store(false, std::memory_order_release);
        return true;
    }
    void Init()
    {
        // Runs once; an unset, non-numeric or unknown value (atoi gives 0, which Select refuses)
        // leaves Windows-1252 in force.
        if (initialised)
            return;
        initialised = true;
        if (const char* v = std::getenv("QV_ANSI_CODEPAGE"); v && *v)
            Select(std::atoi(v));
        // Publishes the lock-free flag only after the code page is settled.
        plain1252.store(codePage == 1252, std::memory_order_release);
    }
};

CCodePageState& State()
{
    static CCodePageState state;
    return state;
}

} // namespace

void AppendAnsi(std::string& out, const std::wstring& text)
{
    // Lock-free path; while the flag is false, including before any Init, WideToAnsi takes the
    // lock and initialises.
    if (State().plain1252.load(std::memory_order_acquire)) {
        Append1252(out, text);
        return;
    }
    out += WideToAnsi(text);
}

std::string WideToAnsi(const std::wstring& text)
{
    CCodePageState& st = State();
    // The lock is held for the whole conversion because the shared iconv handles carry shift state
    // between calls.
    std::lock_guard<std::mutex> lock(st.mutex);
    st.Init();
    std::string out;
    if (st.codePage == 1252) {
        Append1252(out, text);
        return out;
    }
    // iconv refuses surrogates one by one; UTF-8 text has U+FFFD for a lone one and
    // joins a split pair, as the UTF-16 string it stands for would be converted.
    if (st.codePage == 65001)
        return WideToUtf8Text(text);
    // Resets the converter so that no state is left over from an earlier call.
    iconv(st.fromWide, nullptr, nullptr, nullptr, nullptr);
    for (wchar_t c : text) {
        // One character at a time, so that one the code page lacks becomes its "?".
        std::uint32_t u = static_cast<std::uint32_t>(c);
        // The wide character is packed as UTF-32LE; for example, U+00E9 becomes the bytes E9 00 00
        // 00.
        char in[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                      static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
        char buf[16];
        char* inp = in;
        std::size_t inLeft = 4;
        char* outp = buf;
        std::size_t outLeft = sizeof buf;
        if (iconv(st.fromWide, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) {
            // Resets after the failure so that a half-finished state does not carry into the next
            // character.
            iconv(st.fromWide, nullptr, nullptr, nullptr, nullptr);
            out += '?';
            continue;
        }
        out.append(buf, static_cast<std::size_t>(outp - buf));
    }
    // Stateful encodings end in their initial shift state.
    char buf[16];
    char* outp = buf;
    std::size_t outLeft = sizeof buf;
    // A null input asks iconv to write any sequence that returns a stateful encoding to its
    // initial state.
    iconv(st.fromWide, nullptr, nullptr, &outp, &outLeft);
    out.append(buf, static_cast<std::size_t>(outp - buf));
    return out;
}

void AssignAnsi(std::wstring& out, std::string_view bytes)
{
    // Without the flag, AnsiToWide takes the lock and runs Init.
    if (!State().plain1252.load(std::memory_order_acquire)) {
        out = AnsiToWide(bytes);
        return;
    }
    Assign1252(out, bytes);
}

std::wstring AnsiToWide(std::string_view bytes)
{
    CCodePageState& st = State();
    auto from1252 = [bytes] {
        std::wstring out;
        Assign1252(out, bytes);
        return out;
    };
    // Lock-free when Windows-1252 is known to be in force.
    if (st.plain1252.load(std::memory_order_acquire))
        return from1252();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.Init();
    std::wstring out;
    if (st.codePage == 1252)
        return from1252();
    iconv(st.toWide, nullptr, nullptr, nullptr, nullptr);
    const wchar_t bad = st.codePage == 65001 ? L'\xFFFD' : L'?';
    // iconv takes a non-const char**, so the bytes are copied into a writable buffer.
    std::vector<char> in(bytes.begin(), bytes.end());
    char* inp = in.data();
    std::size_t inLeft = in.size();
    // Allows 4 bytes of UTF-32 per input byte plus slack; if iconv still reports E2BIG, the part
    // already produced is appended and the loop continues with the same buffer.
    std::vector<char> buf(4 * bytes.size() + 16);
    while (inLeft > 0) {
        char* outp = buf.data();
        std::size_t outLeft = buf.size();
        std::size_t r = iconv(st.toWide, &inp, &inLeft, &outp, &outLeft);
        std::size_t produced = static_cast<std::size_t>(outp - buf.data());
        // Reads whole 4-byte little-endian units; for example, AC 20 00 00 gives U+20AC.
        for (std::size_t i = 0; i + 3 < produced; i += 4) {
            std::uint32_t u = static_cast<unsigned char>(buf[i]) | (static_cast<unsigned char>(buf[i + 1]) << 8) |
                              (static_cast<unsigned char>(buf[i + 2]) << 16) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(buf[i + 3])) << 24);
            out += static_cast<wchar_t>(u);
        }
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // An invalid or cut-off sequence: one replacement character, then go on
            // after the offending byte.
            out += bad;
            ++inp;
            --inLeft;
            // Clears the converter state so the next sequence starts fresh.
            iconv(st.toWide, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

void SetAnsiCodePage(int codePage)
{
    CCodePageState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Marks the state as initialised so the environment variable is never read afterwards; an
    // unknown code page leaves the previous one, and the flag is recomputed from whichever is in
    // force.
    st.initialised = true;
    st.Select(codePage);
    st.plain1252.store(st.codePage == 1252, std::memory_order_release);
}

int GetAnsiCodePage()
{
    CCodePageState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Init here means that asking for the code page applies QV_ANSI_CODEPAGE if nothing did so
    // earlier.
    st.Init();
    return st.codePage;
}
