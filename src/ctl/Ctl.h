#pragma once

#include <QStringList>

#include <array>
#include <string_view>

namespace vantor {

// Exit statuses of vantorctl: each kind of failure has its own, so that a script can tell them
// apart.
inline constexpr int kCtlOk = 0;
inline constexpr int kCtlDiffers = 1;        // verify: the mouse and the backup differ
inline constexpr int kCtlUsage = 2;          // the command line is wrong
inline constexpr int kCtlNoMouse = 3;        // no supported mouse, not the one asked for, no answer
inline constexpr int kCtlBusy = 4;           // the window or another vantorctl holds the mouse
inline constexpr int kCtlFileRefused = 5;    // a file that cannot be read, written or used
inline constexpr int kCtlTransferFailed = 6; // the mouse stopped answering or did not keep a byte
inline constexpr int kCtlDeclined = 7;       // the question before a write was answered no
inline constexpr int kCtlInterrupted = 130;  // Ctrl-C (128 + SIGINT, as shells report it)
// The one failure status of earlier versions: a failed transfer.
inline constexpr int kCtlFailed = kCtlTransferFailed;

struct CtlStatusRow
{
    int status;
    std::u16string_view meaning;
};

// clang-format off
inline constexpr std::array<CtlStatusRow, 9> kCtlStatuses = {{
    {kCtlOk,             u"success"},
    {kCtlDiffers,        u"verify found differences"},
    {kCtlUsage,          u"a wrong command line (nothing was done)"},
    {kCtlNoMouse,        u"no supported mouse, not the one --device names, or it does not answer"},
    {kCtlBusy,           u"the window or another vantorctl is using the mouse"},
    {kCtlFileRefused,    u"a file that cannot be read, written or used"},
    {kCtlTransferFailed, u"the mouse stopped answering or did not keep a byte"},
    {kCtlDeclined,       u"the question before writing was answered no; nothing was written"},
    {kCtlInterrupted,    u"interrupted with Ctrl-C"},
}};
// clang-format on

inline constexpr int kCtlAnyArgs = 1000;

// What a command takes and does, for the argument checks and the help.
struct CtlCommandRow
{
    std::u16string_view name;
    std::u16string_view usage;
    std::u16string_view summary;
    int minArgs = 0;           // arguments after the command's name
    int maxArgs = kCtlAnyArgs; // a row that gives no count checks its arguments itself
    bool json = false;         // takes --json
    bool dryRun = false;       // takes --dry-run
    bool usesMouse = true;     // takes the mouse lock and connects
};

// clang-format off
inline constexpr std::array<CtlCommandRow, 11> kCtlCommands = {{
    {u"list",    u"list [--json]",
                 u"Lists the supported mice found: number, path, vendor and product id, model code, family, layout and a stable id for --device.",
                 0, 0, true, false, false},
    {u"info",    u"info [--json]",
                 u"Shows model, memory size, enabled profiles, DPI levels and report rate of the mouse.",
                 0, 0, true, false, true},
    {u"backup",  u"backup FILE",
                 u"Reads every address of the mouse's memory into the backup file FILE (- for standard output).",
                 1, 1, false, false, true},
    {u"restore", u"restore [--dry-run] FILE",
                 u"Writes the bytes of the backup FILE (- for standard input) that differ from the mouse, then reads them back and checks them. Asks first on a terminal. --dry-run lists what would change and writes nothing.",
                 1, 1, false, true, true},
    {u"verify",  u"verify [--json] FILE",
                 u"Compares the mouse with the backup FILE (- for standard input); exit status 1 when they differ.",
                 1, 1, true, false, true},
    {u"profile", u"profile export|import N FILE",
                 u"Moves profile N (1..3) between the mouse and a profile file (.pf0 .. .pf4, .pof; - for standard output or input). An import asks first on a terminal.",
                 3, 3, false, false, true},
    {u"macro",   u"macro export|import PROFILE BUTTON FILE",
                 u"Moves the macro of BUTTON (M, 4, 5, 6, 7 or 8) of profile PROFILE between the mouse and a macro file (.mac; - for standard output or input). An import asks first on a terminal.",
                 4, 4, false, false, true},
    {u"script",  u"script export|import N FILE",
                 u"Moves script N (1..8) between the mouse and a script file (.sh; - for standard output or input). An import asks first on a terminal.",
                 3, 3, false, false, true},
    {u"show",    u"show [--profile N] [-o FILE]",
                 u"Shows the mouse as a text file (TOML): buttons, sensitivity, report rate, macros and scripts. --profile N shows profile N and its macros only; -o FILE writes the text to FILE.",
                 0, 0, false, false, true},
    {u"apply",   u"apply [--dry-run] [--yes] FILE",
                 u"Sets the text file FILE into the mouse: lists what changes, writes only the bytes that differ and reads them back. --dry-run stops after the list; --yes writes without asking.",
                 1, 1, false, true, true},
    {u"help",    u"help [COMMAND]",
                 u"Shows the help of vantorctl or of one command.",
                 0, 1, false, false, false},
}};
// clang-format on

// Runs vantorctl with its arguments (the program's name first); the exit status.
int RunVantorCtl(const QStringList& arguments);

} // namespace vantor
