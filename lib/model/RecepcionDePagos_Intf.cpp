#include "model/RecepcionDePagos_Intf.h"
