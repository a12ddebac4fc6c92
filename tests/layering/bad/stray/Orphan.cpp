#include "model/AddressMap.h"
