/*
 * Checks that CopyFileToClipboard reads a report file, turns its 1252 bytes into wide text for the
 * setter, and returns a count. A missing file leaves the setter uncalled.
 */
#include "results/cliptransfer.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/codepage.h"
#include "platform/winpath.h"
#include "support/testutil.h"

namespace {

TEST(ClipTransferTest, TheFileTextComesBackFromTheAnsiCodePage)
{
    SetAnsiCodePage(1252);
    CTempDir tmp;
    tmp.WriteFile("out.txt", "Processing file : C:\\caf\xe9.lnk\r\n?\r\n");
    tmp.WriteFile("empty.txt", "");
    const std::wstring dir = CPathNamespace::Get().FromHost(tmp.Host()) + L"\\";
    std::optional<std::wstring> clipboard;
    auto set = [&](const std::wstring& text) {
        clipboard = text;
        return true;
    };
    // 34 is the text's length: 18 characters of label, 11 of path, then CR LF, '?', and CR LF.
    EXPECT_EQ(CopyFileToClipboard(dir + L"out.txt", set), 34);
    EXPECT_EQ(clipboard, L"Processing file : C:\\caf\u00e9.lnk\r\n?\r\n");

    EXPECT_EQ(CopyFileToClipboard(dir + L"empty.txt", set), 0);
    EXPECT_EQ(clipboard, L"");

    clipboard.reset();
    EXPECT_EQ(CopyFileToClipboard(dir + L"missing.txt", set), 0);
    EXPECT_FALSE(clipboard.has_value());  // a file that cannot be read leaves the clipboard alone
}

}  // namespace
