#pragma once

#include <QStringList>

#include <array>
#include <string_view>

namespace vantor {

// Exit statuses of vantorctl.
inline constexpr int kCtlOk = 0;
inline constexpr int kCtlDiffers = 1; // verify: the mouse and the backup differ
inline constexpr int kCtlUsage = 2;   // the command line is wrong
inline constexpr int kCtlFailed = 3;  // no mouse, a refused file, a failed transfer

// One subcommand: its words, its arguments and its help.
struct CtlCommandRow
{
    std::u16string_view name;
    std::u16string_view usage;
    std::u16string_view summary;
};

// clang-format off
inline constexpr std::array<CtlCommandRow, 11> kCtlCommands = {{
    {u"list",    u"list [--json]",
                 u"Lists the supported mice found: path, vendor and product id, model code, family, layout."},
    {u"info",    u"info [--json]",
                 u"Shows model, memory size, enabled profiles, DPI levels and report rate of the mouse."},
    {u"backup",  u"backup FILE",
                 u"Reads every address of the mouse's memory into the backup file FILE."},
    {u"restore", u"restore [--dry-run] FILE",
                 u"Writes the bytes of the backup FILE that differ from the mouse, then reads them back and checks them. --dry-run lists what would change and writes nothing."},
    {u"verify",  u"verify [--json] FILE",
                 u"Compares the mouse with the backup FILE; exit status 1 when they differ."},
    {u"profile", u"profile export|import N FILE",
                 u"Moves profile N (1..3) between the mouse and a profile file (.pf0 .. .pf4, .pof)."},
    {u"macro",   u"macro export|import PROFILE BUTTON FILE",
                 u"Moves the macro of BUTTON (M, 4, 5, 6, 7 or 8) of profile PROFILE between the mouse and a macro file (.mac)."},
    {u"script",  u"script export|import N FILE",
                 u"Moves script N (1..8) between the mouse and a script file (.sh)."},
    {u"show",    u"show [--profile N] [-o FILE]",
                 u"Shows the mouse as a text file (TOML): buttons, sensitivity, report rate, macros and scripts. --profile N shows profile N and its macros only; -o FILE writes the text to FILE."},
    {u"apply",   u"apply [--dry-run] [--yes] FILE",
                 u"Sets the text file FILE into the mouse: lists what changes, writes only the bytes that differ and reads them back. --dry-run stops after the list; --yes writes without asking."},
    {u"help",    u"help [COMMAND]",
                 u"Shows the help of vantorctl or of one command."},
}};
// clang-format on

// Runs vantorctl with its arguments (the program's name first); the exit status.
int RunVantorCtl(const QStringList& arguments);

} // namespace vantor
