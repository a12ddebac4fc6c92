#include <hidapi.h>
#include "platform/HidBackend.h"
