#pragma once
// Writes that finish: write() may take less than it was given, and a signal may cut
// it short before it took anything.
#include <cstddef>

// Writes all `size` bytes to `fd`; false (errno set) when the system takes no more.
bool WriteAll(int fd, const void* data, std::size_t size);
