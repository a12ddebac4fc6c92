/*
 * Sets up Qt, then hands RunProgram the argument list that QApplication leaves after taking its
 * own options.
 */
#include "app/Program.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return vantor::RunProgram(QApplication::arguments());
}
