#include "ctl/Ctl.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));
    return vantor::RunVantorCtl(QCoreApplication::arguments());
}
