/*
 * Looks up model letters in kModelLetters, for writing a file and for checking one.
 */
#include "library/LibraryFile.h"

namespace vantor {

namespace {

const ModelLetterRow* LetterRow(int letter)
{
    for (const ModelLetterRow& row : kModelLetters)
        if (row.letter == letter)
            return &row;
    return nullptr;
}

} // namespace

uint8_t ModelLetter(int family)
{
    for (const ModelLetterRow& row : kModelLetters)
        if (row.writtenForFamily == family)
            return row.letter;
    // Families without a row of their own get the first row's letter, so that row must stay first.
    return kModelLetters[0].letter;
}

int IsModelLetter(int letter)
{
    return LetterRow(letter) ? 1 : 0;
}

int ModelLetterAccepted(int letter, int family)
{
    const ModelLetterRow* row = LetterRow(letter);
    // Both sides must agree: 0x58 passes only for kFamilyKX63, and 0x54 or 0x70 only for other
    // families.
    return row && row->acceptedByKX63 == (family == kFamilyKX63) ? 1 : 0;
}

} // namespace vantor
