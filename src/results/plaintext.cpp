#include "results/plaintext.h"

#include "results/markup.h"

namespace {

constexpr std::size_t kMarkLen = 2;

void EraseFirst(std::wstring& line, const wchar_t* mark)
{
    std::size_t pos = line.find(mark);
    if (pos != std::wstring::npos)
        line.erase(pos, kMarkLen);
}

} // namespace

void ToPlainText(std::wstring& line)
{
    if (IsFileLine(line)) {
        EraseFirst(line, MARK_FILE);
        return;
    }
    static const std::wstring emptySegment = std::wstring(MARK_FOUND_BEGIN) + MARK_FOUND_END;
    std::size_t pos = line.find(emptySegment);
    if (pos != std::wstring::npos)
        line.erase(pos, emptySegment.size());
    // Every pass removes at least one marker, so the loop ends even on malformed text.
    while ((pos = line.find(MARK_FOUND_BEGIN)) != std::wstring::npos) {
        line.erase(pos, kMarkLen);
        EraseFirst(line, MARK_FOUND_END);
    }
}
