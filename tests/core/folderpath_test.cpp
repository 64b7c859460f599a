/*
 * Checks that CFolderPath, given a semicolon-separated list, starts browsing at the last non-empty
 * path and that a chosen folder replaces only that path. A trailing backslash is trimmed except at
 * a drive root, and an empty list takes the chosen folder as is.
 */
#include <gtest/gtest.h>

#include "enum/folderpath.h"

TEST(FolderPath, StartsAtTheLastPathAndReplacesOnlyIt)
{
    struct {
        const wchar_t* text;
        const wchar_t* start;
        const wchar_t* chosen;
        const wchar_t* result;
    } cases[] = {
        {L"C:\\A;D:\\B", L"D:\\B", L"E:\\C", L"C:\\A;E:\\C"},
        {L"C:\\A;", L"C:\\A", L"E:\\C", L"C:\\A;E:\\C"},  // a path is added
        {L"D:\\Links\\", L"D:\\Links", L"D:\\Other", L"D:\\Other"},
        {L"C:\\", L"C:\\", L"C:\\", L"C:\\"},
        {L"", L"", L"Z:\\home", L"Z:\\home"},
    };
    for (const auto& c : cases) {
        CFolderPath p;
        p.SetPath(c.text);
        EXPECT_EQ(p.StartFolder(), c.start) << c.text;
        p.SetChosen(c.chosen);
        EXPECT_EQ(p.GetPath(), c.result) << c.text;
    }
}
