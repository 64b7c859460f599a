#pragma once
// Orders of the optional sorted file list: name, extension, last-write time, size,
// path (directory part first, a backslash sorting before any other character).
#include <vector>

struct CMiniFileData;

// Sorts the records by `key` (1 name ... 5 path); `ascending` 0 mirrors every answer.
void SortFileRecords(std::vector<CMiniFileData>& records, int key, int ascending);
