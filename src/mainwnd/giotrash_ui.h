#pragma once
// The desktop's trash (freedesktop.org Trash, through GIO): files moved there keep a
// record of where they came from, so a file manager can put them back.
#include "mainwnd/selectioncmds.h"

class CGioTrash : public ITrash {
public:
    bool MoveToTrash(const std::wstring& winPath, std::wstring& error) override;
};
