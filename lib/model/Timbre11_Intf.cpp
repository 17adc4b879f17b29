#include "model/Timbre11_Intf.h"
