#include "ctl/CtlSession.h"
#include "ctl/TextCommands.h"

namespace vantor {

namespace {

TextCommandContext TextContext(CCtl& ctl)
{
    TextOptionValues text = ctl.options.text;
    text.yes = ctl.options.yes;
    return TextCommandContext{ctl.engine,
                              ctl.view,
                              ctl.timers,
                              [&ctl] { return ctl.ConnectMouse(false); },
                              [&ctl] { ctl.KeepState(); },
                              ctl.options.args,
                              ctl.options.device,
                              ctl.options.dryRun,
                              text};
}

} // namespace

// show and apply: the mouse as a text, through the same connection, lock and state as every
// other command.
int CCtl::Show()
{
    return RunShow(TextContext(*this));
}

int CCtl::Apply()
{
    return RunApply(TextContext(*this));
}

} // namespace vantor
