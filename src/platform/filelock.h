#pragma once
// The locks that keep other writers off a file while this process reads, changes and
// saves it.  Two kinds are taken together: flock, which other runs of this program
// take, and an open-file-description lock over the whole file, which programs that
// use fcntl or lockf locks (Samba among them) honour.
#include <string>

#include "platform/hresult.h"

struct stat;

// Takes both locks on the open file `fd` without waiting: the description lock is a
// write lock when `writable`, else a read lock (all a descriptor open for reading can
// hold).  S_OK; HR_SHARING_VIOLATION when someone holds a lock in the way; another
// failure.  A failure leaves no lock.
HRESULT TryLockFile(int fd, bool writable);

// Opens the existing regular host file `hostPath` (as OpenRegularFile) and locks it
// for a change.  Someone else's lock is waited for a few seconds when `wait`, then it
// is a sharing violation.  Once locked, the path must still name the file that was
// opened: a file replaced meanwhile (another run renamed its save over it) is opened
// and locked afresh, so a change is always made to the file that is there.  Returns
// the descriptor, or -1 with `hr` set; `st` receives what is locked.
int OpenLockedFile(const std::string& hostPath, int flags, bool wait, HRESULT& hr, struct stat& st);

// The same for the file `name` of the folder open as `dirFd`, which is never followed
// if it is a symbolic link (HR_STOPPED_ON_SYMLINK).
int OpenLockedFileAt(int dirFd, const std::string& name, int flags, bool wait, HRESULT& hr, struct stat& st);
