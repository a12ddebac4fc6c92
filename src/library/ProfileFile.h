#pragma once

#include "library/LibraryBrowser.h"
#include "library/LibraryFile.h"
#include "library/LibraryFolders.h"

namespace vantor {

class CIcKX41Vx;
struct TransferState;

// Builds the profile file of profile index `p` (0..2) of `image` into `buffer`: the profile block,
// the profile's macro block and every script its buttons call. The profile flag comes from
// ProfileControl, read from the mouse first (its cell's value when the mouse does not answer).
// The file length, or 0 when a script or slot is longer than its area (the buffer then holds no
// file).
int BuildProfileFile(CIcKX41Vx& image, int p, LibraryFileBuffer& buffer);

// Stores the profile file in `buffer` into profile index `p` of `image` through SetCell. When
// `image` is the edit image of `state`, the six macros of the profile and every script stored
// become loaded there. 1 when stored; 0 when a block is longer than its area or runs past the end
// of the file (the cells stored before keep their new values), or when the file is too short to
// hold the profile and macro blocks (nothing stored).
int ApplyProfileFile(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int p,
                     TransferState& state);

// Reads the selected profile file into `buffer` and checks its header against the mouse of
// `family`. 1 when the buffer holds a file image that passed every check; otherwise message 33
// (nothing selected), 5 (cannot open) or 6 (bad format), and the buffer holds no file.
int ReadProfileFile(const LibraryFolders& folders, const ProfileTreeSelection& selection,
                    int family, LibraryFileBuffer& buffer, CMessageBoxes& boxes);
// The checks of ReadProfileFile on the file's bytes in memory (message 6 when they fail); bytes
// behind the announced body are not part of the file image.
int ParseProfileFile(const QByteArray& bytes, int family, LibraryFileBuffer& buffer,
                     CMessageBoxes& boxes);

// Asks for the game class (preset "My Favorite Games") and the file name, then writes the first
// `length` bytes of `buffer`. 1 when written, with `saved` describing the file; 0 when cancelled
// (silently) or after message 5 or 21.
int WriteProfileFile(int length, const LibraryFileBuffer& buffer, const LibraryFolders& folders,
                     CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved);

} // namespace vantor
