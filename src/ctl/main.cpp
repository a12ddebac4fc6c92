#include "ctl/Ctl.h"

#include <QCoreApplication>

// The build names the version; a build without it still says something.
#ifndef VANTOR_VERSION
#define VANTOR_VERSION "unknown"
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));
    return vantor::RunVantorCtl(QCoreApplication::arguments());
}
