#pragma once
// Stand-in for the shell's Internet shortcut object (IUniformResourceLocatorW +
// IPersistFile): the INI form of .url files (ANSI code page, or UTF-8 / UTF-16 with a
// byte-order mark).  Saving keeps every other section, key and line of the file byte
// for byte; lines it adds end in CRLF, or in the file's own line end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/storagemode.h"

// An Internet shortcut is told by its path's last character ("l" of ".url", where a
// shell link ends in "k" of ".lnk"), whatever else the mask lets through.
bool IsInternetShortcutPath(const std::wstring& path);

constexpr std::uint32_t IURL_SETURL_FL_GUESS_PROTOCOL_ = 0x1;

class CUrlFile {
public:
    CUrlFile();
    ~CUrlFile();
    HRESULT Load(const std::wstring& path, std::uint32_t mode);
    HRESULT Save(const std::wstring& path, bool remember);
    HRESULT LoadFromBytes(const std::uint8_t* data, std::size_t size);
    std::vector<std::uint8_t> SaveToBytes() const;

    HRESULT GetURL(std::wstring& url) const;  // S_FALSE with an empty URL when none
    // With IURL_SETURL_FL_GUESS_PROTOCOL_: "www.x" -> "http://www.x", "ftp.x" -> "ftp://ftp.x".
    HRESULT SetURL(const std::wstring& url, std::uint32_t flags);
    // IconFile / IconIndex of the file (S_FALSE when the file names none).
    HRESULT GetIconLocation(std::wstring& location, int& index) const;
    HRESULT SetIconLocation(const std::wstring& location, int index);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The protocol guess of SetURL: a text that already has a scheme stays as it is.
std::wstring GuessUrlProtocol(const std::wstring& url);
// UTF-7 as the Unicode section [InternetShortcut.W] holds it ("+AKM-" style).
// Decoding fails on anything that is not 7-bit text.
bool Utf7Decode(const std::wstring& text, std::wstring& out);
std::wstring Utf7Encode(const std::wstring& text);
