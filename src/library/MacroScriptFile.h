#pragma once

#include "library/LibraryBrowser.h"
#include "library/LibraryFile.h"
#include "library/LibraryFolders.h"

namespace vantor {

class CIcKX41Vx;

// Builds the macro file of slot `s` (0..5) of profile index `p` (0..2) into `buffer`; the file
// length, or 0 after message 25 when the slot's length byte is above 125 (or 0 silently for a
// slot the family does not have).
int BuildMacroFile(const CIcKX41Vx& image, int p, int s, LibraryFileBuffer& buffer,
                   CMessageBoxes& boxes);

// Stores the macro file in `buffer` into slot `s` of profile index `p` through SetCell. Bytes of
// the slot beyond the new code keep their values. 1 when stored; 0 when the code length is above
// 124, the run-mode byte has a low bit set, or the file is shorter than its code.
int ApplyMacroFile(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int p, int s);

// Reads the selected macro file into `buffer`. 1 when it passed every check; otherwise message 24
// (nothing selected), 5, 6 or 25, and the buffer holds no file.
int ReadMacroFile(const LibraryFolders& folders, const ListSelection& selection,
                  LibraryFileBuffer& buffer, CMessageBoxes& boxes);
// The checks of ReadMacroFile on the file's bytes in memory (message 6 or 25 when they fail).
int ParseMacroFile(const QByteArray& bytes, LibraryFileBuffer& buffer, CMessageBoxes& boxes);

// Asks for the file name and writes the first `length` bytes of `buffer`. 1 when written, with
// `saved` describing the file and its list entry; 0 when cancelled or after message 5 or 21.
int WriteMacroFile(int length, const LibraryFileBuffer& buffer, const LibraryFolders& folders,
                   CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved);

// Builds the script file of script `k` into `buffer`; a script longer than its area is cut to the
// area. The file length, or 0 when `k` is not a script of the model.
int BuildScriptFile(const CIcKX41Vx& image, int k, LibraryFileBuffer& buffer);

// Stores the script file in `buffer` into script `k` through SetCell. 1 when stored; 0 when `k`
// is not a script of the model or the code does not fit its area or the file.
int ApplyScriptFile(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int k);

// Reads the selected script file into `buffer`. 1 when it passed every check; otherwise message
// 27 (nothing selected), 5 or 6, and the buffer holds no file.
int ReadScriptFile(const LibraryFolders& folders, const ListSelection& selection,
                   LibraryFileBuffer& buffer, CMessageBoxes& boxes);
// The checks of ReadScriptFile on the file's bytes in memory (message 6 when they fail).
int ParseScriptFile(const QByteArray& bytes, LibraryFileBuffer& buffer, CMessageBoxes& boxes);

// As WriteMacroFile, for script files.
int WriteScriptFile(int length, const LibraryFileBuffer& buffer, const LibraryFolders& folders,
                    CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved);

} // namespace vantor
