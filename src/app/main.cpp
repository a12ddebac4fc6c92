/*
 * Starts the window program: the command line is collected first, a request for help or the
 * version is answered without a window, and otherwise RunProgram takes over.
 */
#include "app/Program.h"

#include <QApplication>
#include <QStyleFactory>

// The build names the version; a build without it still says something.
#ifndef VANTOR_VERSION
#define VANTOR_VERSION "unknown"
#endif

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Only a QCoreApplication is built on this path, so help and version work without a display,
    // which QApplication would need.
    if (vantor::AsksForHelpOrVersion(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
        QCoreApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));
        return vantor::ShowHelpOrVersion(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return vantor::RunProgram(QApplication::arguments());
}
