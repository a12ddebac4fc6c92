#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCommandLineParser;

namespace vantor {

// The options only show and apply take.
struct TextOptionValues
{
    bool yes = false; // apply --yes
    int profile = 0;  // show --profile N
    QString output;   // show -o FILE
};

// Adds --yes, --profile N and -o/--output FILE to vantorctl's options.
void AddTextOptions(QCommandLineParser& parser);
// Reads them for `command`; any other command refuses them. An exit status.
int ReadTextOptions(const QCommandLineParser& parser, const QString& command,
                    TextOptionValues& values);

class CMainFrameEngine;
class CConsoleView;
class CBackToBackJobTimers;

// What `show` and `apply` need of vantorctl: the engine with its console view and timers, the
// connection as the other commands make it, and the command line's words.
struct TextCommandContext
{
    CMainFrameEngine& engine;
    CConsoleView& view;
    CBackToBackJobTimers& timers;
    std::function<int()> connect; // connects without a first load; an exit status
    std::function<void()> keepState;
    QStringList args; // the command and its arguments
    QString device;   // --device, empty for the only mouse
    bool dryRun = false;
    TextOptionValues options;
};

// vantorctl show [--profile N] [-o FILE]: the mouse as text.
int RunShow(const TextCommandContext& context);
// vantorctl apply FILE [--dry-run] [--yes]: the file set into the mouse, only what differs written.
int RunApply(const TextCommandContext& context);

} // namespace vantor
