/*
 * CLinkTree is a gtest fixture: SetUp maps the temporary folder as T: and keeps its root, and
 * TearDown unmaps it. Tests build files, folders and links by relative paths with forward slashes,
 * which Win turns into T: paths. CLinkFields holds what MakeLink writes into a link. Found puts a
 * value between two fixed pairs of control characters.
 */
#pragma once
// A temporary folder mapped as drive T: with helpers that write shell links through
// the program's own codec.
#include <gtest/gtest.h>

#include <string>

#include "platform/shelllink/shelllink.h"
#include "platform/winpath.h"
#include "platform/wstrings.h"
#include "testutil.h"

struct CLinkFields {
    // Tests name only the fields they care about; the rest stay empty.
    std::wstring target{};
    std::wstring workDir{};
    std::wstring arguments{};
    std::wstring icon{};
    int iconIndex = 0;
    std::wstring description{};
};

class CLinkTree : public ::testing::Test {
protected:
    // m_root is the root that MapAsDrive returns, and Win puts it in front of every relative path.
    void SetUp() override { m_root = m_dir.MapAsDrive(L'T'); }
    // Unmapping here frees T: so the next test's SetUp can map it again.
    void TearDown() override { CPathNamespace::Get().UnmapDrive(L'T'); }

    // "T:\" + rel with backslashes.
    std::wstring Win(const std::string& rel) const
    {
        std::wstring w = m_root + Utf8ToWide(rel);
        for (auto& c : w)
            if (c == L'/')
                c = L'\\';
        return w;
    }
    void MakeFile(const std::string& rel, const std::string& bytes = "x") const { m_dir.WriteFile(rel, bytes); }
    void MakeDir(const std::string& rel) const { m_dir.MakeDir(rel); }
    void MakeLink(const std::string& rel, const CLinkFields& fields) const
    {
        // The parent folder of rel, or empty when rel has no '/'. It is made first so Save has a
        // folder to write into.
        std::string parent = rel.substr(0, rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/'));
        if (!parent.empty())
            m_dir.MakeDir(parent);
        CShellLink link;
        // The target is set only when one is given, so tests can also write a link that has no
        // target.
        if (!fields.target.empty())
            link.SetPath(fields.target);
        link.SetWorkingDirectory(fields.workDir);
        link.SetArguments(fields.arguments);
        link.SetDescription(fields.description);
        link.SetIconLocation(fields.icon, fields.iconIndex);
        // A fatal assertion in this helper only leaves MakeLink; the calling test goes on.
        ASSERT_GE(link.Save(Win(rel), true), 0) << rel;
        // Drops cached path data so that later lookups see the link just written.
        CPathNamespace::Get().InvalidateCache();
    }

    CTempDir m_dir;
    std::wstring m_root;
};

inline std::wstring Found(const std::wstring& v)
{
    return std::wstring(L"\x0001\x0002") + v + L"\x0001\x0003";
}
