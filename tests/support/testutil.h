#pragma once
// Test helpers: a temporary host folder that is removed afterwards and can be mapped
// as a drive, file writing, and the sample corpus.
#include "support/scopedenv.h"  // CScopedEnv
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    const std::string& Host() const { return m_host; }
    // Host path of a relative path inside the folder ("a/b.lnk").
    std::string HostPath(const std::string& rel) const;
    // Maps the folder as drive `letter` and returns "X:\".
    std::wstring MapAsDrive(wchar_t letter) const;
    // Creates a folder (with parents) inside.
    void MakeDir(const std::string& rel) const;
    void WriteFile(const std::string& rel, const std::string& bytes) const;
    void WriteFile(const std::string& rel, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> ReadFile(const std::string& rel) const;
    bool Exists(const std::string& rel) const;

private:
    std::string m_host;
};

// The sample corpus folder ("<root>/../shared/corpus/<sub>") or empty when absent;
// tests skip with a clear message then.
std::string CorpusDir(const std::string& sub = "");
std::vector<std::string> CorpusFiles(const std::string& sub);
std::vector<std::uint8_t> ReadHostFile(const std::string& hostPath);

