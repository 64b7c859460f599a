#pragma once
// Telling a shortcut file by what it holds, not by its name: a shell link begins with
// its header, an Internet shortcut has an [InternetShortcut] section.
#include <cstddef>
#include <cstdint>
#include <string>

// `data` is the file's beginning (this much is looked at).
constexpr std::size_t kShortcutSniffBytes = 64u << 10;
bool IsShortcutContent(const std::uint8_t* data, std::size_t size);

// Reads the beginning of an open regular file (from offset 0) and tells.
bool IsShortcutFile(int fd);
