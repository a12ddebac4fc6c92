#include <QString>
#include <QWidget>
#include "pages/Skin.h"
