#pragma once

#include "engine/MouseText.h"

#include <QString>

#include <vector>

namespace vantor {

enum class TextJobKind : int
{
    Export, // read what the text needs, then write the text
    Apply,  // read what the file needs, set it into the edit image, save what changed
};

// What a text export or apply is doing: the reads it still needs, one address per tick, in two
// phases (settings and headers, then the strings' instructions their headers make known).
struct TextJobState
{
    TextJobKind kind = TextJobKind::Export;
    bool active = false;
    int phase = 0;
    std::vector<int> list;
    size_t pos = 0;
    int reads = 0;
    QString file; // export: empty for the text kept in `text`; apply: the file's name
    TextParts parts;
    CMouseText applied;
    QString text; // export: the text written
    bool declined = false;
    bool unchanged = false; // apply: the mouse already holds the file
};

} // namespace vantor
